# shellcheck shell=bash disable=SC2154
# The Windows 95 family's cases, sourced by run_wine_checks.sh at the end of its 32-bit pass,
# whose prefix, helpers and reference pictures it uses. Wine reports that family once its
# version is set to win95; the saver then reads its password flag from the registry, loads
# the verifier library "PASSWORD.CPL" and takes /a to MPR's PwdChangePasswordA. Each outcome
# is compared with the stand-in's under GLIMMERKINS_PLATFORM=95 where both should agree;
# docs/windows.md lists where Wine lacks a component and what the stand-in does instead.

echo "== The Windows 95 family (Wine's version set to win95)"
timeout 60 wine reg add 'HKCU\Software\Wine' /v Version /d win95 /f >/dev/null 2>&1
# Stand-in runs with no script of their own use this one: a pointer-free wait, then a key.
export GLIMMERKINS_PLATFORM=95
family_home="$work/family-home"
mkdir -p "$family_home"

# Sets the password flag in Wine's registry and writes the same value into the stand-in's
# registry file: "absent", "dword N" or "binary HEXBYTES" (as 01000000).
set_password_flag() {
  local kind="$1" value="${2:-}"
  timeout 60 wine reg delete 'HKCU\Control Panel\Desktop' /v ScreenSaveUsePassword /f >/dev/null 2>&1 || true
  printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n' >"$family_home/registry.reg"
  case "$kind" in
    dword)
      timeout 60 wine reg add 'HKCU\Control Panel\Desktop' /v ScreenSaveUsePassword /t REG_DWORD /d "$value" /f \
        >/dev/null 2>&1
      printf '"ScreenSaveUsePassword"=dword:%08x\r\n' "$value" >>"$family_home/registry.reg"
      ;;
    binary)
      timeout 60 wine reg add 'HKCU\Control Panel\Desktop' /v ScreenSaveUsePassword /t REG_BINARY /d "$value" /f \
        >/dev/null 2>&1
      printf '"ScreenSaveUsePassword"=hex:%s\r\n' "$(echo "$value" | sed 's/../&,/g; s/,$//')" \
        >>"$family_home/registry.reg"
      ;;
  esac
}

# The stand-in's exit status for a start with the given script lines.
standin_status() {
  local switch="$1" script="$2"
  printf '%b' "$script" >"$work/family-script"
  set +e
  GLIMMERKINS_HOME="$family_home" GLIMMERKINS_DISPLAY="headless:${screen_width}x${screen_height}" \
    GLIMMERKINS_SCRIPT="$work/family-script" timeout 60 "$linux_saver" "$switch" >/dev/null 2>&1
  echo $?
  set -e
}

# The saver under Wine, started in the background; returns once its first screen (the
# banner) shows, or fails after 15 s.
family_status="$work/family-status"
family_pointer=0
start_family_saver() {
  local saver="$1"
  rm -f "$family_status"
  family_pointer=0
  xdotool mousemove 10 10
  (
    set +e
    timeout 60 wine "$saver" /s >/dev/null 2>&1
    echo $? >"$family_status"
  ) &
  family_runner=$!
  for _ in $(seq 50); do
    if import -window root "$work/family-screen.png" 2>/dev/null &&
      [ "$(differing_pixels "$work/banner.png" "$work/family-screen.png")" = "0" ]; then
      return 0
    fi
    sleep 0.3
  done
  return 1
}
# A pointer movement long enough to ask for a close, each to a new place.
move_pointer_far() {
  family_pointer=$((family_pointer + 1))
  xdotool mousemove $((200 + 150 * (family_pointer % 3))) $((150 + 100 * (family_pointer % 3)))
}
# A key pressed in the saver's window: with no window manager on the virtual screen the
# focus is given to it first.
press_key_in_saver() {
  local window
  window=$(xdotool search --onlyvisible --name '.*' 2>/dev/null | head -n 1) || true
  [ -n "$window" ] && xdotool windowfocus --sync "$window" 2>/dev/null
  xdotool key space
}
# The saver's exit status once it has ended within SECONDS, else "running".
family_saver_status() {
  local seconds="$1"
  for _ in $(seq $((seconds * 10))); do
    [ -f "$family_status" ] && break
    sleep 0.1
  done
  if [ -f "$family_status" ]; then cat "$family_status"; else echo running; fi
}
stop_family_saver() {
  if [ ! -f "$family_status" ]; then
    timeout 20 wineserver -k >/dev/null 2>&1 || true
    timeout 20 wineserver -p 300 >/dev/null 2>&1 || true
  fi
  wait "$family_runner" 2>/dev/null || true
}

# Refused starts, and /a: Wine's PwdChangePasswordA shows nothing and returns at once, the
# stand-in's changer a dialog (cancelled here); the saver ends with 0 either way. Wine's trace
# of its unimplemented function shows that the call arrived, with the saver's provider name.
for start_case in "/x|255|" "/a|0|press 2\n"; do
  IFS='|' read -r switch expected script <<<"$start_case"
  set +e
  WINEDEBUG=fixme+mpr timeout 60 wine "$scr" "$switch" >"$work/family-start.log" 2>&1
  status=$?
  set -e
  ours=$(standin_status "$switch" "$script")
  if [ "$status" != "$expected" ] || [ "$ours" != "$expected" ]; then
    fail "95 family: glimmerkins.scr $switch ended with $status, the stand-in with $ours (both should be $expected)"
  else
    pass "95 family: $switch ends with $expected, as on the stand-in"
  fi
  if [ "$switch" = /a ]; then
    if grep -q 'PwdChangePasswordA "SCRSAVE"' "$work/family-start.log"; then
      pass "95 family: /a calls MPR's PwdChangePasswordA for the screen saver's password"
    else
      fail "95 family: /a never reached MPR's PwdChangePasswordA: $(head -c 400 "$work/family-start.log")"
    fi
  fi
