#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for a bounded time, a few at a
# time, each seeded with its corpus of tests/fuzz/corpus/ (new inputs go to
# the build's own corpus folder). Fails on any finding; the input that
# found it is kept in the build's artifacts folder.
#   runFuzzers.sh BUILD_DIR SECONDS_PER_TARGET [PARALLEL]
set -euo pipefail
l_Build=$1
l_Seconds=$2
l_Parallel=${3:-1}
l_Top=$(cd "$(dirname "$0")/../.." && pwd)
l_Work=$l_Build/fuzz-work
l_Targets="ini jsondetail slotpath storedsettings identfile chassisdesc apirequest"
rm -rf "$l_Work/artifacts" "$l_Work/logs"
mkdir -p "$l_Work/artifacts" "$l_Work/logs"

run_target() {
    local l_Target=$1
    mkdir -p "$l_Work/corpus/$l_Target"
    LD_LIBRARY_PATH="$l_Build/bin" QOR_TEST_BIN="$l_Build/bin" QOR_SOURCE_DIR="$l_Top" \
        ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        "$l_Build/bin/fuzz_$l_Target" -max_total_time="$l_Seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$l_Work/artifacts/$l_Target-" "$l_Work/corpus/$l_Target" "$l_Top/tests/fuzz/corpus/$l_Target" \
        >"$l_Work/logs/$l_Target.log" 2>&1
}

l_Running=0
for l_Target in $l_Targets; do
    run_target "$l_Target" &
    l_Running=$((l_Running + 1))
    if [ "$l_Running" -ge "$l_Parallel" ]; then
        wait -n || true
        l_Running=$((l_Running - 1))
    fi
done
wait || true

l_Failed=0
for l_Target in $l_Targets; do
    l_Log=$l_Work/logs/$l_Target.log
    l_Done=$(grep -o 'Done [0-9]* runs in [0-9]* second' "$l_Log" | tail -n 1 || true)
    if [ -n "$l_Done" ] && ! ls "$l_Work/artifacts/$l_Target-"* >/dev/null 2>&1; then
        echo "fuzz $l_Target: ${l_Done#Done }s"
    else
        echo "fuzz $l_Target: FINDING (input kept in $l_Work/artifacts/)" >&2
        tail -n 40 "$l_Log" >&2
        l_Failed=1
    fi
done
exit $l_Failed
