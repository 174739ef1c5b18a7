#!/bin/bash
# Damaged and unusual settings and registry files, run headless as a user meets them:
#   - OK in the configuration dialog when the settings cannot be saved shows a message box
#     saying so (the dialog stays open; Cancel then ends it with 0), and touches nothing;
#   - a registry file that is there but cannot be read stops a Windows 95 family saver
#     before it starts, naming the file (and line), with status 2; the UTF-16 export form
#     is read, so its password flag holds.
# Each case prints one line of the probe table. Arguments: the executable, the build directory.
set -u
executable=$1
work=$(mktemp -d "${2:-/tmp}/damaged-files.XXXXXX")
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A listing of a folder with the bytes of each file, to see that nothing changed.
snapshot() { (cd "$1" && find . -printf '%p %y %l\n' | sort && find . -type f -size -2M -exec md5sum {} + | sort); }

# save CASE SETUP: OK, the message box's OK, then Cancel; SETUP makes the damage in $home.
save() {
  local label=$1 setup=$2
  local home="$work/save-${label//[ \/]/-}" settings_home
  mkdir -p "$home"
  settings_home=$home
  eval "$setup"
  printf 'press 1002\nshot %s\npress 1\npress 1003\n' "$home.png" >"$work/save.script"
  local before after status
  before=$(snapshot "$home")
  GLIMMERKINS_DISPLAY=headless GLIMMERKINS_HOME=$settings_home GLIMMERKINS_SCRIPT=$work/save.script \
    "$executable" /c 2>"$home.err"
  status=$?
  chmod u+w "$home"
  after=$(snapshot "$home")
  if [ "$status" -ne 0 ]; then
    fail "settings, $label: status $status (want 0 after the message and Cancel): $(cat "$home.err")"
  elif [ "$before" != "$after" ]; then
    fail "settings, $label: the folder changed"
  elif ! grep -q 'was not written' "$home.err"; then
    fail "settings, $label: nothing on stderr says why"
  else
    echo "probe: settings, $label: message box shown, status $status, files untouched; $(head -1 "$home.err")"
  fi
}

save "over 1 MiB" 'head -c 1100000 /dev/zero | tr "\0" ";" >"$home/vezodov.ini"'
save "a FIFO" 'mkfifo "$home/vezodov.ini"'
save "a directory" 'mkdir "$home/vezodov.ini"'
save "a link to /dev/zero" 'ln -s /dev/zero "$home/vezodov.ini"'
save "GLIMMERKINS_HOME naming a file" 'echo x >"$home/file"; settings_home=$home/file'
save "a read-only vezodov.ini" 'printf "[Glimmerkins ScreenSaver]\r\nRedraw Speed=3\r\n" >"$home/vezodov.ini"; chmod 444 "$home/vezodov.ini"'
if [ "$(id -u)" -ne 0 ]; then
  save "a read-only folder" 'chmod 555 "$home"'
else
  echo "probe: settings, a read-only folder: skipped (root writes anyway)"
fi

# A dangling link is written through: the file it names is made and the link stays.
home="$work/save-dangling"
mkdir -p "$home/real"
ln -s real/settings.ini "$home/vezodov.ini"
printf 'press 1002\n' >"$work/ok.script"
GLIMMERKINS_DISPLAY=headless GLIMMERKINS_HOME=$home GLIMMERKINS_SCRIPT=$work/ok.script "$executable" /c
status=$?
if [ "$status" -eq 1 ] && [ -L "$home/vezodov.ini" ] && grep -q 'Redraw Speed=5' "$home/real/settings.ini"; then
  echo "probe: settings, a dangling vezodov.ini link: written through the link, status 1"
else
  fail "settings, a dangling link: status $status, $(ls -l "$home" "$home/real")"
fi

