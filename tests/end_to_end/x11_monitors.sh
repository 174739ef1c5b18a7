#!/usr/bin/env bash
# Monitors. Two side by side as RandR's monitors on one Xvfb screen: the first shows what the
# headless screen of its size shows, pixel for pixel, the second is black; when the monitors
# change while the saver runs, the saver follows to the new primary one; a move over the black
# one ends it. Two screens joined by Xinerama in a nested server (whose pictures read back
# black, so only its windows are checked): the same split. Then a RandR change of the screen's
# size while the saver runs: the saver's window follows. The screenshots stay in the build's
# test-shots folder.
source "$(dirname "$0")/x11_common.bash"

for tool in Xephyr xrandr; do
  if ! command -v "$tool" >/dev/null; then
    echo "missing $tool: run tools/install-dependencies" >&2
    exit 77
  fi
done
SHOTS="$BUILD_DIR/test-shots"
mkdir -p "$SHOTS"

# banner_shown SHOT REGION EXPECTED-PICTURE: the region of a fresh screenshot shows the banner
# as the headless screen does.
banner_shown() {
  screenshot "$1"
  crop "$1" "$2" "$WORK/banner.png"
  crop "$3" "$4" "$WORK/banner-expected.png"
  same_pixels "$WORK/banner.png" "$WORK/banner-expected.png"
}

# monitors_show SHOT PRIMARY EXPECTED-PICTURE OTHER: a fresh screenshot shows the expected
# picture, pixel for pixel, on the primary monitor (WxH+X+Y) and black on the other.
monitors_show() {
  screenshot "$1"
  crop "$1" "$2" "$WORK/primary.png"
  same_pixels "$WORK/primary.png" "$3" && [[ "$(region_max "$1" "$4")" == "0" ]]
}

geometry_is() { xwininfo -id "$(saver_window)" | grep -q "geometry $1"; }
# The saver's window is WxH+X+Y on the root (xwininfo's -geometry counts from the right edge
# for a window touching it).
saver_placed() { xwininfo -root -children | grep -q "\"Screen Saver\".* $1 "; }
saver_shown_or_why() { saver_shown || { ended "$SAVER_PID" && fail "the saver ended: $(cat "$WORK/saver.err")"; false; }; }

# ---- Two monitors side by side, pixel for pixel ---------------------------------------------
# Xvfb forgets the monitors once its last client leaves (-noreset); its root is white (-wr),
# so a black monitor is the saver's cover.
start_xvfb 2560x720x24 -noreset -wr
xrandr --setmonitor left 1280/339x720/191+0+0 screen >/dev/null
xrandr --setmonitor right 1280/339x720/191+1280+0 none
# A mode the saver does not know draws nothing after the banner: the screen holds still.
write_settings 1 1 0
headless_shot 1280 720
cp "$WORK/headless.png" "$WORK/expected-left.png"
headless_shot 1600 720
cp "$WORK/headless.png" "$WORK/expected-wide.png"
xdotool mousemove 300 200
start_saver /s
wait_until 5 "the saver's window" saver_shown_or_why
geometry_is 1280x720+0+0 || fail "the saver does not cover the first monitor: $(xwininfo -id "$(saver_window)")"
wait_until 5 "the banner centred on the first monitor and the second black" \
  monitors_show "$SHOTS/monitors-two.png" 1280x720+0+0 "$WORK/expected-left.png" 1280x720+1280+0

# The monitors change: the primary output's monitor is now the wide one on the right.
xrandr --output screen --primary
xrandr --delmonitor right
xrandr --delmonitor left
xrandr --setmonitor narrow 960/339x720/191+0+0 none
xrandr --setmonitor wide 1600/339x720/191+960+0 screen >/dev/null
wait_until 5 "the saver to follow onto the wide monitor" saver_placed 1600x720+960+0
wait_until 5 "the banner centred on the wide monitor and the narrow one black" \
  monitors_show "$SHOTS/monitors-changed.png" 1600x720+960+0 "$WORK/expected-wide.png" 960x720+0+0

# A move over the black monitor is a move over the saver.
xdotool mousemove 500 400
expect_end "$SAVER_PID" 2 0
echo "two monitors, pixels: ok"

write_settings 1 1 1

start_xvfb 1400x600x24
HOST_DISPLAY="$DISPLAY"

# ---- Two screens joined by Xinerama in a nested server --------------------------------------
number="$WORK/nested-number"
: >"$number"
Xephyr -displayfd 5 -screen 640x480 -screen 640x480 +xinerama -nolisten tcp 5>"$number" 2>"$WORK/xephyr.log" &
PIDS+=($!)
wait_until 10 "the nested server to start" test -s "$number"
export DISPLAY=":$(head -n1 "$number")"
wait_until 10 "the nested server to answer" xdpyinfo -display "$DISPLAY" >/dev/null 2>&1

xdotool mousemove 300 200
start_saver /s
wait_until 5 "the saver's window" saver_shown_or_why
geometry_is 640x480+0+0 || fail "the saver does not cover the first monitor: $(xwininfo -id "$(saver_window)")"
cover_shown() { xwininfo -root -children | grep -q ' 640x480+640+0 '; }
wait_until 5 "a cover over the second monitor" cover_shown
cover="$(xwininfo -root -children | grep ' 640x480+640+0 ' | awk '{print $1}')"
xwininfo -id "$cover" | grep -q 'Map State: IsViewable' || fail "the cover is not shown"
xwininfo -id "$cover" | grep -q 'Override Redirect State: yes' || fail "the cover is managed"

# A move over the black monitor is a move over the saver.
xdotool mousemove 900 200
expect_end "$SAVER_PID" 2 0
echo "two monitors, Xinerama: ok"

# ---- The screen changes while the saver runs ----------------------------------------------
export DISPLAY="$HOST_DISPLAY"
# Xvfb's screen cannot grow past its starting size: shrink it first, start the saver, grow it.
xrandr --output screen --off --fb 700x500
headless_shot 700 500 "wait 2100"
cp "$WORK/headless.png" "$WORK/expected-small.png"
SMALL="$(convert "$WORK/expected-small.png" -trim -format '%wx%h%X%Y' info:)"
xdotool mousemove 10 10
start_saver /s
wait_until 5 "the saver's window" saver_shown_or_why
geometry_is 700x500+0+0 || fail "the saver does not cover the screen: $(xwininfo -id "$(saver_window)")"
wait_until 6 "the banner centred on the screen" \
  banner_shown "$SHOTS/monitors-small.png" "$SMALL" "$WORK/expected-small.png" "$SMALL"
xrandr --fb 1400x600 --output screen --auto
wait_until 5 "the saver to follow the larger screen" geometry_is 1400x600+0+0
# The animation knows the new size once pictures land well past the old edge (none drawn
# for the old size reaches there).
drawn_on_new_part() {
  screenshot "$SHOTS/monitors-grown.png"
  [[ "$(region_max "$SHOTS/monitors-grown.png" 640x600+760+0)" != "0" ]]
}
wait_until 30 "a picture where the screen grew" drawn_on_new_part
xdotool key Escape
expect_end "$SAVER_PID" 2 0
echo "x11 monitors: ok"
