#!/bin/bash
# pxitrig on a controller disk that another process holds: while another
# process runs the trigger manager on the disk (it holds the lock of the
# disk's storage folder), and while another pxitrig invocation uses the same --root disk,
# pxitrig is refused in words and leaves the disk as it was; afterwards it
# works on it again. Usage: second_invocation.sh TOOL WORK EXAMPLES
set -u
TOOL=$1
WORK=$2
EXAMPLES=$3
MESSAGE="another process runs the trigger manager on this controller disk; on a live controller, stop the host service first"
DISK="$WORK/disk"
STORAGE="$DISK/qor-rt/system/pxi/pxitriggers.json"
PIDS=()

fail() {
    echo "FAIL: $*"
    for l_Pid in "${PIDS[@]}"; do
        kill "$l_Pid" 2>/dev/null
    done
    exit 1
}

rm -rf "$WORK"
mkdir -p "$WORK"
"$TOOL" --sim "$EXAMPLES/qor-3segment.json" --root "$DISK" reserve 1 2.4 --label carol --persistent \
    >"$WORK/build.out" 2>&1 || fail "building the disk: $(cat "$WORK/build.out")"
STORED=$(cat "$STORAGE")

# 1. Another process runs the trigger manager on the disk.
mkfifo "$WORK/holder"
flock "$DISK/qor-rt/system/pxi" sh -c "echo held; cat >/dev/null" <"$WORK/holder" >"$WORK/holder.out" &
HOLDER=$!
PIDS+=($HOLDER)
exec 3>"$WORK/holder"
for _ in $(seq 1 200); do
    grep -q held "$WORK/holder.out" 2>/dev/null && break
    sleep 0.05
done
grep -q held "$WORK/holder.out" || fail "the holder did not take the lock"
OUT=$("$TOOL" --root "$DISK" reserve 1 2.5 --label alice --persistent 2>&1)
CODE=$?
exec 3>&-
wait
PIDS=()
[ "$CODE" -ne 0 ] || fail "served while another process holds the disk: $OUT"
grep -qF "$MESSAGE" <<<"$OUT" || fail "not told in words: $OUT"
grep -qF "process $HOLDER holds the storage folder" <<<"$OUT" || fail "the holder's process id not named: $OUT"
[ "$(cat "$STORAGE")" = "$STORED" ] || fail "the stored settings changed"
echo "refused while another process runs the trigger manager: $OUT"

# 2. Another pxitrig invocation uses the disk (its script is read from a
# pipe that stays open until the second invocation is done).
mkfifo "$WORK/script"
"$TOOL" --root "$DISK" run - <"$WORK/script" >"$WORK/first.out" 2>&1 &
PIDS+=($!)
exec 4>"$WORK/script"
echo "show 1" >&4
for _ in $(seq 1 200); do
    grep -q "chassis 1" "$WORK/first.out" 2>/dev/null && break
    sleep 0.05
done
grep -q "chassis 1" "$WORK/first.out" || fail "the first invocation did not start: $(cat "$WORK/first.out")"
OUT=$("$TOOL" --sim "$EXAMPLES/qor-3segment.json" --root "$DISK" reserve 1 2.6 --label bob --persistent 2>&1)
CODE=$?
exec 4>&-
wait
PIDS=()
[ "$CODE" -ne 0 ] || fail "served while another invocation uses the disk: $OUT"
grep -qF "$MESSAGE" <<<"$OUT" || fail "not told in words: $OUT"
[ "$(cat "$STORAGE")" = "$STORED" ] || fail "the stored settings changed"
echo "refused while another invocation uses the disk: $OUT"

# 3. Alone again, pxitrig works on the disk and finds what was stored.
OUT=$("$TOOL" --root "$DISK" show 1 2>&1) || fail "alone: $OUT"
grep -q "carol" <<<"$OUT" || fail "the stored reservation is gone: $OUT"
echo "PASS"
