# Shared pieces of the X11 end-to-end checks (sourced, not run): a private Xvfb server, a
# temporary settings folder, bounded waits and pixel checks on screenshots.
#
# The sourcing script is called with the executable and the build folder.

set -euo pipefail

GLIMMERKINS="$1"
BUILD_DIR="$2"
HOST_WINDOW="$BUILD_DIR/tests/x11_host_window"
WORK="$(mktemp -d)"
export GLIMMERKINS_HOME="$WORK/home"
mkdir -p "$GLIMMERKINS_HOME"
unset GLIMMERKINS_DISPLAY GLIMMERKINS_SCRIPT GLIMMERKINS_PLATFORM
PIDS=()

for tool in Xvfb xdotool xwininfo import convert compare; do
  if ! command -v "$tool" >/dev/null; then
    echo "missing $tool: run tools/install-dependencies" >&2
    exit 1
  fi
done

cleanup() {
  local pid
  # Newest first: the savers before the server they draw on.
  for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do
    kill "${PIDS[i]}" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# start_xvfb [WxHxD [OPTION...]]: starts a private X server with a screen of WxHxD (default
# 1024x768x24) and the given options on a display number it picks itself, and points DISPLAY
# at it.
start_xvfb() {
  local screen="${1:-1024x768x24}"
  shift || true
  local number="$WORK/display-number"
  : >"$number"
  Xvfb -displayfd 5 -screen 0 "$screen" -nolisten tcp "$@" 5>"$number" 2>"$WORK/xvfb.log" &
  XVFB_PID=$!
  PIDS+=("$XVFB_PID")
  wait_until 10 "Xvfb to start" test -s "$number"
  export DISPLAY=":$(head -n1 "$number")"
}

# wait_until SECONDS WHAT COMMAND...: runs COMMAND until it succeeds, failing after SECONDS.
wait_until() {
  # GLIMMERKINS_TEST_TIME_SCALE stretches every bound for slow builds (the sanitizer run).
  local seconds=$(($1 * ${GLIMMERKINS_TEST_TIME_SCALE:-1})) what="$2"
  shift 2
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    if ((SECONDS >= deadline)); then
      fail "timed out after ${seconds}s waiting for $what"
    fi
    sleep 0.05
  done
}

# Starts the saver with the given switches; SAVER_PID names the run, whose status goes to
# $WORK/status-<SAVER_PID> when it ends.
start_saver() { start_program "$GLIMMERKINS" "$@"; }

# The same for any command that runs the saver.
start_program() {
  (
    set +e
    "$@" 2>>"$WORK/saver.err" &
    echo $! >"$WORK/pid-$BASHPID"
    wait $!
    echo $? >"$WORK/status-$BASHPID"
  ) &
  SAVER_PID=$!
  PIDS+=("$SAVER_PID")
  wait_until 5 "the saver to start" test -s "$WORK/pid-$SAVER_PID"
  PIDS+=("$(cat "$WORK/pid-$SAVER_PID")")
}

# write_settings SPEED BITMAP MODE: the saver's settings file with those three values.
write_settings() {
  printf '[Glimmerkins ScreenSaver]\r\nRedraw Speed=%s\r\nSelected Bitmap=%s\r\nSelected Mode=%s\r\n' \
    "$1" "$2" "$3" >"$GLIMMERKINS_HOME/vezodov.ini"
}

# set_password: the Windows 95 family with a password in force, Open:Sesame!, set beforehand
# through the headless display's typing.
set_password() {
  export GLIMMERKINS_PLATFORM=95
  printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"ScreenSaveUsePassword"=dword:00000001\r\n' \
    >"$GLIMMERKINS_HOME/registry.reg"
  printf 'type Open:Sesame!\nkey 9\ntype Open:Sesame!\nkey 13\npress 1\n' >"$WORK/set-password.txt"
  GLIMMERKINS_DISPLAY=headless GLIMMERKINS_SCRIPT="$WORK/set-password.txt" "$GLIMMERKINS" /a ||
    fail "the password could not be set"
}

# open_host W H: a window of another program (x11_host_window); its number in HOST, its
# commands through fd 4.
HOSTS=0
open_host() {
  HOSTS=$((HOSTS + 1))
  local fifo="$WORK/host-$HOSTS"
  mkfifo "$fifo"
  "$HOST_WINDOW" "$1" "$2" <"$fifo" >"$fifo.out" &
  PIDS+=($!)
  exec 4>"$fifo"
  wait_until 5 "the host window" test -s "$fifo.out"
  HOST="$(head -n1 "$fifo.out")"
}

# The saver program's own process id (for /proc) behind a SAVER_PID.
program_pid() { cat "$WORK/pid-$1"; }

ended() { test -s "$WORK/status-$1"; }

# expect_end PID SECONDS STATUS: the saver ends within SECONDS with STATUS.
expect_end() {
  local pid="$1" seconds="$2" status="$3"
  wait_until "$seconds" "the saver (pid $pid) to end" ended "$pid"
  local got
  got="$(cat "$WORK/status-$pid")"
  [[ "$got" == "$status" ]] || fail "the saver ended with $got, expected $status ($(cat "$WORK/saver.err"))"
}

# The saver keeps running for SECONDS: a negative check needs some time in which the wrong
# thing could happen.
expect_running_for() {
  local pid="$1" seconds="$2"
  # Whole seconds of the real clock: bash's SECONDS may tick over at once, which would cut
  # the check short (and a key sent too soon after a refused password ask is rightly ignored).
  local deadline=$(($(date +%s%N) + seconds * 1000000000))
  while (($(date +%s%N) < deadline)); do
    ended "$pid" && fail "the saver ended with $(cat "$WORK/status-$pid") while it should run on"
    sleep 0.05
  done
}

# The full-screen saver's X window, once the server shows it.
saver_window() { xdotool search --name '^Screen Saver$' 2>/dev/null | head -n1; }
saver_shown() { [[ -n "$(saver_window)" ]] && xwininfo -id "$(saver_window)" | grep -q 'Map State: IsViewable'; }

# screenshot FILE [WINDOW]: the root window (or WINDOW) as a PNG.
screenshot() { import -silent -window "${2:-root}" "$1"; }

# region_max FILE WxH+X+Y: the brightest channel value in a region (0 = all black).
region_max() { convert "$1" -crop "$2" +repage -format '%[max]' info:; }

# same_pixels A B: the two pictures (of one size) differ in no pixel.
same_pixels() { [[ "$(compare -metric AE "$1" "$2" null: 2>&1)" == "0" ]]; }

# crop FILE WxH+X+Y OUT
crop() { convert "$1" -crop "$2" +repage "$3"; }

# headless_shot W H SCRIPT-LINES... : what the saver shows on a headless screen of W x H after
# the given script lines, as $WORK/headless.png. Switches come from HEADLESS_SWITCHES.
headless_shot() {
  local width="$1" height="$2"
  shift 2
  printf '%s\n' "$@" "shot $WORK/headless.png" "key 27" >"$WORK/script.txt"
  GLIMMERKINS_DISPLAY="headless:${width}x${height}" GLIMMERKINS_SCRIPT="$WORK/script.txt" \
    "$GLIMMERKINS" ${HEADLESS_SWITCHES:-/s} >/dev/null 2>"$WORK/headless.err" || true
  test -s "$WORK/headless.png" || fail "no headless picture: $(cat "$WORK/headless.err")"
}
