#!/usr/bin/env bash
# The preview on a real X server, inside a window of another program (the test's own
# x11_host_window): the still picture when narrower than 200 pixels and the animation when
# wider, pixel for pixel as the headless screen shows them, also once a narrow one is made
# wide; input to it is ignored; it follows the window's size and ends with status 0 when that window goes. A number that
# names no window ends with -1 at once.
source "$(dirname "$0")/x11_common.bash"

start_xvfb 640x480x24
write_settings 1 1 1

our_child() { xwininfo -id "$HOST" -children | awk '/^ +0x/ {print $1; exit}'; }
child_shown() { [[ -n "$(our_child)" ]] && xwininfo -id "$(our_child)" | grep -q 'IsViewable'; }
host_matches() {
  screenshot "$WORK/host.png" "$HOST"
  same_pixels "$WORK/host.png" "$WORK/expected.png"
}

# Narrow: the still preview picture, clipped to the window.
HEADLESS_SWITCHES="/p 1234" headless_shot 640 480 "host 1234 150 110" "wait 100"
crop "$WORK/headless.png" 150x110+0+0 "$WORK/expected.png"
open_host 150 110
start_saver /p "$HOST"
wait_until 5 "the preview inside the host window" child_shown
wait_until 5 "the preview picture" host_matches
# Input over the preview belongs to the host: none of it ends the preview.
xdotool mousemove 100 80 click 1 key Escape mousemove 20 20
expect_running_for "$SAVER_PID" 1
echo "destroy" >&4
expect_end "$SAVER_PID" 2 0

# Narrow grown wide: the paint that still drew the picture is followed by the erase at the new
# size, and the banner shows at the new centre, as on the headless screen. A speed far below
# the dialog's range keeps ticks away, so a slow machine sees the same picture.
write_settings -1000 1 1
HEADLESS_SWITCHES="/p 1234" headless_shot 640 480 "host 1234 150 110" "wait 100" "resize 1234 320 240" "wait 100"
crop "$WORK/headless.png" 320x240+0+0 "$WORK/expected.png"
[[ "$(region_max "$WORK/expected.png" 150x70+0+0)" == 0 ]] || fail "the grown preview still shows the small picture"
open_host 150 110
start_saver /p "$HOST"
wait_until 5 "the preview inside the host window" child_shown
wait_until 5 "the small preview drawn" bash -c "xwininfo -id $(our_child) | grep -q 'Width: 150'"
echo "resize 320 240" >&4
wait_until 5 "the banner at the grown preview's centre" host_matches
echo "destroy" >&4
expect_end "$SAVER_PID" 2 0
write_settings 1 1 1

# Wide: the animation; the banner comes first (at 2 s for speed 1), before any frame.
HEADLESS_SWITCHES="/p 1234" headless_shot 640 480 "host 1234 320 240" "wait 2100"
crop "$WORK/headless.png" 320x240+0+0 "$WORK/expected.png"
open_host 320 240
start_saver /p "$HOST"
wait_until 5 "the preview inside the host window" child_shown
wait_until 5 "the animation's first picture" host_matches
echo "resize 300 200" >&4
wait_until 2 "the preview to follow the host's size" \
  bash -c "xwininfo -id $(our_child) | grep -q 'Width: 300' && xwininfo -id $(our_child) | grep -q 'Height: 200'"
# The host program ends: its window goes with its connection.
echo "quit" >&4
expect_end "$SAVER_PID" 2 0

# A preview number that names no window, and one of 0.
start_saver /p 123456789
expect_end "$SAVER_PID" 2 255
start_saver /p 0
expect_end "$SAVER_PID" 2 255

# The window number as a host hands it over in XSCREENSAVER_WINDOW (hexadecimal), turned
# into the decimal number the command line takes by the shell.
open_host 150 110
export XSCREENSAVER_WINDOW="$(printf '0x%x' "$HOST")"
start_program sh -c 'exec "$0" /p $(($XSCREENSAVER_WINDOW))' "$GLIMMERKINS"
wait_until 5 "the preview started from XSCREENSAVER_WINDOW" child_shown
echo "destroy" >&4
expect_end "$SAVER_PID" 2 0
echo "x11 preview: ok"
