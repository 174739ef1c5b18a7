#!/usr/bin/env bash
# The recorder drives the real executable headless: every shot becomes a PNG file, the shots
# show the animation moving, and they are joined into one GIF. Bad arguments are refused
# with status 2 before anything runs.
set -euo pipefail
exe="$1"
root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

"$root/tools/record-saver" --exe "$exe" --size 400x300 --mode 3 --speed 10 --ticks 3 --every 5 \
  --out "$work/out" >"$work/log" || fail "the recording failed: $(cat "$work/log")"
for i in 1 2 3; do
  [ -s "$work/out/frame-000$i.png" ] || fail "frame $i is missing"
done
cmp -s "$work/out/frame-0001.png" "$work/out/frame-0003.png" && fail "the frames do not move"
[ "$(head -c 6 "$work/out/saver.gif")" = "GIF89a" ] || fail "no GIF was written"

for bad in "--size 400 --mode 1 --speed 1 --ticks 1" "--size 400x300 --mode x --speed 1 --ticks 1" \
  "--size 400x300 --mode 1 --speed 1 --ticks 0"; do
  status=0
  # shellcheck disable=SC2086  # the case is a list of words on purpose
  "$root/tools/record-saver" --exe "$exe" $bad --out "$work/bad" 2>/dev/null || status=$?
  [ "$status" -eq 2 ] || fail "'$bad' gave status $status, not 2"
  [ ! -e "$work/bad/saver.gif" ] || fail "'$bad' still wrote a GIF"
done
echo "record_saver: ok"
