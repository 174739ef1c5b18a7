#!/usr/bin/env bash
# The .deb on a fresh Debian 12: a minimal bookworm made with debootstrap, the package
# installed there with `apt-get install ./glimmerkins_*.deb` so that every dependency comes
# from Debian alone, the installed files checked, the programs run; then xscreensaver's
# settings program on Xvfb inside it, with Glimmerkins selected, its preview and its
# settings panel saved as screenshots.
#
# Needs root (debootstrap, chroot, mounts) and a Debian mirror, so it is not part of ctest.
#
#   sudo tests/packaging/fresh_debian.sh build/glimmerkins_1.0.0_amd64.deb [OUT]
#
# OUT (default ./fresh-debian) receives the screenshots and the logs. MIRROR picks the
# mirror (default http://deb.debian.org/debian); CACHE a folder kept between runs for the
# downloaded packages (default /var/cache/glimmerkins-fresh-debian). KEEP=1 leaves the
# system in place. Exit status 0 when every check passed.
set -euo pipefail

package="$(realpath "${1:?usage: fresh_debian.sh PACKAGE.deb [OUT]}")"
out="$(mkdir -p "${2:-fresh-debian}" && realpath "${2:-fresh-debian}")"
mirror="${MIRROR:-http://deb.debian.org/debian}"
cache="${CACHE:-/var/cache/glimmerkins-fresh-debian}"
[[ $EUID -eq 0 ]] || { echo "fresh_debian.sh needs root" >&2; exit 2; }
for tool in debootstrap chroot; do
  command -v "$tool" >/dev/null || { echo "missing $tool (apt-get install debootstrap)" >&2; exit 2; }
done

root="$(mktemp -d /var/tmp/fresh-debian.XXXXXX)"
chmod 755 "$root" # its users reach / too
mounted=()
cleanup() {
  set +e
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" 2>/dev/null || true; done
  if [[ "${KEEP:-0}" == 1 ]]; then
    echo "kept: $root"
  else
    rm -rf --one-file-system "$root"
  fi
}
trap cleanup EXIT

failures=0
fail() { echo "FAIL: $*" | tee -a "$out/result.txt"; failures=$((failures + 1)); }
step() { echo "== $*" | tee -a "$out/result.txt"; }
inside() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }
as_user() { inside /usr/sbin/runuser -u saver -- /usr/bin/env HOME=/home/saver DISPLAY=:7 "$@"; }
: >"$out/result.txt"

# ---- A fresh bookworm ------------------------------------------------------------------------
step "debootstrap bookworm (minbase) from $mirror"
mkdir -p "$cache"
start=$SECONDS
debootstrap --variant=minbase --cache-dir="$cache" bookworm "$root" "$mirror" >"$out/debootstrap.log" 2>&1 ||
  { tail -n 20 "$out/debootstrap.log"; exit 1; }
echo "   $((SECONDS - start)) s" | tee -a "$out/result.txt"
for fs in proc sys dev dev/pts; do
  mount --bind "/$fs" "$root/$fs"
  mounted+=("$root/$fs")
done
cp /etc/resolv.conf "$root/etc/resolv.conf"
mkdir -p "$root/var/cache/apt/archives"
mount --bind "$cache" "$root/var/cache/apt/archives"
mounted+=("$root/var/cache/apt/archives")
before="$(inside dpkg-query -W -f '${Package}\n' | sort)"

# ---- The package, with what it depends on, from Debian alone ---------------------------------
step "apt-get install ./$(basename "$package")"
cp "$package" "$root/tmp/"
inside apt-get update >"$out/apt-update.log" 2>&1
start=$SECONDS
if ! inside apt-get install -y --no-install-recommends "/tmp/$(basename "$package")" >"$out/apt-install.log" 2>&1; then
  tail -n 30 "$out/apt-install.log"
  fail "apt-get could not install the package"
  exit 1
fi
echo "   $((SECONDS - start)) s" | tee -a "$out/result.txt"
comm -13 <(echo "$before") <(inside dpkg-query -W -f '${Package}\n' | sort) >"$out/installed-packages.txt"
echo "   $(wc -l <"$out/installed-packages.txt") packages newly installed (installed-packages.txt)" |
  tee -a "$out/result.txt"

step "installed files"
inside dpkg -L glimmerkins >"$out/files.txt"
for path in /usr/bin/glimmerkins /usr/bin/make_addon /usr/libexec/xscreensaver/glimmerkins; do
  [[ -x "$root$path" ]] || fail "$path is not an executable"
done
for path in /usr/share/man/man6/glimmerkins.6.gz /usr/share/man/man1/make_addon.1.gz \
  /usr/share/xscreensaver/config/glimmerkins.xml; do
  [[ -s "$root$path" ]] || fail "$path is missing"
done
[[ "$(readlink -f "$root/usr/libexec/xscreensaver/glimmerkins")" == "$root/usr/bin/glimmerkins" ]] ||
  fail "the hack in libexec/xscreensaver is not the program"
if inside ldd /usr/bin/glimmerkins /usr/bin/make_addon | grep 'not found'; then
  fail "a library the programs need was not installed"
fi

