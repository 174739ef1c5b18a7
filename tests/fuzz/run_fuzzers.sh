#!/bin/bash
# Runs every fuzzer of a build made with -DGLIMMERKINS_FUZZ=ON for SECONDS each, starting from
# seeds made of the project's own data; fails when any fuzzer reports a finding.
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
# the pictures without their file header for the picture reader, the settings file format
# for the profile parser.
mkdir -p "$work/seeds/pe_resources_fuzz" "$work/seeds/picture_loader_fuzz" "$work/seeds/profile_parser_fuzz"
[ -f "$build/glimmerkins.res" ] && head -c 4096 "$build/glimmerkins.res" > "$work/seeds/pe_resources_fuzz/script.res"
if [ -x "$build/tools/make_addon" ]; then
  mkdir -p "$work/addon"
  cp "$source_dir/resources/preview.bmp" "$work/addon/preview.bmp"
  "$build/tools/make_addon" "$work/addon" -o "$work/seeds/pe_resources_fuzz/addon.dll" > /dev/null 2>&1
fi
for picture in "$source_dir"/resources/*.bmp; do
  tail -c +15 "$picture" | head -c 8192 > "$work/seeds/picture_loader_fuzz/$(basename "$picture" .bmp).dib"
done
printf '[Glimmerkins ScreenSaver]\r\nRedraw Speed=5\r\nSelected Bitmap=1\r\n' > "$work/seeds/profile_parser_fuzz/settings.ini"

status=0
for fuzzer in $fuzzers; do
  name=$(basename "$fuzzer")
  mkdir -p "$work/corpus/$name" "$work/artifacts/$name"
  seeds="$work/seeds/$name"
  [ -d "$seeds" ] || seeds=""
  echo "== $name for ${seconds}s"
  if ! "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$work/artifacts/$name/" "$work/corpus/$name" $seeds > "$work/$name.log" 2>&1; then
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
