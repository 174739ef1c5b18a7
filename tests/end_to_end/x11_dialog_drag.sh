#!/usr/bin/env bash
# The configuration dialog dragged by its caption on a real X server: the X window and the
# dialog's own idea of its place follow the pointer's travel, and its controls are clicked
# where they now are.
source "$(dirname "$0")/x11_common.bash"

start_xvfb 800x600x24
export GLIMMERKINS_X11_LAYOUT="$WORK/layout"

# dialog_rect: "left top right bottom" of the shown dialog, as the program places it.
dialog_rect() { [[ -s "$GLIMMERKINS_X11_LAYOUT" ]] && awk '$1 == "#32770" {print $3, $4, $5, $6; exit}' "$GLIMMERKINS_X11_LAYOUT"; }
dialog_at() { [[ "$(dialog_rect)" == "$1" ]]; }
# The X window's place on the screen as the server has it.
x_place() { xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF} END {print x, y}'; }
x_at() { [[ "$(x_place "$1")" == "$2" ]]; }

start_saver /c
wait_until 5 "the dialog's X window" bash -c "xdotool search --name 'Screen Saver Setup' >/dev/null"
wait_until 5 "the dialog in the layout" bash -c "[[ -n \"\$(awk '\$1 == \"#32770\"' '$GLIMMERKINS_X11_LAYOUT' 2>/dev/null)\" ]]"
xwindow="$(xdotool search --name 'Screen Saver Setup' | head -n1)"
read -r left top right bottom <<<"$(dialog_rect)"

# Press on the caption, drag in steps by (+90, +70), release.
grab_x=$((left + 60))
grab_y=$((top + 8))
xdotool mousemove "$grab_x" "$grab_y" mousedown 1
for step in 1 2 3 4 5; do
  xdotool mousemove $((grab_x + 18 * step)) $((grab_y + 14 * step))
done
xdotool mouseup 1
moved="$((left + 90)) $((top + 70)) $((right + 90)) $((bottom + 70))"
wait_until 5 "the dialog at $moved (it is at $(dialog_rect))" dialog_at "$moved"
wait_until 5 "the X window at $((left + 90)) $((top + 70)) (it is at $(x_place "$xwindow"))" \
  x_at "$xwindow" "$((left + 90)) $((top + 70))"

# OK is clicked where it now is.
ok="$(awk '$1 == "BUTTON" && $2 == 1002 {printf "%d %d", ($3 + $5) / 2, ($4 + $6) / 2; exit}' "$GLIMMERKINS_X11_LAYOUT")"
[[ -n "$ok" ]] || fail "no OK button in the layout: $(cat "$GLIMMERKINS_X11_LAYOUT")"
# shellcheck disable=SC2086
xdotool mousemove $ok click 1
expect_end "$SAVER_PID" 5 1
echo "x11_dialog_drag: all checks passed"
