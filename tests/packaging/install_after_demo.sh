#!/usr/bin/env bash
# Installing in the order the README gives, in a fresh build folder: first
# 'qor.sh demo' (which builds only what the demo runs), then
# 'qor.sh install PREFIX'. The installed tree must hold each component's
# files, and its pxitrig, run from another folder without the build's
# environment, must print the demo the build printed, line for line.
#   install_after_demo.sh QOR_SH WORK_DIR
set -euo pipefail

QOR_SH=$1
WORK=$2
LIBDIR=lib/$(gcc -print-multiarch)
INSTALLED_FILES="include/qorpxitrm.h $LIBDIR/libqorpxitrm.so.4 $LIBDIR/libqorpxitrm.so bin/pxitrig
    share/man/man1/pxitrig.1.gz $LIBDIR/pkgconfig/qorpxitrm.pc $LIBDIR/cmake/qorpxitrm/qorpxitrmConfig.cmake
    $LIBDIR/qorpxitrm/sim/qorqpxi.dll $LIBDIR/qorpxitrm/sim/qorsimrouter.dll share/qorpxitrm/examples/pxitrig-demo.json
    lib/python3/dist-packages/qorpxitrm/__init__.py share/doc/qorpxitrm/README.md share/doc/qorpxitrm/api.md"

fail() {
    echo "install after the demo failed: $*" >&2
    exit 1
}

rm -rf "$WORK"
mkdir -p "$WORK/elsewhere"
export QOR_BUILD_DIR=$WORK/build
bash "$QOR_SH" demo >"$WORK/demo.out" 2>"$WORK/demo.err" || { cat "$WORK/demo.err" >&2; fail "qor.sh demo"; }
bash "$QOR_SH" install "$WORK/prefix" >"$WORK/install.out" 2>&1 || { cat "$WORK/install.out" >&2; fail "qor.sh install"; }
l_Count=0
for l_File in $INSTALLED_FILES; do
    [ -e "$WORK/prefix/$l_File" ] || fail "$l_File is not installed (qor.sh install's output: $WORK/install.out)"
    l_Count=$((l_Count + 1))
done
(cd "$WORK/elsewhere" && env -u QOR_RT_ROOT -u QOR_SIM_SYSTEM -u LD_LIBRARY_PATH "$WORK/prefix/bin/pxitrig" demo) \
    >"$WORK/installed-demo.out" 2>&1 || { cat "$WORK/installed-demo.out" >&2; fail "the installed pxitrig demo"; }
diff -u "$WORK/demo.out" "$WORK/installed-demo.out" >&2 || fail "the installed demo prints otherwise than the build's"
echo "install-after-demo: passed (the demo, then qor.sh install: $l_Count files checked;" \
    "the installed demo prints the build's $(wc -l <"$WORK/demo.out") lines)"