done

# Without a password the screens are the NT setting's, and a pointer movement ends the saver.
set_password_flag absent
write_settings "$family_home/vezodov.ini" 1 1 1
cp "$family_home/vezodov.ini" "$windows_dir/vezodov.ini"
reference_shot "$family_home" "$linux_saver" 100 "$work/family-banner.png"
reference_shot "$family_home" "$linux_saver" 2100 "$work/family-one-frame.png"
check_full_screen_run "95 family, built-in picture" "$scr" "$work/family-banner.png" "$work/family-one-frame.png"

# Wine has no verifier library: with the flag set a close is allowed, where the stand-in's own
# verifier asks for the password (so no comparison here).
set_password_flag dword 1
if ! start_family_saver "$scr"; then
  fail "95 family, flag set, no verifier: the saver's screen never showed"
else
  press_key_in_saver
  status=$(family_saver_status 10)
  if [ "$status" = 0 ]; then
    pass "95 family, flag set, no verifier: a key ends the saver with 0"
  else
    fail "95 family, flag set, no verifier: the saver ended with $status"
  fi
fi
stop_family_saver

# A verifier of our own beside the saver records each ask: the registry's flag decides whether
# it is asked at all, here as on the stand-in (whose verifier's prompt keeps its script waiting).
verifier_dir="$work/verifier"
mkdir -p "$verifier_dir"
"$triple-g++" -std=c++20 -O1 -shared -static -Wl,--kill-at -o "$verifier_dir/PASSWORD.CPL" \
  "$root/tests/windows/verifier_fixture.cpp"
cp "$scr" "$verifier_dir/glimmerkins.scr"
export VERIFIER_FIXTURE_LOG="Z:$work/verifier-asks.txt"
for flag_case in "dword 1|asked" "dword 0|not asked" "absent|not asked" "binary 01000000|asked" "binary 00000100|asked"; do
  IFS='|' read -r flag expected <<<"$flag_case"
  # shellcheck disable=SC2086
  set_password_flag $flag
  rm -f "$work/verifier-asks.txt"
  export VERIFIER_FIXTURE_ANSWERS=1
  if ! start_family_saver "$verifier_dir/glimmerkins.scr"; then
    fail "95 family, flag $flag: the saver's screen never showed"
    stop_family_saver
    continue
  fi
  move_pointer_far
  status=$(family_saver_status 10)
  stop_family_saver
  wine_asked="not asked"
  [ -s "$work/verifier-asks.txt" ] && wine_asked="asked"
  ours="not asked"
  [ "$(standin_status /s 'wait 100\nkey 32\n')" = 124 ] && ours="asked"
  if [ "$status" = 0 ] && [ "$wine_asked" = "$expected" ] && [ "$ours" = "$expected" ]; then
    pass "95 family, flag $flag: the verifier is $expected, as on the stand-in, and the saver ends with 0"
  else
    fail "95 family, flag $flag: under Wine $wine_asked (ended with $status), on the stand-in $ours; expected $expected"
  fi
done

# A refused ask keeps the saver running; the next ask, once approved, ends it with 0. The
# stand-in's verifier refuses a wrong password and approves the right one (none is stored,
# so an empty one).
set_password_flag dword 1
rm -f "$work/verifier-asks.txt"
export VERIFIER_FIXTURE_ANSWERS=01
if ! start_family_saver "$verifier_dir/glimmerkins.scr"; then
  fail "95 family, refused then approved: the saver's screen never showed"
else
  move_pointer_far
  after_refusal=$(family_saver_status 2)
  move_pointer_far
  after_approval=$(family_saver_status 10)
  asks=$(grep -c '^asked window=visible ' "$work/verifier-asks.txt" 2>/dev/null || true)
  asks=${asks:-0}
  ours_refused=$(standin_status /s 'wait 100\nkey 32\ntype x\nkey 13\nwait 250\n')
  ours_approved=$(standin_status /s 'wait 100\nkey 32\ntype x\nkey 13\nwait 250\nkey 32\nkey 13\n')
  if [ "$after_refusal" = running ] && [ "$after_approval" = 0 ] && [ "$asks" = 2 ] && [ "$ours_refused" = 124 ] &&
    [ "$ours_approved" = 0 ]; then
    pass "95 family: a refused ask keeps the saver running, an approved one ends it with 0 (2 asks, each given the saver's window), as on the stand-in"
  else
    fail "95 family, refused then approved: under Wine $after_refusal then $after_approval after $asks ask(s) given the saver's window; the stand-in $ours_refused then $ours_approved"
  fi
fi
stop_family_saver
unset VERIFIER_FIXTURE_ANSWERS VERIFIER_FIXTURE_LOG GLIMMERKINS_PLATFORM

set_password_flag absent
rm -f "$windows_dir/vezodov.ini"
timeout 60 wine reg delete 'HKCU\Software\Wine' /v Version /f >/dev/null 2>&1 || true
