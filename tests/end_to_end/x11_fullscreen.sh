#!/usr/bin/env bash
# The full-screen saver on a real X server: an override-redirect window over the whole
# screen, the same pixels as the headless screen shows, and the pointer rule (a move of 3
# pixels goes unnoticed, one of 10 ends the saver with status 0).
source "$(dirname "$0")/x11_common.bash"

start_xvfb 1024x768x24
# Speed 1 of Random Blit: the banner at 2 s, the first frame at 4 s.
write_settings 1 1 1
BANNER=330x82+348+344
headless_shot 1024 768 "wait 2100"
crop "$WORK/headless.png" "$BANNER" "$WORK/banner-expected.png"

xdotool mousemove 500 300
start_saver /s
wait_until 5 "the saver's window" saver_shown
info="$(xwininfo -id "$(saver_window)")"
grep -q 'Override Redirect State: yes' <<<"$info" || fail "the saver's window is managed: $info"
grep -q 'geometry 1024x768+0+0' <<<"$info" || fail "the saver's window does not cover the screen: $info"

banner_shown() {
  screenshot "$WORK/screen.png"
  crop "$WORK/screen.png" "$BANNER" "$WORK/banner.png"
  same_pixels "$WORK/banner.png" "$WORK/banner-expected.png"
}
wait_until 5 "the banner, pixel for pixel as the headless screen shows it" banner_shown

frame_shown() {
  screenshot "$WORK/screen.png"
  convert "$WORK/screen.png" -fill black -draw 'rectangle 348,344 677,425' "$WORK/beside.png"
  [[ "$(region_max "$WORK/beside.png" 1024x768+0+0)" != "0" ]]
}
wait_until 6 "a frame beside the banner" frame_shown

xdotool mousemove_relative 3 0
expect_running_for "$SAVER_PID" 1
xdotool mousemove_relative -- 0 -10
expect_end "$SAVER_PID" 1 0
echo "x11 full screen: ok"
