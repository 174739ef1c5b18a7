#!/bin/bash
# The configuration dialog run headless from a script: choosing a mode, moving the speed to
# its right end and pressing OK stores all three settings; the About dialog opens and closes
# and Cancel then leaves no settings file behind.
# Arguments: the executable, the build directory.
set -u
executable=$1
work=$(mktemp -d "${2:-/tmp}/configure-dialog.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

run() {  # run SCRIPT-FILE HOME: the saver's configuration, headless, from the script
    GLIMMERKINS_DISPLAY=headless GLIMMERKINS_HOME=$2 GLIMMERKINS_SCRIPT=$1 "$executable" /c
}

cat > "$work/ok.script" <<SCRIPT
shot $work/setup.png
choose 1021 2
scroll 1001 right
press 1002
SCRIPT
run "$work/ok.script" "$work/home-ok"
status=$?
[ "$status" -eq 1 ] || fail "OK should end the dialog with 1, got $status"
[ -s "$work/setup.png" ] || fail "no picture of the dialog was written"
expected=$'[Glimmerkins ScreenSaver]\r\nRedraw Speed=10\r\nSelected Bitmap=1\r\nSelected Mode=3\r'
actual=$(cat "$work/home-ok/vezodov.ini" 2>/dev/null)
[ "$actual" == "$expected" ] || fail "settings file after OK: $(cat -A "$work/home-ok/vezodov.ini" 2>&1)"

cat > "$work/about.script" <<SCRIPT
press 1004
shot $work/about.png
press 1
press 1003
SCRIPT
run "$work/about.script" "$work/home-about"
status=$?
[ "$status" -eq 0 ] || fail "Cancel after About should end the dialog with 0, got $status"
[ -s "$work/about.png" ] || fail "no picture of the About dialog was written"
[ ! -e "$work/home-about/vezodov.ini" ] || fail "Cancel wrote a settings file"

# Pressing a control the active dialog does not have is refused with the script's line.
printf 'press 4242\n' > "$work/bad.script"
run "$work/bad.script" "$work/home-bad" 2> "$work/bad.err"
status=$?
[ "$status" -ne 0 ] && [ "$status" -ne 1 ] || fail "a press of a missing control was not refused (status $status)"
grep -q "4242" "$work/bad.err" || fail "the refusal does not name the control: $(cat "$work/bad.err")"

[ "$failures" -eq 0 ] && echo "configure_dialog: all checks passed"
exit $((failures > 0))
