#!/bin/bash
# Runs every fuzzer of a build made with -DGLIMMERKINS_FUZZ=ON for SECONDS each (the picture
# reader for five times as long, see below), starting from seeds made of the project's own
# data; fails when any fuzzer reports a finding.
#   tests/fuzz/run_fuzzers.sh BUILD_DIR SECONDS
set -u
if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD_DIR SECONDS" >&2
  exit 2
fi
build=$(cd "$1" && pwd) || exit 2
seconds=$2
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fuzzers=$(find "$build/tests/fuzz" -maxdepth 1 -type f -name '*_fuzz' -perm -u+x 2>/dev/null | sort)
if [ -z "$fuzzers" ]; then
  echo "no fuzzers in $build/tests/fuzz (configure with -DGLIMMERKINS_FUZZ=ON and build them)" >&2
  exit 2
fi

# Seeds: the compiled resource script and a small add-on library for the resource readers,
# the pictures with and without their file header for the picture reader, the settings file format
# for the profile parser, and for the others the scripts, dialog templates and command lines below.
mkdir -p "$work/seeds/pe_resources_fuzz" "$work/seeds/picture_loader_fuzz" "$work/seeds/profile_parser_fuzz"
[ -f "$build/glimmerkins.res" ] && head -c 4096 "$build/glimmerkins.res" > "$work/seeds/pe_resources_fuzz/script.res"
if [ -x "$build/tools/make_addon" ]; then
  mkdir -p "$work/addon"
  cp "$source_dir/resources/preview.bmp" "$work/addon/preview.bmp"
  "$build/tools/make_addon" "$work/addon" -o "$work/seeds/pe_resources_fuzz/addon.dll" > /dev/null 2>&1
fi
for picture in "$source_dir"/resources/*.bmp; do
  tail -c +15 "$picture" | head -c 8192 > "$work/seeds/picture_loader_fuzz/$(basename "$picture" .bmp).dib"
  head -c 8192 "$picture" > "$work/seeds/picture_loader_fuzz/$(basename "$picture")"
done
# Two small run-length coded pictures (8 and 4 bits) using every command of the coding.
hex_bytes() { printf "$(printf '%s' "$1" | tr -d ' \n' | sed 's/../\\x&/g')"; }
hex_bytes "28000000 14000000 03000000 0100 0800 01000000 18000000 00000000 00000000 04000000 00000000
           00000000 40404000 80808000 ffffff00
           0304 0506 0003455667 00 0278 00020501 0278 0000 091e 0001" \
  > "$work/seeds/picture_loader_fuzz/coded8.dib"
hex_bytes "28000000 08000000 03000000 0100 0400 02000000 00000000 00000000 00000000 00000000 00000000
           $(for i in $(seq 0 15); do printf '%02x%02x%02x00' $((i * 16)) $((i * 16)) $((i * 16)); done)
           0512 0000 0005123450 00 00020101 0277 0001" \
  > "$work/seeds/picture_loader_fuzz/coded4.dib"
printf '[Glimmerkins ScreenSaver]\r\nRedraw Speed=5\r\nSelected Bitmap=1\r\n' > "$work/seeds/profile_parser_fuzz/settings.ini"

# Scripts of the headless display as the tests write them, every verb among them.
mkdir -p "$work/seeds/script_parser_fuzz" "$work/seeds/dialog_template_fuzz" "$work/seeds/command_line_fuzz"
printf '# every verb\nclock 4294967290\nhost 4660 152 112\nwait 1200   # trailing comment\nmove 3 -2\nmoveto 10 20\nkey 0x20\nbutton middle\nbutton left down\nbutton left up\ndeactivate\npress 1002\nchoose 1021 2\nscroll 1001 thumb 7\nscroll 1001 pageleft\ntype pass word #1\r\nshot out dir/shot.png\n' \
  > "$work/seeds/script_parser_fuzz/every-verb"
printf 'host 4660 150 110\nwait 500\nresize 4660 400 300\nwait 100\nshot preview.png\n' > "$work/seeds/script_parser_fuzz/preview"
printf 'type Open:Sesame!\nkey 9\ntype Open:Sesame!\nkey 13\npress 1\n' > "$work/seeds/script_parser_fuzz/password"
printf 'choose 1020 0\nkey 13\npress 1\npress 1003\nscroll 1001 right\n' > "$work/seeds/script_parser_fuzz/settings"
# The dialog templates of the compiled resource script, each on its own.
if [ -f "$build/glimmerkins.res" ]; then
  python3 - "$build/glimmerkins.res" "$work/seeds/dialog_template_fuzz" <<'PYTHON'
import struct, sys
data, out, at = open(sys.argv[1], "rb").read(), sys.argv[2], 0
while at + 8 <= len(data):
    size, header = struct.unpack_from("<II", data, at)
    kind = struct.unpack_from("<HH", data, at + 8)
    if kind[0] == 0xFFFF and kind[1] == 5:  # a dialog, its type given by number
        open(f"{out}/dialog-{at}", "wb").write(data[at + header:at + header + size])
    at = (at + header + size + 3) // 4 * 4
PYTHON
fi
# Command lines as screen-saver hosts, users and the platform write them: a byte of choices
# (1: the Windows 95 family, 2: XSCREENSAVER_WINDOW is the last word), then the words.
seed_line() { printf "$2" > "$work/seeds/command_line_fuzz/$1"; }
seed_line saver '\0glimmerkins\0/s'
seed_line preview '\0/usr/bin/glimmerkins\0/p\0001234'
seed_line xscreensaver '\2glimmerkins\0-root\0-mode\0002\0-speed=7\0000x400001'
seed_line window-id '\0glimmerkins\0--window-id\0000x400001\0-picture\0003'
seed_line password '\1"my dir"/glimmerkins\0-a\000777'
seed_line help '\0glimmerkins\0--help\0--version\0-h'
seed_line settings '\0glimmerkins\0/c:1234'

# A fixed seed makes a run repeatable; GLIMMERKINS_FUZZ_SEED picks another.
seed=${GLIMMERKINS_FUZZ_SEED:-20261212}
status=0
for fuzzer in $fuzzers; do
  name=$(basename "$fuzzer")
  mkdir -p "$work/corpus/$name" "$work/artifacts/$name"
  seeds="$work/seeds/$name"
  [ -d "$seeds" ] || seeds=""
  # Inputs that once found a fault stay in the seeds, so that the fault never comes back.
  regressions="$source_dir/tests/fuzz/regressions/$name"
  [ -d "$regressions" ] || regressions=""
  # The picture reader runs slowest (each accepted input decodes a whole picture) and reads
  # files that come from anywhere, so it gets five times the time of the others.
  time_for=$seconds
  [ "$name" = picture_loader_fuzz ] && time_for=$((seconds * 5))
  echo "== $name for ${time_for}s (seed $seed)"
  if ! "$fuzzer" -seed="$seed" -max_total_time="$time_for" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$work/artifacts/$name/" "$work/corpus/$name" $seeds $regressions > "$work/$name.log" 2>&1; then
    echo "!! $name found a fault:" >&2
    tail -n 40 "$work/$name.log" >&2
    mkdir -p "$build/fuzz-findings/$name"
    cp "$work/artifacts/$name/"* "$build/fuzz-findings/$name/" 2>/dev/null
    echo "   inputs kept in $build/fuzz-findings/$name" >&2
    status=1
  else
    grep -E 'stat::number_of_executed_units|Done' "$work/$name.log" | tail -n 2
  fi
done
exit $status
