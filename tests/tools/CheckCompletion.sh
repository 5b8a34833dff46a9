#!/bin/bash
# The bash completion of pxitrig offers every command and every option that
# the tool's help lists, each command's own options, and the chassis numbers
# of the system given with --sim. Usage: CheckCompletion.sh TOOL COMPLETION
set -u
TOOL=$1
# shellcheck source=/dev/null
source "$2"

fail() {
    echo "FAIL: $*"
    exit 1
}

# The words offered for the command line "$@", the last word being completed.
complete_line() {
    COMP_WORDS=("$TOOL" "$@")
    COMP_CWORD=$#
    _pxitrig
    echo " ${COMPREPLY[*]} "
}

HELP=$("$TOOL" --help)
OFFERED=$(complete_line "")
for l_Command in $(sed -n '/^commands:/,/^$/s/^  \([a-z]*\) .*/\1/p' <<<"$HELP"); do
    [[ $OFFERED == *" $l_Command "* ]] || fail "the command $l_Command is not offered:$OFFERED"
done
OFFERED=$(complete_line --)
for l_Option in $(grep -o -- '--[a-z-]*' <<<"$(sed -n '/^global options/,/^$/p' <<<"$HELP")" | sort -u); do
    [[ $OFFERED == *" $l_Option "* ]] || fail "the option $l_Option is not offered:$OFFERED"
done
for l_Command in reserve release route unroute clear; do
    OFFERED=$(complete_line "$l_Command" 1 --)
    for l_Option in $(grep -o -- '--[a-z-]*' <<<"$("$TOOL" "$l_Command" --help | sed -n '/^options:/,$p')" | sort -u); do
        [[ $OFFERED == *" $l_Option "* ]] || fail "$l_Command: the option $l_Option is not offered:$OFFERED"
    done
done
OFFERED=$(complete_line --sim pxitrig-demo.json show "")
[[ $OFFERED == " 1 2 " ]] || fail "the chassis of pxitrig-demo.json are not offered:$OFFERED"
OFFERED=$(complete_line route 1 1.0 2.0 --mode "")
[[ $OFFERED == " 0 1 " ]] || fail "the route modes are not offered:$OFFERED"
echo "PASS"
