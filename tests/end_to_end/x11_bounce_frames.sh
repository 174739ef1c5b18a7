#!/usr/bin/env bash
# Bitmap Bounce on a real X server, where the window shows the moving frame from the server's
# copy of the frame sheet and sends only the strip the frame left behind from its own memory:
# whenever the saver is stopped, the screen is exactly the banner (as the headless screen
# shows it) and one whole frame of the sheet, nothing left behind and nothing torn.
source "$(dirname "$0")/x11_common.bash"

start_xvfb 1024x768x24
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
# The banner alone on black, cut from what the headless screen shows.
BANNER=330x82+348+344
write_settings 1 1 1
headless_shot 1024 768 "wait 2100"
crop "$WORK/headless.png" "$BANNER" "$WORK/banner.png"
convert -size 1024x768 xc:black "$WORK/banner.png" -geometry "+${BANNER#*+}" -composite "$WORK/background.png"

# The twelve frames of the sheet (4 x 3 cells of 160 x 120), each cut to its part that is not
# black, with that part's size.
convert "$ROOT/resources/frames.bmp" -type TrueColor "$WORK/sheet.png"
for row in 0 1 2; do
  for column in 0 1 2 3; do
    cell="$WORK/cell-$row-$column.png"
    crop "$WORK/sheet.png" "160x120+$((column * 160))+$((row * 120))" "$cell"
    box="$(convert "$cell" -format '%@' info:)"
    crop "$cell" "$box" "$WORK/frame-$row-$column.png"
    echo "${box%%+*} $WORK/frame-$row-$column.png" >>"$WORK/frames.txt"
  done
done

# Speed 10: the frame moves 10 pixels a tick, 100 ticks a second.
write_settings 10 1 3
start_saver /s
wait_until 5 "the saver's window" saver_shown
PROGRAM="$(program_pid "$SAVER_PID")"

# What differs from the background must be one frame, pixel for pixel. A stop that comes while
# a frame is on its way, or a frame over the banner, proves nothing: another stop is taken.
one_frame_shown() {
  kill -STOP "$PROGRAM"
  screenshot "$WORK/screen.png"
  kill -CONT "$PROGRAM"
  local box size frame
  box="$(convert "$WORK/screen.png" "$WORK/background.png" -compose difference -composite -format '%@' info:)"
  size="${box%%+*}"
  convert "$WORK/screen.png" -crop "$box" +repage "$WORK/shown.png"
  while read -r frame_size frame; do
    if [[ "$frame_size" == "$size" ]] && same_pixels "$WORK/shown.png" "$frame"; then
      SHOWN="$frame"
      return 0
    fi
  done <"$WORK/frames.txt"
  return 1
}
# The frame moves on to the next cell of the sheet at each wall, a few times a second, and
# the next cell is in the next column: whole frames from one column only would be frames
# taken from the wrong place in the sheet.
checked=0
declare -A columns=()
for _ in $(seq 40); do
  if one_frame_shown; then
    checked=$((checked + 1))
    column="${SHOWN##*-}"
    columns["${column%.png}"]=1
    ((checked >= 5 && ${#columns[@]} >= 2)) && break
  fi
  sleep 0.13
done
((checked >= 5)) || fail "the screen held more or other than the banner and one frame ($checked of 40 stops)"
((${#columns[@]} >= 2)) || fail "every frame shown came from one column of the sheet: $(printf '%s ' "${!columns[@]}")"
xdotool key Escape
expect_end "$SAVER_PID" 5 0
echo "x11 bounce frames: ok"