step "the programs run"
version="$(inside dpkg-query -W -f '${Version}' glimmerkins)"
[[ "$(inside glimmerkins --version)" == "glimmerkins $version" ]] || fail "glimmerkins --version"
inside make_addon --help >/dev/null || fail "make_addon --help"
printf 'wait 3000\nshot /tmp/headless.png\nkey 27\n' >"$root/tmp/script.txt"
inside /usr/bin/env GLIMMERKINS_DISPLAY=headless:640x480 GLIMMERKINS_SCRIPT=/tmp/script.txt \
  GLIMMERKINS_HOME=/tmp/home glimmerkins /s || fail "a headless run of the installed program"
cp "$root/tmp/headless.png" "$out/headless.png" 2>/dev/null || fail "the headless run left no picture"

# ---- xscreensaver's settings program, on Xvfb inside ------------------------------------------
step "apt-get install xscreensaver xvfb xdotool imagemagick"
start=$SECONDS
inside apt-get install -y --no-install-recommends xscreensaver xvfb xauth xdotool imagemagick \
  >"$out/apt-install-xscreensaver.log" 2>&1 || { tail -n 30 "$out/apt-install-xscreensaver.log"; exit 1; }
echo "   $((SECONDS - start)) s" | tee -a "$out/result.txt"
inside useradd -m saver
# xscreensaver's list is the user's: one programs: line, as the README says.
cat >"$root/home/saver/.xscreensaver" <<'EOF'
mode:		one
selected:	0
programs:	\
  "Glimmerkins"  glimmerkins -root  \n\

EOF
inside chown saver: /home/saver/.xscreensaver

step "xscreensaver-settings with Glimmerkins"
# Every process of the fresh system, by its id: their root is the system's folder.
processes_inside() {
  local pid found=1
  for pid in $(pgrep "$@" || true); do
    if [[ "$(readlink "/proc/$pid/root" 2>/dev/null)" == "$root" ]]; then
      echo "$pid"
      found=0
    fi
  done
  return $found
}
stop_inside() {
  local pids
  pids="$(processes_inside -f . || true)"
  [[ -z "$pids" ]] || kill $pids 2>/dev/null || true
  sleep 1
}
trap 'stop_inside; cleanup' EXIT
# waiting SECONDS COMMAND...: until COMMAND succeeds, at most SECONDS.
waiting() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@" >/dev/null 2>&1; do
    ((SECONDS < deadline)) || return 1
    sleep 0.2
  done
}
shot() { as_user import -silent -window root "/tmp/$1" && cp "$root/tmp/$1" "$out/$1"; }
# click X Y: a press and release of the first button at X, Y on the screen.
click() { as_user xdotool mousemove "$1" "$2" click 1; }
# Without a window manager on Xvfb, GTK's windows open where they ask: the main window at the
# top left, the settings panel off the right edge (moved into view below); the places clicked
# are those of xscreensaver 6.06's layout on a 1280x1024 screen.
inside /usr/bin/Xvfb :7 -screen 0 1280x1024x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
waiting 10 as_user xdotool getmouselocation || fail "Xvfb did not start"
as_user xscreensaver -no-splash >"$out/xscreensaver.log" 2>&1 &
as_user xscreensaver-settings >"$out/xscreensaver-settings.log" 2>&1 &
main_shown() { [[ -n "$(as_user xdotool search --onlyvisible --name '^XScreenSaver: Glimmerkins')" ]]; }
if waiting 30 main_shown; then
  # The list's one entry is selected and its preview runs glimmerkins -root in xscreensaver's
  # preview window.
  waiting 15 processes_inside -x glimmerkins || fail "the preview did not start glimmerkins"
  sleep 3
  shot settings.png
  click 997 630 # Settings...
  panel_shown() { [[ "$(as_user xdotool search --onlyvisible --name '^XScreenSaver: Glimmerkins' | wc -l)" -ge 2 ]]; }
  if waiting 10 panel_shown; then
    panel="$(as_user xdotool search --onlyvisible --name '^XScreenSaver: Glimmerkins' | tail -n1)"
    as_user xdotool windowmove "$panel" 600 300
    sleep 1.5
    shot panel.png
    click 773 360 # the mode's menu
    sleep 1
    shot panel-modes.png
    click 725 450 # Bitmap Bounce - Mode 3
    sleep 1
    shot panel-mode3.png
    click 1152 757 # Save
    saved() { grep -q 'glimmerkins -root -mode 3' "$root/home/saver/.xscreensaver"; }
    waiting 10 saved || fail "saving the panel did not give glimmerkins -mode 3 in ~/.xscreensaver"
    waiting 10 processes_inside -f 'glimmerkins -root -mode 3' ||
      fail "the preview did not restart with -mode 3"
    sleep 2
    shot settings-mode3.png
  else
    fail "the settings panel did not open"
  fi
else
  fail "xscreensaver-settings showed no window ($(tail -n 5 "$out/xscreensaver-settings.log"))"
fi
grep -n 'glimmerkins' "$root/home/saver/.xscreensaver" | tee -a "$out/result.txt"

step "result"
if ((failures == 0)); then
  echo "fresh Debian 12: all checks passed" | tee -a "$out/result.txt"
fi
exit $((failures > 0))
