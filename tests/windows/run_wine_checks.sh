#!/usr/bin/env bash
# Builds glimmerkins.scr and the tests that need nothing but the platform with mingw-w64, and
# checks them under Wine on a virtual X screen against the Linux stand-in:
#   - every portable test, each in its own process;
#   - refused starts end with -1;
#   - the full-screen saver draws the same pixels as the headless stand-in, and a pointer
#     movement ends it;
#   - clicks in the configuration dialog write the same settings file as the stand-in;
#   - an add-on picture library is listed in the dialog and shown by the saver.
# All of it runs on the 64-bit build in a 64-bit Wine prefix, then on the 32-bit build in a
# 32-bit prefix, which also runs the Windows 95 family's cases (windows95_family_checks.sh).
# Usage: run_wine_checks.sh LINUX_BUILD_DIR [WINDOWS_BUILD_DIR [WINDOWS32_BUILD_DIR]]
# LINUX_BUILD_DIR holds the built Linux glimmerkins, which draws the reference pictures.
# GLIMMERKINS_REQUIRE_WINE32=1 turns a missing 32-bit Wine from a skip into a failure.
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
linux_build="$(cd "${1:?usage: run_wine_checks.sh LINUX_BUILD_DIR [WINDOWS_BUILD_DIR [WINDOWS32_BUILD_DIR]]}" && pwd)"
# Absolute: Wine refuses a relative prefix.
windows_build="$(realpath -m "${2:-$linux_build-windows}")"
windows32_build="$(realpath -m "${3:-$windows_build-i686}")"
linux_saver="$linux_build/glimmerkins"
screen_width=800
screen_height=600

# The 32-bit pass is this script run again with GLIMMERKINS_WINE_BITS=32.
bits="${GLIMMERKINS_WINE_BITS:-64}"
if [ "$bits" = 32 ]; then
  triple=i686-w64-mingw32
  wine_arch=win32
  link_machine=x86
else
  triple=x86_64-w64-mingw32
  wine_arch=win64
  link_machine=x64
fi

for tool in x86_64-w64-mingw32-g++ wine Xvfb xdotool import compare llvm-rc lld-link; do
  if ! command -v "$tool" >/dev/null; then
    # llvm-rc and lld-link may carry a version suffix.
    if ! command -v "$tool-14" >/dev/null; then
      echo "run_wine_checks: $tool is missing; Windows checks skipped"
      exit 0
    fi
  fi
done
if [ ! -x "$linux_saver" ]; then
  echo "run_wine_checks: no Linux glimmerkins in $linux_build" >&2
  exit 2
fi

failures=0
fail() {
  echo "FAIL: [$bits-bit] $*" >&2
  failures=$((failures + 1))
}
pass() {
  echo "ok: [$bits-bit] $* (${SECONDS} s)"
}

echo "== $bits-bit Windows build in $windows_build"
cmake -S "$root" -B "$windows_build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-${triple%%-*}.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo ${GLIMMERKINS_WINDOWS_CMAKE_OPTIONS:-} >/dev/null
cmake --build "$windows_build"
scr="$windows_build/glimmerkins.scr"

