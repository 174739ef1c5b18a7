#!/usr/bin/env bash
# Bad surroundings end the saver cleanly: an X display that cannot be opened is refused with
# status 2 and a reason; a server that goes away ends it with status 1 and a message; a
# preview host that vanishes at any moment ends the preview; 16- and 8-bit screens are drawn
# on through their TrueColor visuals.
source "$(dirname "$0")/x11_common.bash"

# No server behind DISPLAY.
DISPLAY=":424242" start_saver /s
expect_end "$SAVER_PID" 5 2
grep -q 'cannot open the X display ":424242"' "$WORK/saver.err" || fail "no reason given: $(cat "$WORK/saver.err")"

# The server goes away while the saver runs.
start_xvfb 640x480x24
start_saver /s
wait_until 5 "the saver's window" saver_shown
kill "$XVFB_PID"
expect_end "$SAVER_PID" 5 1
grep -q 'connection to the X server was lost' "$WORK/saver.err" || fail "no message: $(cat "$WORK/saver.err")"

# A preview host that vanishes at any moment around the start: each run ends at once, with 0
# when the preview got going and -1 (255) when the window had gone before it was checked.
start_xvfb 640x480x24
for pause in 0 0.005 0.02 0.05 0.1 0.2; do
  open_host 150 110
  start_saver /p "$HOST"
  sleep "$pause"
  echo "quit" >&4
  wait_until 3 "the preview of a vanished window to end" ended "$SAVER_PID"
  status="$(cat "$WORK/status-$SAVER_PID")"
  [[ "$status" == 0 || "$status" == 255 ]] || fail "a vanished host ended the preview with $status"
done

# A 16-bit screen (TrueColor 5-6-5), and an 8-bit screen whose default visual is a colour
# table: the saver draws through the TrueColor visual each offers, and the banner shows as the
# headless screen shows it, within what the fewer bits per channel allow (2 % for 5-6-5, 20 %
# for 3-3-2; channels mixed up differ by far more).
# Speed 1: the banner alone from 2 s to 4 s.
write_settings 1 1 1
headless_shot 640 480 "wait 2100"
crop "$WORK/headless.png" 330x82+156+200 "$WORK/banner-expected.png"
banner_close() {
  screenshot "$WORK/screen.png" "$(saver_window)"
  crop "$WORK/screen.png" 330x82+156+200 "$WORK/banner.png"
  [[ "$(compare -fuzz "$1" -metric AE "$WORK/banner.png" "$WORK/banner-expected.png" null: 2>&1)" == "0" ]]
}
for screen in 16:2% 8:20%; do
  depth="${screen%%:*}"
  start_xvfb "640x480x$depth"
  start_saver /s
  wait_until 5 "the saver's window on a $depth-bit screen" saver_shown
  wait_until 5 "the banner on a $depth-bit screen" banner_close "${screen#*:}"
  xdotool key Escape
  expect_end "$SAVER_PID" 2 0
done
echo "x11 failures: ok"
