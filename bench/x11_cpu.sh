#!/usr/bin/env bash
# CPU the running full-screen saver takes on a 1920x1080 X screen (a private Xvfb), for each
# mode at redraw speeds 5 and 10: user + system time of the saver's process over a measured
# stretch of real time, as a share of one core. Goals: Random Blit and Bitmap Trails at most
# 2 %, Bitmap Bounce at speed 10 at most 15 %.
#
#   bench/x11_cpu.sh [EXECUTABLE] [SECONDS]     (defaults: build/glimmerkins, 30)
#
# Exits 1 when a goal is missed.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
exe="$(realpath "${1:-$root/build/glimmerkins}")"
seconds="${2:-30}"
work="$(mktemp -d)"
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 5 -screen 0 1920x1080x24 -nolisten tcp 5>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
export GLIMMERKINS_HOME="$work/home"
mkdir -p "$GLIMMERKINS_HOME"
unset GLIMMERKINS_DISPLAY GLIMMERKINS_SCRIPT
ticks_per_second="$(getconf CLK_TCK)"

# utime + stime of a process, in clock ticks (fields 14 and 15, counted after the name).
cpu_ticks() {
  local stat
  stat="$(cat "/proc/$1/stat")"
  stat="${stat##*) }"
  read -r -a fields <<<"$stat"
  echo $((fields[11] + fields[12]))
}

names=("" "Random Blit" "Bitmap Trails" "Bitmap Bounce")
missed=0
printf '%-14s %5s %8s %6s\n' mode speed "CPU %" goal
for mode in 1 2 3; do
  for speed in 5 10; do
    printf '[Glimmerkins ScreenSaver]\r\nRedraw Speed=%d\r\nSelected Bitmap=1\r\nSelected Mode=%d\r\n' \
      "$speed" "$mode" >"$GLIMMERKINS_HOME/vezodov.ini"
    "$exe" /s 2>>"$work/saver.err" &
    saver=$!
    pids+=("$saver")
    for _ in $(seq 100); do xdotool search --name '^Screen Saver$' >/dev/null 2>&1 && break; sleep 0.1; done
    sleep 1  # past the start-up: settings, pictures, the first whole-screen picture
    before="$(cpu_ticks "$saver")"
    sleep "$seconds"
    after="$(cpu_ticks "$saver")"
    xdotool key Escape
    wait "$saver" || true
    percent="$(awk -v t=$((after - before)) -v hz="$ticks_per_second" -v s="$seconds" \
      'BEGIN { printf "%.2f", 100 * t / hz / s }')"
    goal=""
    if ((mode != 3)); then
      goal=2
    elif ((speed == 10)); then
      goal=15
    fi
    verdict=""
    if [[ -n "$goal" ]]; then
      if awk -v p="$percent" -v g="$goal" 'BEGIN { exit !(p <= g) }'; then
        verdict="<= $goal ok"
      else
        verdict="> $goal MISSED"
        missed=1
      fi
    fi
    printf '%-14s %5d %8s %s\n' "${names[mode]}" "$speed" "$percent" "$verdict"
  done
done
exit "$missed"
