#!/usr/bin/env bash
# Bad surroundings end the saver cleanly: an X display that cannot be opened is refused with
# status 2 and a reason; a server that goes away ends it with status 1 and a message; an
# 8-bit screen is drawn on through its TrueColor visual.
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

# An 8-bit screen whose default visual is a colour table: the saver draws through the
# screen's 8-bit TrueColor visual, so the banner shows in colour (red and blue both present).
start_xvfb 640x480x8
printf '[Glimmerkins ScreenSaver]\r\nRedraw Speed=10\r\nSelected Bitmap=1\r\nSelected Mode=1\r\n' \
  >"$GLIMMERKINS_HOME/vezodov.ini"
start_saver /s
wait_until 5 "the saver's window on an 8-bit screen" saver_shown
banner_in_colour() {
  screenshot "$WORK/screen8.png" "$(saver_window)"
  crop "$WORK/screen8.png" 330x82+156+200 "$WORK/banner8.png"
  local red blue
  red="$(convert "$WORK/banner8.png" -channel R -separate -format '%[max]' info:)"
  blue="$(convert "$WORK/banner8.png" -channel B -separate -format '%[max]' info:)"
  [[ "$red" != "0" && "$blue" != "0" ]]
}
wait_until 5 "the banner in colour on an 8-bit screen" banner_in_colour
xdotool key Escape
expect_end "$SAVER_PID" 2 0
echo "x11 failures: ok"
