#!/bin/bash
# The real program's command line on Linux: help and version, hosts' flags, settings for one
# run, arguments that stay one word each, and a reason on stderr for every refused start.
# Runs headless, so it needs no X server.
# Arguments: the executable, the build directory.
set -u
executable=$1
work=$(mktemp -d "${2:-/tmp}/command-line.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
unset DISPLAY GLIMMERKINS_DISPLAY GLIMMERKINS_SCRIPT GLIMMERKINS_PLATFORM XSCREENSAVER_WINDOW
export GLIMMERKINS_HOME="$work/home"

printf 'host 1234 200 150\nwait 2500\nshot %s\n' "$work/shot.png" >"$work/host.script"
printf 'wait 100\n' >"$work/idle.script"

# expect STATUS STDOUT-PATTERN STDERR-PATTERN [VAR=VALUE...] -- ARGUMENT...
# A pattern of "-" means that stream must stay empty.
expect() {
  local status=$1 out=$2 err=$3
  shift 3
  local settings=()
  while [ "$1" != "--" ]; do
    settings+=("$1")
    shift
  done
  shift
  env "${settings[@]}" "$executable" "$@" >"$work/out" 2>"$work/err"
  local got=$?
  local label
  label="$(printf '[%s]' "$@") ${settings[*]}"
  [ "$got" -eq "$status" ] || fail "$label ended with $got, not $status; stderr: $(cat "$work/err")"
  if [ "$out" = "-" ]; then
    [ ! -s "$work/out" ] || fail "$label wrote to stdout: $(cat "$work/out")"
  else
    grep -q -- "$out" "$work/out" || fail "$label: stdout lacks \"$out\": $(cat "$work/out")"
  fi
  if [ "$err" = "-" ]; then
    [ ! -s "$work/err" ] || fail "$label wrote to stderr: $(cat "$work/err")"
  else
    grep -q -- "$err" "$work/err" || fail "$label: stderr lacks \"$err\": $(cat "$work/err")"
  fi
}

headless="GLIMMERKINS_DISPLAY=headless"
idle="GLIMMERKINS_SCRIPT=$work/idle.script"
host="GLIMMERKINS_SCRIPT=$work/host.script"

# Help and version answer on stdout and end with 0, whatever else is asked.
expect 0 "Usage: glimmerkins" - -- --help
expect 0 "-window-id ID" - -- -h
expect 0 "Usage: glimmerkins" - -- /s --help
expect 0 "^glimmerkins [0-9]" - -- --version

# Unknown flags, and switches the program does not have, are named.
expect 255 - 'unknown flag "-bogus"' -- -bogus
expect 255 - 'unknown flag "--settings"' -- /s --settings
expect 255 - "unknown switch /x" -- /x
expect 255 - "-mode takes a mode from 1 to 3" -- -mode 9 /s
expect 255 - "settings dialog" -- -speed 3

# Each argument is one word: none of these is the switch it holds.
expect 255 - 'unknown switch ""' "$headless" "$idle" -- ''
expect 255 - 'unknown switch "/s x"' "$headless" "$idle" -- '/s x'
expect 255 - 'unknown flag "- /s"' "$headless" "$idle" -- '- /s'

# Window numbers: decimal for /p, decimal or hex for -window-id, and a missing one is named.
expect 255 - 'write /p $((XSCREENSAVER_WINDOW))' "$headless" -- /p 0x400001
expect 255 - "no window 0x400001 (4194305)" "$headless" "$idle" -- -window-id 0x400001
expect 255 - "no window 0x4d3 (1235)" "$headless" "$host" -- /p 1235
expect 255 - "XSCREENSAVER_WINDOW=nope" "$headless" XSCREENSAVER_WINDOW=nope -- -root

# No display at all: said, with the status of a display that cannot be opened.
expect 2 - "DISPLAY is not set" -- /s
expect 2 - "DISPLAY is not set" -- -root
# A display chosen on purpose keeps the script's own ending.
expect 124 - "script is used up" "$headless" "$idle" -- /s

# The hosts' flags run the same preview as the classic switch.
for arguments in "/p 1234" "-window-id 0x4d2" "--window-id=1234"; do
  rm -f "$work/shot.png"
  # shellcheck disable=SC2086
  expect 124 - "script is used up" "$headless" "$host" -- $arguments
  mv "$work/shot.png" "$work/preview-${arguments//[^a-z0-9]/_}.png" 2>/dev/null ||
    fail "$arguments: no picture of the preview"
done
expect 124 - "script is used up" "$headless" "$host" XSCREENSAVER_WINDOW=0x4d2 -- -root
mv "$work/shot.png" "$work/preview-root.png" 2>/dev/null || fail "-root: no picture of the preview"
for shot in "$work"/preview-_*.png "$work"/preview-root.png; do
  cmp -s "$work/preview-_p_1234.png" "$shot" || fail "$(basename "$shot") differs from the /p 1234 preview"
done

# Settings for one run: the same pixels as the same settings saved, and the file untouched.
mkdir -p "$GLIMMERKINS_HOME"
printf '[Glimmerkins ScreenSaver]\r\nRedraw Speed=10\r\nSelected Bitmap=1\r\nSelected Mode=3\r\n' \
  >"$GLIMMERKINS_HOME/vezodov.ini"
expect 124 - "script is used up" "$headless" "$host" -- /p 1234
mv "$work/shot.png" "$work/saved.png"
printf '[Glimmerkins ScreenSaver]\r\nRedraw Speed=2\r\nSelected Mode=1\r\n' >"$GLIMMERKINS_HOME/vezodov.ini"
cp "$GLIMMERKINS_HOME/vezodov.ini" "$work/before.ini"
expect 124 - "script is used up" "$headless" "$host" -- -window-id 1234 -mode 3 --speed 10
cmp -s "$work/saved.png" "$work/shot.png" || fail "-mode 3 --speed 10 did not draw as the saved settings do"
cmp -s "$work/saved.png" "$work/preview-_p_1234.png" && fail "mode 3 at speed 10 looks like the defaults"
cmp -s "$work/before.ini" "$GLIMMERKINS_HOME/vezodov.ini" || fail "the settings file changed"

# A program path with a blank and a quote keeps the switch after it.
odd="$work/my \"odd\" dir"
mkdir -p "$odd"
cp "$executable" "$odd/glimmerkins"
rm -f "$work/shot.png"
executable="$odd/glimmerkins" expect 124 - "script is used up" "$headless" "$host" -- /p 1234
[ -s "$work/shot.png" ] || fail "the program under \"$odd\" lost its switch"

[ "$failures" -eq 0 ] && echo "command_line: all checks passed"
exit $((failures > 0))
