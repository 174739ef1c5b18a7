#!/usr/bin/env bash
# Bad surroundings end the saver cleanly: an X display that cannot be opened is refused with
# status 2 and a reason; a server that goes away ends it with status 1 and a message; a
# preview host that vanishes at any moment ends the preview; an 8-bit screen is drawn on
# through its TrueColor visual.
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
  fifo="$WORK/vanishing-$pause"
  mkfifo "$fifo"
  "$HOST_WINDOW" 150 110 <"$fifo" >"$fifo.out" &
  PIDS+=($!)
  exec 4>"$fifo"
  wait_until 5 "the host window" test -s "$fifo.out"
  start_saver /p "$(head -n1 "$fifo.out")"
  sleep "$pause"
  echo "quit" >&4
  wait_until 3 "the preview of a vanished window to end" ended "$SAVER_PID"
  status="$(cat "$WORK/status-$SAVER_PID")"
  [[ "$status" == 0 || "$status" == 255 ]] || fail "a vanished host ended the preview with $status"
done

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
