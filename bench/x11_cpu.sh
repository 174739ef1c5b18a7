#!/usr/bin/env bash
# What a running full-screen saver costs on one 1920x1080 X screen (a private Xvfb): the CPU of
# the saver plus the X server, which the user pays for both, as a share of one core over a fixed
# window after a warm-up. Round by round, interleaved on the same screen, it runs for each mode
# and speed:
#   - ours: the Linux build (`glimmerkins /s`);
#   - Wine: the Windows build of the same sources, `wine glimmerkins.scr /s`, counting every
#     process of the Wine prefix (the saver, wineserver, Wine's helper programs);
#   - least: x11_least_client at the mode's tick interval and frame rate, copying a picture of
#     the mode's size from a pixmap each frame and drawing nothing itself: what no saver could go
#     below on this screen and machine, measured in the same round;
# and once a round, where installed, two xscreensaver hacks doing comparable sprite work at the
# same 10 ms delay (`shadebobs -root -delay 10000`, `distort -root -delay 10000 -number 1
# -effect bounce`).
# CPU time is the sum over each process's threads of /proc/PID/task/TID/schedstat's first field
# (user + system time in nanoseconds, without /proc/PID/stat's 10 ms steps). Our ticks per
# second are counted by call_counter on the mode's tick function (a uprobe: root and an
# unstripped executable needed; "-" otherwise), over 3 s after the CPU window, since each
# count costs the saver a breakpoint. It prints medians over the rounds, the ratios,
# and the load average (1 min) seen at each measurement: figures taken at a load of 2 or more
# on a 2-core machine are not worth much.
#
#   bench/x11_cpu.sh [-r ROUNDS] [-s SECONDS] [-w WARMUP] [-p "SPEEDS"] [-b BUILD] [-W WINDOWS_BUILD] [-o RAW]
#
# Defaults: 5 rounds, 10 s windows, 3 s warm-up, speed 10, build/ and build-windows/ (which
# needs glimmerkins.scr: see bench/README.md). RAW keeps one line per measurement.
# A measurement, not a test: it exits 0 whatever the figures.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
rounds=5 seconds=10 warmup=3 tick_seconds=3 speeds=10 build="$root/build" windows_build="$root/build-windows" raw=""
while getopts r:s:w:p:b:W:o: option; do
  case "$option" in
    r) rounds="$OPTARG" ;;
    s) seconds="$OPTARG" ;;
    w) warmup="$OPTARG" ;;
    p) speeds="$OPTARG" ;;
    b) build="$(realpath "$OPTARG")" ;;
    W) windows_build="$(realpath -m "$OPTARG")" ;;
    o) raw="$(realpath -m "$OPTARG")" ;;
    *) sed -n '23,27p' "$0" >&2; exit 2 ;;
  esac
done
exe="$build/glimmerkins"
counter="$build/bench/call_counter"
least_client="$build/bench/x11_least_client"
scr="$windows_build/glimmerkins.scr"
hacks_dir=/usr/libexec/xscreensaver
[[ -x "$exe" ]] || { echo "x11_cpu: no $exe (build the glimmerkins target)" >&2; exit 2; }