work="$(mktemp -d)"
xvfb_pid=""
export WINEPREFIX="$windows_build/wineprefix"
export WINEARCH="$wine_arch"
export WINEDEBUG=-all
# No desktop integration, no .NET or HTML engine prompts, and no debugger: a fault ends the
# program the way it would without one.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d;winedbg.exe=d"
cleanup() {
  timeout 20 wineserver -k >/dev/null 2>&1 || true
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# A virtual screen of its own, on the first free display number.
display_number=90
while [ -e "/tmp/.X11-unix/X$display_number" ] || [ -e "/tmp/.X$display_number-lock" ]; do
  display_number=$((display_number + 1))
done
Xvfb ":$display_number" -screen 0 "${screen_width}x${screen_height}x24" -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=":$display_number"
for _ in $(seq 50); do
  xdpyinfo >/dev/null 2>&1 && break
  sleep 0.1
done

windows_dir="$WINEPREFIX/drive_c/windows"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "== Creating the Wine prefix (once)"
  timeout 300 wineboot -i >/dev/null 2>&1
fi
timeout 60 wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
timeout 60 wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Auto /t REG_SZ /d 0 /f \
  >/dev/null 2>&1
# Wine's own reported version: a run that stopped in the Windows 95 family's cases may have
# left that one set.
timeout 60 wine reg delete 'HKCU\Software\Wine' /v Version /f >/dev/null 2>&1 || true
# One server for the whole run, so that each program starts quickly.
timeout 20 wineserver -p 300 >/dev/null 2>&1 || true

echo "== Portable tests under Wine"
while read -r program; do
  [ -n "$program" ] || continue
  # Output goes to files, not pipes: Wine's helper processes inherit a pipe and would hold a
  # reader waiting for seconds after the program has ended.
  timeout 60 wine "$windows_build/$program" --gtest_list_tests >"$work/list.txt" 2>&1
  tests=$(tr -d '\r' <"$work/list.txt" | awk '
    /^[^ ]/ { suite = $1; next }
    /^  [^ ]/ { print suite $1 }')
  count=0
  for test in $tests; do
    count=$((count + 1))
    if ! timeout 120 wine "$windows_build/$program" --gtest_filter="$test" >"$work/test.log" 2>&1; then
      cat "$work/test.log" >&2
      fail "$program $test"
    fi
  done
  pass "$program: $count tests run, each in its own process"
done <"$windows_build/windows_tests.txt"

echo "== Platform declarations against the platform's own headers"
# One program prints every constant that platform/*.h defines, and the size and key field
# places of the records the system passes to the platform; built over our declarations on
# Linux and over the platform's headers for Windows, the two must print the same.
declarations="$work/declarations"
mkdir -p "$declarations"
{
  echo '#include <cstddef>'
  echo '#include <cstdio>'
  echo '#include "platform/platform.h"'
  echo '#define SHOW(name, value) std::printf("%s=%llx\n", name, (unsigned long long)(value))'
  echo 'int main() {'
  grep -h '^#define [A-Z_0-9]* ' "$root"/platform/*.h | awk '{ print $2 }' |
    grep -v -x -e WINAPI -e CALLBACK -e APIENTRY | sort -u | while read -r name; do
      printf '#ifdef %s\n  SHOW("%s", %s);\n#else\n  std::printf("%s missing\\n");\n#endif\n' \
        "$name" "$name" "$name" "$name"
    done
  for record in POINT RECT MSG WNDCLASSA CREATESTRUCTA BITMAP OSVERSIONINFOA EXCEPTION_RECORD EXCEPTION_POINTERS; do
    printf '  SHOW("sizeof %s", sizeof(%s));\n' "$record" "$record"
  done
  for field in MSG,pt MSG,time CREATESTRUCTA,style CREATESTRUCTA,lpszClass WNDCLASSA,hInstance WNDCLASSA,lpszClassName \
    BITMAP,bmBits OSVERSIONINFOA,dwPlatformId EXCEPTION_RECORD,ExceptionAddress EXCEPTION_RECORD,ExceptionInformation; do
    printf '  SHOW("offsetof %s", offsetof(%s, %s));\n' "${field/,/.}" "${field%,*}" "${field#*,}"
  done
  echo '}'
} >"$declarations/show.cpp"
g++ -std=c++20 -I "$root" "$declarations/show.cpp" -o "$declarations/show-linux"
# Static, as the saver is: Wine has no mingw-w64 runtime libraries to lend it.
"$triple-g++" -std=c++20 -static -I "$root" "$declarations/show.cpp" -o "$declarations/show.exe"
"$declarations/show-linux" >"$declarations/ours.txt"
timeout 60 wine "$declarations/show.exe" >"$declarations/platform-raw.txt" 2>/dev/null
tr -d '\r' <"$declarations/platform-raw.txt" >"$declarations/platform.txt"
if [ "$bits" = 32 ]; then
  # platform/ declares the 64-bit layout only: on 32 bits the constants are compared.
  sed -i '/^sizeof \|^offsetof /d' "$declarations/ours.txt" "$declarations/platform.txt"
fi
if diff "$declarations/ours.txt" "$declarations/platform.txt" >"$declarations/diff.txt"; then
  pass "$(wc -l <"$declarations/ours.txt") constants, sizes and field places of platform/ equal the platform's"
else
  cat "$declarations/diff.txt" >&2
  fail "platform/ declares values or layouts unlike the platform's (< ours, > the platform's)"
fi

# Builds a probe program over the stand-in, runs it and the Windows build of it, and compares
# their lines; lines marked "note" are known differences the system does not depend on, shown
# for the record.
compare_probe() {
  local probe="$1" label="$2"
  local dir="$work/$probe"
  mkdir -p "$dir/linux" "$dir/windows"
  cmake --build "$linux_build" --target "$probe" >/dev/null
  cp "$linux_build/tests/$probe" "$dir/probe-linux"
  printf 'wait 100\nwait 100\nwait 100\n' >"$dir/script"
  GLIMMERKINS_HOME="$dir/linux" GLIMMERKINS_DISPLAY="headless:${screen_width}x${screen_height}" \
    GLIMMERKINS_SCRIPT="$dir/script" timeout 60 "$dir/probe-linux" "$dir/linux" >"$dir/linux.txt" || true
  timeout 60 wine "$windows_build/$probe.exe" "Z:$dir/windows" >"$dir/windows-raw.txt" 2>/dev/null || true
  tr -d '\r' <"$dir/windows-raw.txt" >"$dir/windows.txt"
  if diff <(grep -v '^note ' "$dir/linux.txt") <(grep -v '^note ' "$dir/windows.txt") >"$dir/diff.txt" &&
    [ -s "$dir/linux.txt" ]; then
    pass "$label: $(grep -vc '^note ' "$dir/linux.txt") lines of the stand-in equal the platform's"
  else
    cat "$dir/diff.txt" >&2
    fail "$label: the stand-in differs from the platform (< stand-in, > platform)"
  fi
  diff <(grep '^note ' "$dir/linux.txt") <(grep '^note ' "$dir/windows.txt") |
    sed -n 's/^< note /  note: stand-in: /p; s/^> note /  note: platform: /p' || true
}

echo "== The stand-in against the platform"
compare_probe profile_probe "profile-file reads and writes"
compare_probe window_probe "window messages, paints, timers and the own surface"

echo "== Refused starts"
# Without the Windows 95 family's password features, /a is refused too.
for switch in "/x" "/p 0" "/a"; do
  set +e
  timeout 60 wine "$scr" $switch
  status=$?
  set -e
  # The exit code -1 reaches the Linux side as its low byte.
  if [ "$status" -eq 255 ]; then pass "glimmerkins.scr $switch ends with -1"; else fail "glimmerkins.scr $switch ended with $status"; fi
done

echo "== Command lines formed from arguments"
# Each argument is one word of the command line: an empty one, or a switch with more in the
# same argument, is refused rather than read as the switch; a program path with a blank keeps
# the switch after it. A start that read them otherwise would open the dialog or the saver and
# wait, so the bounded wait catches it. The stand-in runs the same arguments headless.
printf 'wait 100\n' >"$work/no-input"
spaced="$work/my savers"
mkdir -p "$spaced"
cp "$scr" "$spaced/glimmerkins.scr"
# A Linux path may also hold a quote, which no Windows path can.
quoted="$work/my \"odd\" savers"
mkdir -p "$quoted"
cp "$linux_saver" "$quoted/glimmerkins"
check_arguments() {
  local label="$1" windows_program="$2" linux_program="$3"
  shift 3
  local windows_status linux_status
  set +e
  timeout 30 wine "$windows_program" "$@" >/dev/null 2>&1
  windows_status=$?
  GLIMMERKINS_HOME="$work/arguments-home" GLIMMERKINS_DISPLAY="headless:${screen_width}x${screen_height}" \
    GLIMMERKINS_SCRIPT="$work/no-input" timeout 30 "$linux_program" "$@" >/dev/null 2>&1
  linux_status=$?
  set -e
  if [ "$windows_status" -eq 255 ] && [ "$linux_status" -eq 255 ]; then
    pass "$label: refused with -1 by glimmerkins.scr and by the stand-in"
  else
    fail "$label: glimmerkins.scr ended with $windows_status, the stand-in with $linux_status (both should be 255)"
  fi
}
check_arguments "an empty argument" "$scr" "$linux_saver" ''
check_arguments "'/s x' as one argument" "$scr" "$linux_saver" '/s x'
check_arguments "'- /s' as one argument" "$scr" "$linux_saver" '- /s'
check_arguments "a program path with a blank (and, on Linux, a quote) keeps /p 0" \
  "$spaced/glimmerkins.scr" "$quoted/glimmerkins" /p 0

# Writes the settings file in the platform's format: CRLF line ends.
write_settings() {
  local file="$1" speed="$2" bitmap="$3" mode="$4"
  printf '[Glimmerkins ScreenSaver]\r\nRedraw Speed=%s\r\nSelected Bitmap=%s\r\nSelected Mode=%s\r\n' \
    "$speed" "$bitmap" "$mode" >"$file"
}

# The stand-in's screen after MS milliseconds of a full-screen run, as a PNG.
reference_shot() {
  local home="$1" saver="$2" ms="$3" shot="$4"
  printf 'wait %s\nshot %s\n' "$ms" "$shot" >"$work/script"
  GLIMMERKINS_HOME="$home" GLIMMERKINS_DISPLAY="headless:${screen_width}x${screen_height}" \
    GLIMMERKINS_SCRIPT="$work/script" timeout 60 "$saver" /s >/dev/null 2>&1 || true
  [ -f "$shot" ]
}

differing_pixels() {
  compare -metric AE "$1" "$2" null: 2>&1 || true
}

# Runs the saver under Wine and watches the screen until each reference has been seen, in
# order; then a pointer movement must end it with 0.
check_full_screen_run() {
  local label="$1" saver="$2"
  shift 2
  local references=("$@")
  local status_file="$work/saver-status"
  rm -f "$status_file"
  xdotool mousemove 10 10
  (
    set +e
    timeout 90 wine "$saver" /s >/dev/null 2>&1
    echo $? >"$status_file"
  ) &
  local runner=$!
  local seen=0 last=""
  for _ in $(seq 150); do
    [ "$seen" -lt "${#references[@]}" ] || break
    import -window root "$work/screen.png" 2>/dev/null || continue
    last=$(differing_pixels "${references[$seen]}" "$work/screen.png")
    if [ "$last" = "0" ]; then
      seen=$((seen + 1))
      cp "$work/screen.png" "$work/seen-$seen.png"
    fi
    sleep 0.1
  done
  if [ "$seen" -eq "${#references[@]}" ]; then
    pass "$label: the screen under Wine equals the stand-in's, pixel for pixel, at each of ${#references[@]} steps"
  else
    fail "$label: step $((seen + 1)) never matched the stand-in's screen (last difference: $last pixels)"
    cp "$work/screen.png" "$windows_build/wine-check-last-screen.png" 2>/dev/null || true
  fi
  # Small steps first, which must not end it, then a long one.
  xdotool mousemove 12 11
  xdotool mousemove 200 150
  sleep 0.2
  xdotool mousemove 260 190
  for _ in $(seq 100); do
    [ -f "$status_file" ] && break
    sleep 0.1
  done
  if [ -f "$status_file" ] && [ "$(cat "$status_file")" = "0" ]; then
    pass "$label: a pointer movement ends the saver with 0"
  else
    fail "$label: the saver did not end with 0 after a pointer movement ($(cat "$status_file" 2>/dev/null || echo 'still running'))"
    timeout 20 wineserver -k >/dev/null 2>&1 || true
    timeout 20 wineserver -p 300 >/dev/null 2>&1 || true
  fi
  wait "$runner" 2>/dev/null || true
}

echo "== Full-screen saver"
# Random Blit at speed 1 ticks every 2000 ms: first the banner alone, then one frame.
home="$work/home"
mkdir -p "$home"
write_settings "$home/vezodov.ini" 1 1 1
cp "$home/vezodov.ini" "$windows_dir/vezodov.ini"
reference_shot "$home" "$linux_saver" 100 "$work/banner.png"
reference_shot "$home" "$linux_saver" 2100 "$work/one-frame.png"
check_full_screen_run "built-in picture" "$scr" "$work/banner.png" "$work/one-frame.png"

# The other two modes, slowed to a tick every 2 s by speeds far outside the dialog's range
# (the saver takes the file's speed as it is): Bitmap Trails draws the whole sheet, Bitmap
# Bounce draws through its back buffer and, at this speed, sends the frame off the screen, so
# the platform's clipping of blits is compared too.
for mode_case in "2 -90 Bitmap Trails" "3 -1989 Bitmap Bounce"; do
  read -r mode speed mode_name <<<"$mode_case"
  write_settings "$home/vezodov.ini" "$speed" 1 "$mode"
  cp "$home/vezodov.ini" "$windows_dir/vezodov.ini"
  reference_shot "$home" "$linux_saver" 2100 "$work/mode-$mode-tick1.png"
  reference_shot "$home" "$linux_saver" 4100 "$work/mode-$mode-tick2.png"
  check_full_screen_run "$mode_name" "$scr" "$work/banner.png" "$work/mode-$mode-tick1.png" "$work/mode-$mode-tick2.png"
done

# Client-area places of the configuration dialog's controls, in dialog units, turned into
# screen pixels with the dialog font's base units, measured from the dialog's window.
dialog_window=""
dialog_x=0
dialog_y=0
find_dialog() {
  dialog_window=""
  for _ in $(seq 100); do
    dialog_window=$(xdotool search --name "Glimmerkins Screen Saver Setup" 2>/dev/null | head -n 1) || true
    [ -n "$dialog_window" ] && break
    sleep 0.1
  done
  [ -n "$dialog_window" ] || return 1
  local geometry
  geometry=$(xdotool getwindowgeometry --shell "$dialog_window")
  dialog_x=$(echo "$geometry" | sed -n 's/^X=//p')
  dialog_y=$(echo "$geometry" | sed -n 's/^Y=//p')
  local width height
  width=$(echo "$geometry" | sed -n 's/^WIDTH=//p')
  height=$(echo "$geometry" | sed -n 's/^HEIGHT=//p')
  # The template is 234 × 126 dialog units: the window's size gives the scale.
  dialog_width=$width
  dialog_height=$height
}
click_at_units() {
  local unit_x="$1" unit_y="$2"
  local x=$((dialog_x + unit_x * dialog_width / 234))
  local y=$((dialog_y + unit_y * dialog_height / 126))
  xdotool mousemove "$x" "$y" click 1
  sleep 0.4
}
# A click opens the drop-down list; how many entries it shows at once depends on the font
# Wine picks, so the entry is reached with the arrow keys and taken with Enter.
choose_entry() {
  local box_top_units="$1" entry="$2"
  click_at_units 128 $((box_top_units + 6))
  for _ in $(seq "$entry"); do
    xdotool key Down
    sleep 0.1
  done
  xdotool key Return
  sleep 0.4
}

# Whether the X window WINDOW is mapped.
window_shown() { xdotool search --onlyvisible --name '.' 2>/dev/null | grep -qx "$1"; }

# Waits (bounded) until the X window WINDOW is unmapped or destroyed.
wait_window_gone() {
  for _ in $(seq 100); do
    window_shown "$1" || return 0
    sleep 0.1
  done
}

# Runs SAVER's configuration dialog under Wine, does the clicks (the remaining arguments, a
# command) once it is open, and waits for it to end. WINE_DIALOG_STATUS is its exit status, or
# "none"; the return status is 1 when the dialog never opened.
wine_dialog() {
  local saver="$1"
  shift
  local status_file="$work/dialog-status" opened=0
  rm -f "$status_file"
  (
    set +e
    timeout 90 wine "$saver" /c >/dev/null 2>&1
    echo $? >"$status_file"
  ) &
  local runner=$!
  if find_dialog; then
    opened=1
    sleep 0.5
    "$@"
  else
    timeout 20 wineserver -k >/dev/null 2>&1 || true
  fi
  for _ in $(seq 100); do
    [ -f "$status_file" ] && break
    sleep 0.1
  done
  wait "$runner" 2>/dev/null || true
  [ "$opened" = 1 ] || timeout 20 wineserver -p 300 >/dev/null 2>&1 || true
  WINE_DIALOG_STATUS=$(cat "$status_file" 2>/dev/null || echo none)
  [ "$opened" = 1 ]
}

# Runs SAVER's configuration dialog on the headless stand-in with the Windows directory HOME and
# the script lines SCRIPT; STANDIN_DIALOG_STATUS is its exit status.
standin_dialog() {
  local saver="$1" home="$2" script="$3"
  mkdir -p "$home"
  printf '%b' "$script" >"$work/dialog-script"
  set +e
  GLIMMERKINS_HOME="$home" GLIMMERKINS_DISPLAY="headless:${screen_width}x${screen_height}" \
    GLIMMERKINS_SCRIPT="$work/dialog-script" timeout 60 "$saver" /c >/dev/null 2>&1
  STANDIN_DIALOG_STATUS=$?
  set -e
}

# Runs the dialog under Wine with the given clicks, and the stand-in with the given script
# lines, each on a fresh Windows directory, and compares the settings files byte for byte.
check_dialog() {
  local label="$1" saver="$2" linux_saver_copy="$3" standin_script="$4"
  shift 4
  rm -f "$windows_dir/vezodov.ini"
  if ! wine_dialog "$saver" "$@"; then
    fail "$label: the configuration dialog did not open"
    return
  fi
  local standin_home="$work/standin-home"
  rm -rf "$standin_home"
  standin_dialog "$linux_saver_copy" "$standin_home" "$standin_script"
  if [ ! -f "$windows_dir/vezodov.ini" ]; then
    fail "$label: no settings file written under Wine"
  elif ! cmp -s "$windows_dir/vezodov.ini" "$standin_home/vezodov.ini"; then
    fail "$label: settings files differ: Wine wrote $(od -c "$windows_dir/vezodov.ini" | head -c 600), the stand-in $(od -c "$standin_home/vezodov.ini" 2>/dev/null | head -c 600)"
  else
    pass "$label: the settings file is byte for byte the stand-in's"
  fi
}

# Mode list: third entry; speed bar: two steps right, one page left; OK.
dialog_clicks_mode_and_speed() {
  choose_entry 40 2
  click_at_units 215 90  # the right arrow
  click_at_units 215 90
  click_at_units 60 90   # the bar left of the thumb
  click_at_units 28 112  # OK
}

echo "== Configuration dialog"
check_dialog "mode and speed" "$scr" "$linux_saver" \
  'choose 1021 2\nscroll 1001 lineright\nscroll 1001 lineright\nscroll 1001 pageleft\npress 1002\n' \
  dialog_clicks_mode_and_speed

echo "== Settings that cannot be saved"
# A folder where the settings file should be: OK says so in a message box captioned with the
# saver's name, the dialog stays open, and Cancel then ends it with 0, as on the stand-in.
unsaved_box=""
dialog_clicks_unsaved() {
  click_at_units 28 112 # OK
  for _ in $(seq 50); do
    unsaved_box=$(xdotool search --name '^Glimmerkins$' 2>/dev/null | head -n 1) || true
    [ -n "$unsaved_box" ] && break
    sleep 0.1
  done
  xdotool key Return
  [ -z "$unsaved_box" ] || wait_window_gone "$unsaved_box"
  click_at_units 122 112 # Cancel
}
rm -rf "$windows_dir/vezodov.ini"
mkdir "$windows_dir/vezodov.ini"
wine_dialog "$scr" dialog_clicks_unsaved || true
mkdir -p "$work/unsaved-home/vezodov.ini"
standin_dialog "$linux_saver" "$work/unsaved-home" 'press 1002\npress 1\npress 1003\n'
if [ -z "$unsaved_box" ]; then
  fail "settings that cannot be saved: no message box under Wine"
elif [ "$WINE_DIALOG_STATUS" != 0 ] || [ "$STANDIN_DIALOG_STATUS" != 0 ] || [ ! -d "$windows_dir/vezodov.ini" ]; then
  fail "settings that cannot be saved: Wine ended with $WINE_DIALOG_STATUS, the stand-in with $STANDIN_DIALOG_STATUS"
else
  pass "settings that cannot be saved: a message box on both, the dialog stays, Cancel ends it with 0"
fi
rm -rf "$windows_dir/vezodov.ini"

echo "== The default button"
# The setup template has two BS_DEFPUSHBUTTON buttons, and the last, About, is the default:
# with the focus moved off OK to the picture list, Enter opens About on both. About's OK and
# then Cancel end the dialog with 0 (the stand-in's script fails unless About was open).
about=""
dialog_clicks_default_button() {
  choose_entry 15 0 # the picture list takes the focus
  xdotool key Return
  for _ in $(seq 50); do
    about=$(xdotool search --onlyvisible --name '^Screen Saver Information$' 2>/dev/null | head -n 1) || true
    [ -n "$about" ] && break
    sleep 0.1
  done
  if [ -n "$about" ]; then
    eval "$(xdotool getwindowgeometry --shell "$about" | sed 's/^/ABOUT_/')"
    # Without a window manager Wine takes the first click on a new window for its activation,
    # so OK is clicked until About has gone; the setup dialog takes no click before that.
    for _ in $(seq 10); do
      window_shown "$about" || break
      xdotool mousemove $((ABOUT_X + 120 * ABOUT_WIDTH / 247)) $((ABOUT_Y + 107 * ABOUT_HEIGHT / 127)) click 1
      sleep 0.5
    done
  fi
  click_at_units 122 112 # Cancel
}
wine_dialog "$scr" dialog_clicks_default_button || true
standin_dialog "$linux_saver" "$work/default-home" 'choose 1020 0\nkey 13\npress 1\npress 1003\n'
if [ -z "$about" ] || [ "$WINE_DIALOG_STATUS" != 0 ] || [ "$STANDIN_DIALOG_STATUS" != 0 ]; then
  fail "default button: About open under Wine '${about}', Wine ended with $WINE_DIALOG_STATUS, the stand-in with $STANDIN_DIALOG_STATUS"
else
  pass "default button: Enter from the picture list opens About on both"
fi

echo "== Add-on picture library"
addon_dir="$work/addon"
mkdir -p "$addon_dir/pictures"
# A picture unlike the built-in one: colour bands, 640 × 360, 8 bits with a colour table.
convert -size 640x120 xc:'#c03020' -size 640x120 xc:'#20a040' -size 640x120 xc:'#2040c0' -append \
  -fill white -draw 'circle 80,60 110,60' -draw 'rectangle 250,150 400,200' \
  -colors 200 -type Palette -compress None BMP3:"$addon_dir/pictures/bands.bmp"
printf 'Colour Bands\n' >"$addon_dir/names.txt"
# make_addon makes libraries for 64-bit programs, which a 32-bit saver cannot load.
if [ -x "$linux_build/tools/make_addon" ] && [ "$bits" = 64 ]; then
  "$linux_build/tools/make_addon" --output "$addon_dir/zuzuzud.dll" --names "$addon_dir/names.txt" \
    "$addon_dir/pictures" >/dev/null
else
  # Without the project's tool, or for 32 bits: the same kind of resource-only library, made
  # directly.
  rc=$(command -v llvm-rc || command -v llvm-rc-14)
  link=$(command -v lld-link || command -v lld-link-14)
  printf 'STRINGTABLE\nBEGIN\n 1112 "1"\n 1009 "Colour Bands"\nEND\n111 BITMAP "pictures/bands.bmp"\n' >"$addon_dir/addon.rc"
  (cd "$addon_dir" && "$rc" /nologo /fo addon.res addon.rc && "$link" /nologo /dll /noentry "/machine:$link_machine" \
    /out:zuzuzud.dll addon.res >/dev/null)
fi
# The library sits beside each program, where its module search looks first.
cp "$scr" "$addon_dir/glimmerkins.scr"
cp "$linux_saver" "$addon_dir/glimmerkins"

dialog_clicks_addon() {
  choose_entry 15 1
  click_at_units 28 112
}
check_dialog "add-on listed" "$addon_dir/glimmerkins.scr" "$addon_dir/glimmerkins" \
  'choose 1020 1\npress 1002\n' dialog_clicks_addon

home="$work/addon-home"
mkdir -p "$home"
write_settings "$home/vezodov.ini" 1 2 1
cp "$home/vezodov.ini" "$windows_dir/vezodov.ini"
reference_shot "$home" "$addon_dir/glimmerkins" 2100 "$work/addon-frame.png"
check_full_screen_run "add-on picture" "$addon_dir/glimmerkins.scr" "$work/banner.png" "$work/addon-frame.png"
rm -f "$windows_dir/vezodov.ini"

if [ "$bits" = 64 ]; then echo "== Generated scenarios" && python3 "$root/tests/windows/scenario_generator.py" "$linux_build" "$windows_build" --inherit-wine --count 200 || fail "generated scenarios: a difference docs/windows.md does not list (above)"; fi

if [ "$bits" = 32 ]; then
  # shellcheck source=tests/windows/windows95_family_checks.sh
  source "$root/tests/windows/windows95_family_checks.sh"
else
  # The 32-bit pass: its own build, prefix and Wine server.
  timeout 20 wineserver -k >/dev/null 2>&1 || true
  wine32_missing=""
  if ! command -v i686-w64-mingw32-g++ >/dev/null; then
    wine32_missing="i686-w64-mingw32-g++ is missing"
  elif wine --version 2>&1 | grep -q 'wine32 is missing'; then
    wine32_missing="Wine's 32-bit part is missing (Debian: wine32:i386, which tools/install-dependencies installs)"
  fi
  if [ -z "$wine32_missing" ]; then
    echo "== The 32-bit build, in a 32-bit Wine prefix"
    if ! GLIMMERKINS_WINE_BITS=32 bash "$0" "$linux_build" "$windows32_build"; then
      echo "FAIL: the 32-bit pass (above)" >&2
      failures=$((failures + 1))
    fi
  elif [ "${GLIMMERKINS_REQUIRE_WINE32:-0}" = 1 ]; then
    fail "32-bit checks cannot run: $wine32_missing"
  else
    echo "SKIP: 32-bit and Windows 95 family checks: $wine32_missing"
  fi
fi

if [ "$failures" -ne 0 ]; then
  echo "run_wine_checks: $failures check(s) failed" >&2
  exit 1
fi
echo "run_wine_checks: all checks passed"
