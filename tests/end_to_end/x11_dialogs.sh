#!/usr/bin/env bash
# Dialogs on a real X server, used with the pointer and the keyboard: the configuration
# dialog writes what was clicked and typed; the password prompt of the Windows 95 family
# comes up over the full-screen saver (which holds the keyboard) and takes typed text with
# shift and punctuation, and stays above the saver when a second start raises it.
source "$(dirname "$0")/x11_common.bash"

start_xvfb 800x600x24
export GLIMMERKINS_X11_LAYOUT="$WORK/layout"

# The screen rectangle of a shown window: "CLASS ID left top right bottom title" lines.
shown() { [[ -s "$GLIMMERKINS_X11_LAYOUT" ]] && awk -v c="$1" -v i="$2" '$1 == c && $2 == i {f = 1} END {exit !f}' "$GLIMMERKINS_X11_LAYOUT"; }
# click_at CLASS ID X Y: clicks a point of the window given on each axis as a fraction (below
# 1), as pixels from the left or top edge (1 and up) or from the right or bottom edge (negative).
click_at() {
  wait_until 5 "$1 $2 on the screen" shown "$1" "$2"
  local point
  point="$(awk -v c="$1" -v i="$2" -v fx="$3" -v fy="$4" '$1 == c && $2 == i {
      x = fx < 0 ? $5 + fx : fx >= 1 ? $3 + fx : $3 + fx * ($5 - $3)
      y = fy < 0 ? $6 + fy : fy >= 1 ? $4 + fy : $4 + fy * ($6 - $4)
      printf "%d %d", x, y; exit }' "$GLIMMERKINS_X11_LAYOUT")"
  # shellcheck disable=SC2086
  xdotool mousemove $point click 1
}

# The configuration dialog: the mode list opened with a click and moved on with the keyboard,
# the speed scroll bar's right arrow clicked twice and its left arrow once, then OK.
start_saver /c
wait_until 5 "the dialog's X window" bash -c "xdotool search --name 'Screen Saver Setup' >/dev/null"
click_at COMBOBOX 1021 -8 0.5
wait_until 5 "the mode list dropped down" shown ComboLBox 0
xdotool key Down Return
click_at SCROLLBAR 1001 -6 0.5
click_at SCROLLBAR 1001 -6 0.5
click_at SCROLLBAR 1001 6 0.5
click_at BUTTON 1002 0.5 0.5
expect_end "$SAVER_PID" 5 1
expected=$'[Glimmerkins ScreenSaver]\r\nRedraw Speed=6\r\nSelected Bitmap=1\r\nSelected Mode=2\r'
[[ "$(cat "$GLIMMERKINS_HOME/vezodov.ini")" == "$expected" ]] ||
  fail "settings written: $(cat -A "$GLIMMERKINS_HOME/vezodov.ini")"

# The password prompt. The password is set beforehand with the headless display's typing.
set_password
start_saver /s
wait_until 5 "the saver's window" saver_shown
prompt_shown() { shown EDIT 1101 && xdotool search --name '^Screen Saver Password$' >/dev/null; }
# The wrong case and shift left off: refused, the saver runs on.
xdotool key space
wait_until 5 "the password prompt" prompt_shown
xdotool type 'open;sesame1'
xdotool key Return
wait_until 5 "the refused prompt to go" bash -c "! xdotool search --name '^Screen Saver Password$' >/dev/null"
expect_running_for "$SAVER_PID" 1
xdotool key space
wait_until 5 "the password prompt again" prompt_shown
# A second start while the prompt is up raises the running saver and ends; the prompt it owns
# stays above it, so the white of its field shows.
first_saver="$SAVER_PID"
start_saver /s
expect_end "$SAVER_PID" 5 0
SAVER_PID="$first_saver"
field_centre="$(awk '$1 == "EDIT" && $2 == 1101 {printf "%d,%d", ($3 + $5) / 2, ($4 + $6) / 2; exit}' \
  "$GLIMMERKINS_X11_LAYOUT")"
field_shows() {
  screenshot "$WORK/raised.png" &&
    [[ "$(convert "$WORK/raised.png" -format "%[fx:p{$field_centre}.r == 1 && p{$field_centre}.g == 1]" info:)" == 1 ]]
}
wait_until 5 "the prompt above the raised saver" field_shows
xdotool type 'Open:Sesame!'
xdotool key Return
expect_end "$SAVER_PID" 5 0
echo "x11 dialogs: ok"