# A settings file saved as UTF-16 with its mark is read (speed 3 shown and kept) and written
# back as UTF-16, the user's other line untouched.
home="$work/save-utf16"
mkdir -p "$home"
printf '; m\xE9\r\n[Glimmerkins ScreenSaver]\r\nRedraw Speed=3\r\n' | iconv -f LATIN1 -t UTF-16LE |
  { printf '\xFF\xFE'; cat; } >"$home/vezodov.ini"
GLIMMERKINS_DISPLAY=headless GLIMMERKINS_HOME=$home GLIMMERKINS_SCRIPT=$work/ok.script "$executable" /c
status=$?
expected=$(printf '; m\xE9\r\n[Glimmerkins ScreenSaver]\r\nRedraw Speed=3\r\nSelected Bitmap=1\r\nSelected Mode=1\r\n' |
  iconv -f LATIN1 -t UTF-16LE | { printf '\xFF\xFE'; cat; } | od -An -tx1)
if [ "$status" -eq 1 ] && [ "$(od -An -tx1 "$home/vezodov.ini")" == "$expected" ]; then
  echo "probe: settings, UTF-16 with its mark: read, and written back as UTF-16, status 1"
else
  fail "settings, UTF-16: status $status, file $(od -c "$home/vezodov.ini" | head -5)"
fi

# start CASE SETUP WANT-STATUS WANT-TEXT: a Windows 95 family saver, a key, then wait.
start() {
  local label=$1 setup=$2 want=$3 text=$4
  local home="$work/start-${label//[ \/]/-}"
  mkdir -p "$home"
  eval "$setup"
  printf 'wait 100\nkey 32\nwait 100\n' >"$work/start.script"
  GLIMMERKINS_DISPLAY=headless GLIMMERKINS_PLATFORM=95 GLIMMERKINS_HOME=$home GLIMMERKINS_SCRIPT=$work/start.script \
    "$executable" /s 2>"$home.err"
  local status=$?
  if [ "$status" -ne "$want" ]; then
    fail "registry, $label: status $status (want $want): $(cat "$home.err")"
  elif [ -n "$text" ] && ! grep -q -- "$text" "$home.err"; then
    fail "registry, $label: stderr does not say \"$text\": $(cat "$home.err")"
  else
    echo "probe: registry, $label: status $status; $(head -1 "$home.err")"
  fi
}

flag=$'[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"ScreenSaveUsePassword"=dword:00000001\r\n'
start "over 1 MiB" '{ printf "REGEDIT4\r\n"; head -c 1100000 /dev/zero | tr "\0" ";"; } >"$home/registry.reg"' \
  2 "registry.reg is larger than 1 MiB"
start "no REGEDIT4 line" 'printf "%s" "$flag" >"$home/registry.reg"' 2 "registry.reg: line 1:"
start "a FIFO" 'mkfifo "$home/registry.reg"' 2 "registry.reg is a FIFO"
start "a directory" 'mkdir "$home/registry.reg"' 2 "registry.reg is a directory"
start "a malformed flag" \
  'printf "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\\\Control Panel\\\\Desktop]\r\n\"ScreenSaveUsePassword\"=dword:1x\r\n" >"$home/registry.reg"' \
  2 "registry.reg: line 4:"
if [ "$(id -u)" -ne 0 ]; then
  start "unreadable" 'printf "REGEDIT4\r\n" >"$home/registry.reg"; chmod 000 "$home/registry.reg"' 2 "cannot be read"
else
  echo "probe: registry, unreadable: skipped (root reads anyway)"
fi
# The platform's usual export form: the flag holds, so a key brings up the prompt and the
# script runs out while the saver waits for a password (124).
start "UTF-16 export form with the flag set" \
  '{ printf "Windows Registry Editor Version 5.00\r\n\r\n%s" "$flag" | iconv -f ASCII -t UTF-16LE | { printf "\xFF\xFE"; cat; }; } >"$home/registry.reg"' \
  124 ""
start "REGEDIT4 without the flag" 'printf "REGEDIT4\r\n" >"$home/registry.reg"' 0 ""

[ "$failures" -eq 0 ] && echo "damaged_files: all checks passed"
exit $((failures > 0))