work="$(mktemp -d)"
started=()
xvfb=""
cleanup() {
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
  if [[ -n "${WINEPREFIX:-}" ]]; then timeout 20 wineserver -k >/dev/null 2>&1 || true; fi
  if [[ -n "$xvfb" ]]; then kill "$xvfb" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

Xvfb -displayfd 5 -screen 0 1920x1080x24 -nolisten tcp 5>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
# The number is written once the server listens; a first client right then was once refused.
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
export GLIMMERKINS_HOME="$work/home"
mkdir -p "$GLIMMERKINS_HOME"
unset GLIMMERKINS_DISPLAY GLIMMERKINS_SCRIPT

wine_ready=0
if [[ -f "$scr" ]] && command -v wine >/dev/null; then
  # The prefix the Windows checks use, made once.
  export WINEPREFIX="$windows_build/wineprefix" WINEARCH=win64 WINEDEBUG=-all
  export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d;winedbg.exe=d"
  [[ -f "$WINEPREFIX/system.reg" ]] || timeout 300 wineboot -i >/dev/null 2>&1
  timeout 20 wineserver -p 600 >/dev/null 2>&1 || true
  wine_ready=1
else
  echo "x11_cpu: no $scr: the Wine column is left out" >&2
fi
hacks=()
for hack in shadebobs distort; do [[ -x "$hacks_dir/$hack" ]] && hacks+=("$hack"); done
declare -A hack_args=([shadebobs]="-root -delay 10000" [distort]="-root -delay 10000 -number 1 -effect bounce")

# Nanoseconds on the CPU of the given processes, all their threads.
cpu_ns() {
  local total=0 pid task ns
  for pid in "$@"; do
    for task in /proc/"$pid"/task/*/schedstat; do
      { read -r ns _ <"$task"; } 2>/dev/null || continue
      total=$((total + ns))
    done
  done
  echo "$total"
}

# Every process of our Wine prefix: they all carry its WINEPREFIX.
wine_pids() {
  local environ
  for environ in /proc/[0-9]*/environ; do
    if { tr '\0' '\n' <"$environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX"; then
      environ="${environ#/proc/}"
      echo "${environ%/environ}"
    fi
  done
}

# False, and says so, when no saver window shows within 20 s: that measurement is left out.
wait_for_saver_window() {
  for _ in $(seq 200); do
    xdotool search --name '^Screen Saver$' >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "x11_cpu: $1: no saver window after 20 s, left out of this round" >&2
  tail -n 3 "$work/saver.err" >&2 2>/dev/null || true
  return 1
}

# A saver window left over from the last measurement (a Windows build still closing) would take
# the next start's place: a second full-screen start hands over to the saver that runs. True
# once no saver window shows; false after 10 s.
no_saver_window() {
  for _ in $(seq 100); do
    xdotool search --name '^Screen Saver$' >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}

ends() {  # ends a process we started, asking first
  local pid="$1"
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

write_settings() {  # FILE SPEED MODE
  printf '[Glimmerkins ScreenSaver]\r\nRedraw Speed=%d\r\nSelected Bitmap=1\r\nSelected Mode=%d\r\n' "$2" "$3" >"$1"
}

# Measures the running process $1 (and the extra processes listed by the command $2, if any)
# plus the X server over one window; prints "CPU% SAVER% SERVER% TICKS_PER_S LOAD".
measure() {
  local pid="$1" list="$2" tick_function="$3" pids load before_saver before_server after_saver after_server
  sleep "$warmup"
  pids="$pid"
  [[ -n "$list" ]] && pids="$($list | tr '\n' ' ')"
  load="$(cut -d' ' -f1 /proc/loadavg)"
  local ticks="-"
  before_saver="$(cpu_ns $pids)"
  before_server="$(cpu_ns "$xvfb")"
  sleep "$seconds"
  after_saver="$(cpu_ns $pids)"
  after_server="$(cpu_ns "$xvfb")"
  # Ticks are counted after the CPU window, not during it: each count is a breakpoint taken in
  # the saver, tens of microseconds on a virtual machine, which would be billed to the saver.
  if [[ -n "$tick_function" && -x "$counter" ]]; then
    "$counter" "$pid" "$exe" "$tick_function" "$tick_seconds" >"$work/ticks" 2>"$work/ticks.err" &&
      ticks="$(awk '{ printf "%.1f", $1 / $2 }' "$work/ticks")" || true
  fi
  awk -v s=$((after_saver - before_saver)) -v x=$((after_server - before_server)) -v t="$seconds" \
    -v ticks="$ticks" -v load="$load" \
    'BEGIN { printf "%.3f %.3f %.3f %s %s\n", (s + x) / t / 1e7, s / t / 1e7, x / t / 1e7, ticks, load }'
}

# The least client's arguments for MODE at SPEED: the mode's timer interval (base - step x speed,
# as the saver sets it, at least the 10 ms the platform allows), frames at most once a 60 Hz
# refresh as the presenter paces them, and the size of the picture a frame moves.
least_args() {
  local bases=(0 2200 220 11) steps=(0 200 20 1) widths=(0 160 640 160) heights=(0 120 360 120)
  local interval=$((bases[$1] - steps[$1] * $2))
  ((interval >= 10)) || interval=10
  echo "$interval $(((50 + 3 * interval - 1) / (3 * interval))) ${widths[$1]} ${heights[$1]}"
}

names=("" "Random Blit" "Bitmap Trails" "Bitmap Bounce")
tick_functions=("" RandomBlitTick BitmapTrailsTick BitmapBounceTick)
results="$work/results"  # one line per measurement: KIND MODE SPEED CPU% SAVER% SERVER% TICKS LOAD
: >"$results"
for round in $(seq "$rounds"); do
  for mode in 1 2 3; do
    for speed in $speeds; do
      write_settings "$GLIMMERKINS_HOME/vezodov.ini" "$speed" "$mode"
      "$exe" /s 2>>"$work/saver.err" &
      pid=$!
      started+=("$pid")
      if wait_for_saver_window "ours, ${names[mode]}"; then
        echo "ours $mode $speed $(measure "$pid" "" "${tick_functions[mode]}")" >>"$results"
      fi
      xdotool key Escape
      ends "$pid"
      no_saver_window || echo "x11_cpu: ours, ${names[mode]}: the saver window stayed 10 s after Escape" >&2
      if [[ -x "$least_client" ]]; then
        # shellcheck disable=SC2046 # the arguments are words
        "$least_client" $(least_args "$mode" "$speed") &
        pid=$!
        started+=("$pid")
        echo "least $mode $speed $(measure "$pid" "" "")" >>"$results"
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
      fi
      if ((wine_ready)); then
        write_settings "$WINEPREFIX/drive_c/windows/vezodov.ini" "$speed" "$mode"
        wine "$scr" /s >/dev/null 2>&1 &
        pid=$!
        started+=("$pid")
        if wait_for_saver_window "Wine, ${names[mode]}"; then
          echo "wine $mode $speed $(measure "$pid" wine_pids "")" >>"$results"
          xdotool key Escape
          ends "$pid"
          if ! no_saver_window; then
            echo "x11_cpu: Wine, ${names[mode]}: the saver window stayed 10 s after Escape; ending the prefix" >&2
            timeout 20 wineserver -k >/dev/null 2>&1 || true
            timeout 20 wineserver -p 600 >/dev/null 2>&1 || true
          fi
        else
          # A saver that shows late must not run into the next measurement: end the prefix's
          # programs and start its server afresh.
          timeout 20 wineserver -k >/dev/null 2>&1 || true
          ends "$pid"
          timeout 20 wineserver -p 600 >/dev/null 2>&1 || true
        fi
      fi
    done
  done
  for hack in "${hacks[@]}"; do
    # shellcheck disable=SC2086 # the arguments are words
    "$hacks_dir/$hack" ${hack_args[$hack]} >/dev/null 2>&1 &
    pid=$!
    started+=("$pid")
    echo "$hack 0 0 $(measure "$pid" "" "")" >>"$results"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  echo "round $round of $rounds done (load $(cut -d' ' -f1 /proc/loadavg))" >&2
done
[[ -n "$raw" ]] && cp "$results" "$raw"

# The median of field F over the lines of KIND MODE SPEED.
median() {
  awk -v k="$1" -v m="$2" -v s="$3" -v f="$4" '$1 == k && $2 == m && $3 == s && $f != "-" { print $f }' \
    "$results" | sort -g | awk '{ v[++n] = $1 }
      END {
        if (n == 0) { print "-"; exit }
        printf "%.3f", n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
      }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "-" || b == "-" || b == 0) print "-"; else printf "%.2f", a / b }'; }

echo
echo "Saver plus X server CPU, % of one core, medians of $rounds rounds, ${seconds} s windows, 1920x1080 Xvfb"
printf '%-14s %5s %7s %7s %7s %7s %9s' mode speed ours saver "X srv" Wine ours/Wine
for hack in "${hacks[@]}"; do printf ' %12s' "ours/$hack"; done
printf ' %8s %10s\n' ticks/s "load max"
for mode in 1 2 3; do
  for speed in $speeds; do
    ours="$(median ours "$mode" "$speed" 4)"
    wine_cpu="$(median wine "$mode" "$speed" 4)"
    printf '%-14s %5s %7s %7s %7s %7s %9s' "${names[mode]}" "$speed" "$ours" "$(median ours "$mode" "$speed" 5)" \
      "$(median ours "$mode" "$speed" 6)" "$wine_cpu" "$(ratio "$ours" "$wine_cpu")"
    for hack in "${hacks[@]}"; do printf ' %12s' "$(ratio "$ours" "$(median "$hack" 0 0 4)")"; done
    printf ' %8s %10s\n' "$(median ours "$mode" "$speed" 7)" \
      "$(awk -v m="$mode" -v s="$speed" '($1 == "ours" || $1 == "wine") && $2 == m && $3 == s && $8 > x { x = $8 }
        END { print x + 0 }' "$results")"
  done
done
for hack in "${hacks[@]}"; do
  printf '%-14s %5s %7s %7s %7s   (%s)\n' "$hack" - "$(median "$hack" 0 0 4)" "$(median "$hack" 0 0 5)" \
    "$(median "$hack" 0 0 6)" "${hack_args[$hack]}"
done
if [[ -x "$least_client" ]]; then
  echo
  echo "The least client (the mode's wake-ups and frames, nothing drawn in memory), same rounds:"
  echo "the floor under each figure above"
  printf '%-14s %5s %7s %7s %7s %10s %10s' mode speed least client "X srv" ours/least least/Wine
  for hack in "${hacks[@]}"; do printf ' %12s' "least/$hack"; done
  echo
  for mode in 1 2 3; do
    for speed in $speeds; do
      least="$(median least "$mode" "$speed" 4)"
      printf '%-14s %5s %7s %7s %7s %10s %10s' "${names[mode]}" "$speed" "$least" \
        "$(median least "$mode" "$speed" 5)" "$(median least "$mode" "$speed" 6)" \
        "$(ratio "$(median ours "$mode" "$speed" 4)" "$least")" "$(ratio "$least" "$(median wine "$mode" "$speed" 4)")"
      for hack in "${hacks[@]}"; do printf ' %12s' "$(ratio "$least" "$(median "$hack" 0 0 4)")"; done
      echo
    done
  done
fi
exit 0
