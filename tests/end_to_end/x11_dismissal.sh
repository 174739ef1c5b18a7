#!/usr/bin/env bash
# What ends the full-screen saver on a real X server, each with status 0: a key, a button,
# another program taking the focus; and a second start, which raises the first and ends.
source "$(dirname "$0")/x11_common.bash"

start_xvfb 1024x768x24
open_host 200 100
other="$HOST"

# The topmost of the screen's windows (xwininfo lists the top first), as a decimal number.
topmost() { printf '%d' "$(xwininfo -root -children | awk '/^ +0x/ {print $1; exit}')"; }

# A key.
start_saver /s
wait_until 5 "the saver's window" saver_shown
xdotool key a
expect_end "$SAVER_PID" 2 0

# A second start finds the first, raises it and ends at once; the first runs on until a
# button is pressed.
start_saver /s
first=$SAVER_PID
wait_until 5 "the saver's window" saver_shown
first_window="$(saver_window)"
# (The first keeps itself on top: a raised window goes under it again.)
xdotool windowraise "$other"
start_saver /s
expect_end "$SAVER_PID" 5 0
[[ "$(xdotool search --name '^Screen Saver$' | wc -l)" == 1 ]] || fail "the second start made a window"
ended "$first" && fail "the second start ended the first"
[[ "$(saver_window)" == "$first_window" ]] || fail "the first saver's window changed"
wait_until 2 "the first saver raised again" test "$(topmost)" == "$first_window"
xdotool click 1
expect_end "$first" 2 0

# Another program's window taking the focus takes the activation.
start_saver /s
wait_until 5 "the saver's window" saver_shown
xdotool windowfocus "$other"
expect_end "$SAVER_PID" 2 0
echo "quit" >&4
echo "x11 dismissal: ok"
