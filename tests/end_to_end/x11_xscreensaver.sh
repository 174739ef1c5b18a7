#!/usr/bin/env bash
# xscreensaver from Debian runs the saver end to end: its daemon, on a private Xvfb, as an
# unprivileged user with a HOME of its own and the README's programs: line. Activated, the
# screen shows the saver's first picture exactly as the headless screen draws it; deactivated,
# no glimmerkins process is left. Skipped (77) where xscreensaver is not installed.
source "$(dirname "$0")/x11_common.bash"
README="$(dirname "$0")/../../README.md"

for tool in xscreensaver xscreensaver-command; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (tools/install-dependencies installs xscreensaver)"
    exit 77
  fi
done
SHOTS="$BUILD_DIR/x11_xscreensaver"
mkdir -p "$SHOTS"
# The daemon's own account of what it ran goes with any failure.
fail() {
  echo "FAIL: $*" >&2
  [ ! -s "$WORK/daemon.log" ] || sed 's/^/  xscreensaver: /' "$WORK/daemon.log" >&2
  exit 1
}

# The daemon refuses to run as root: as root, it runs as nobody; otherwise as ourselves.
RUN_AS=()
if [ "$(id -u)" -eq 0 ]; then
  RUN_AS=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  USER_NAME=nobody
else
  USER_NAME="$(id -un)"
fi
chmod 711 "$WORK"
XSS_HOME="$WORK/xscreensaver-home"
mkdir -p "$XSS_HOME/.config/glimmerkins" "$WORK/bin"
ln -s "$(realpath "$GLIMMERKINS")" "$WORK/bin/glimmerkins"

# Speed 1: the first picture (the banner alone) stays 2 s before the first tick.
printf '[Glimmerkins ScreenSaver]\r\nRedraw Speed=1\r\nSelected Bitmap=1\r\nSelected Mode=1\r\n' \
  >"$XSS_HOME/.config/glimmerkins/vezodov.ini"
programs_line="$(grep -m1 '^ *"Glimmerkins" *glimmerkins' "$README")" ||
  fail "README.md has no programs: line for Glimmerkins"
cat >"$XSS_HOME/.xscreensaver" <<SETTINGS
mode:		one
selected:	0
timeout:	1:00:00
lock:		False
fade:		False
unfade:		False
splash:		False
dpmsEnabled:	False
programs:	\\
$programs_line
SETTINGS
[ "$(id -u)" -ne 0 ] || chown -R nobody:nogroup "$XSS_HOME"

start_xvfb 800x600x24
HEADLESS_SWITCHES="/p 1234" GLIMMERKINS_HOME="$XSS_HOME/.config/glimmerkins" headless_shot 800 600 \
  "host 1234 800 600" "wait 100"
cp "$WORK/headless.png" "$SHOTS/expected.png"

as_user() {
  "${RUN_AS[@]}" env -i DISPLAY="$DISPLAY" HOME="$XSS_HOME" PATH="$WORK/bin:/usr/bin:/bin" "$@"
}
daemon_up() { as_user xscreensaver-command -time >/dev/null 2>&1; }
# Now and then (seen about once in ten starts, more under load) the daemon stops for good
# right after "running in process", before it looks at the X input devices. So each start
# gets a bound, and a start that stalls is ended and replaced by a fresh one.
start_daemon() {
  local attempt
  for attempt in 1 2 3; do
    # A simple command, not the function: its process is the daemon itself, to be ended.
    "${RUN_AS[@]}" env -i DISPLAY="$DISPLAY" HOME="$XSS_HOME" PATH="$WORK/bin:/usr/bin:/bin" \
      xscreensaver -no-splash -verbose >"$WORK/daemon.log" 2>&1 &
    DAEMON_PID=$!
    PIDS+=("$DAEMON_PID")
    local deadline=$((SECONDS + 15 * ${GLIMMERKINS_TEST_TIME_SCALE:-1}))
    until daemon_up; do
      if ((SECONDS >= deadline)); then
        echo "the xscreensaver daemon did not come up (start $attempt); starting it again" >&2
        kill -KILL "$DAEMON_PID" 2>/dev/null || true
        wait "$DAEMON_PID" 2>/dev/null || true
        continue 2
      fi
      sleep 0.05
    done
    return 0
  done
  fail "the xscreensaver daemon did not come up in three starts"
}
start_daemon

# The glimmerkins processes under our daemon (the same user may run others elsewhere).
savers() {
  local parents=("$DAEMON_PID") children pid
  while [ ${#parents[@]} -gt 0 ]; do
    children=()
    for pid in "${parents[@]}"; do
      children+=($(pgrep -P "$pid" || true))
    done
    for pid in "${children[@]}"; do
      [ "$(cat "/proc/$pid/comm" 2>/dev/null)" != glimmerkins ] || echo "$pid"
    done
    parents=("${children[@]}")
  done
}
saver_runs() { [ -n "$(savers)" ]; }
no_saver_left() { [ -z "$(savers)" ]; }
shows_saver() {
  screenshot "$SHOTS/active.png"
  same_pixels "$SHOTS/active.png" "$SHOTS/expected.png"
}
as_user xscreensaver-command -activate >/dev/null
wait_until 20 "xscreensaver to run glimmerkins" saver_runs
wait_until 10 "the saver's first picture on the screen" shows_saver

as_user xscreensaver-command -deactivate >/dev/null
wait_until 10 "no glimmerkins process to be left" no_saver_left
screenshot "$SHOTS/deactivated.png"
[[ "$(region_max "$SHOTS/deactivated.png" 200x100+300+250)" == "0" ]] ||
  fail "the banner is still on the screen after deactivation"

as_user xscreensaver-command -exit >/dev/null 2>&1 || true
wait_until 10 "the daemon to end" bash -c "! kill -0 $DAEMON_PID 2>/dev/null"
cp "$WORK/daemon.log" "$SHOTS/daemon.log"
echo "x11 xscreensaver: ok (as $USER_NAME; screenshots in $SHOTS)"
