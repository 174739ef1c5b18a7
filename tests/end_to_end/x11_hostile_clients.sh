#!/usr/bin/env bash
# Another program against the locked screen (the Windows 95 family with a saver password): one
# that holds the keyboard when the saver starts (no password is asked until the saver holds
# the keyboard and the pointer; held for good, the saver refuses to start), one that raises
# its window or shows an override-redirect window over the saver (the saver comes back on
# top), one that hides the saver's window (it comes back and takes its grabs again), and one
# that types: keys sent with XSendEvent never count, and keys typed while the saver holds the
# keyboard never reach the other program.
source "$(dirname "$0")/x11_common.bash"

HOSTILE_CLIENT="$BUILD_DIR/tests/x11_hostile_client"
start_xvfb 1024x768x24

set_password

# The other program: its window in HOSTILE, its commands appended to a file it follows, each
# answered on one line that `hostile` returns.
: >"$WORK/hostile.in"
tail -s 0.05 -n +1 -f "$WORK/hostile.in" | "$HOSTILE_CLIENT" >"$WORK/hostile.out" &
PIDS+=($!)
wait_until 5 "the other program's window" test -s "$WORK/hostile.out"
HOSTILE="$(head -n1 "$WORK/hostile.out")"
# Each command goes with a number that its answer repeats.
hostile() {
  local tag="$BASHPID-$(date +%s%N)"
  echo "$tag $*" >>"$WORK/hostile.in"
  wait_until 10 "the other program to do '$*'" grep -q "^$tag " "$WORK/hostile.out"
  grep "^$tag " "$WORK/hostile.out" | head -n1 | cut -d' ' -f2-
}
# The first command can go before the other program reads its input: ask until it answers.
wait_until 10 "the other program to answer" bash -c "echo 'ping keys' >>'$WORK/hostile.in'; sleep 0.5; grep -q '^ping ' '$WORK/hostile.out'"

prompt_shown() { xdotool search --name '^Screen Saver Password$' >/dev/null 2>&1; }
# above A B: window A is stacked above window B (xwininfo lists the top first).
above() {
  local list
  list="$(xwininfo -root -children | awk '/^ +0x/ {print $1}' | while read -r id; do printf '%d\n' "$id"; done)"
  local a b
  a="$(grep -nx "$1" <<<"$list" | cut -d: -f1)"
  b="$(grep -nx "$2" <<<"$list" | cut -d: -f1)"
  [[ -n "$a" && -n "$b" ]] && ((a < b))
}
saver_number() { printf '%d' "$(saver_window)"; }
no_prompt_for() {
  local deadline=$(($(date +%s%N) + $1 * 1000000000))
  while (($(date +%s%N) < deadline)); do
    prompt_shown && fail "the password prompt came up: $2"
    sleep 0.05
  done
}

# prompt_after_moves: moves the pointer (which ends the saver) until the password prompt shows,
# which it does only once the saver holds the keyboard and the pointer.
prompt_after_moves() {
  wait_until 10 "the password prompt after a pointer move" bash -c \
    "xdotool mousemove_relative 20 20; sleep 0.2; xdotool search --name '^Screen Saver Password\$' >/dev/null"
}
type_password_and_end() {
  xdotool type 'Open:Sesame!'
  xdotool key Return
  expect_end "$SAVER_PID" 10 0
}

# 1. The keyboard held by another program at start: a pointer move asks for no password while
# the saver lacks the keyboard. Once let go, the saver takes it, and only then asks.
[[ "$(hostile grab)" == "grab ok" ]] || fail "the other program could not take the keyboard"
start_saver /s
wait_until 10 "the saver's window" saver_shown
xdotool mousemove 300 300
xdotool mousemove 500 500
no_prompt_for 1 "the other program still holds the keyboard"
[[ "$(hostile ungrab)" == "done ungrab" ]] || fail "ungrab"
prompt_after_moves
[[ "$(hostile grab)" == "grab refused" ]] || fail "the saver asks for the password without the keyboard"
type_password_and_end

# 2. The keyboard held for good: the saver refuses to start, says why, and leaves nothing on
# the screen.
[[ "$(hostile grab)" == "grab ok" ]] || fail "the other program could not take the keyboard again"
: >"$WORK/saver.err"
start_saver /s
expect_end "$SAVER_PID" 30 3
grep -q 'holds the keyboard.*not locked' "$WORK/saver.err" || fail "no reason given: $(cat "$WORK/saver.err")"
[[ -z "$(saver_window)" ]] || fail "the refused saver left its window"
[[ "$(hostile ungrab)" == "done ungrab" ]] || fail "ungrab"

# 3. Covered: a raised window and an override-redirect window each go under the saver again.
start_saver /s
wait_until 10 "the saver's window" saver_shown
saver="$(saver_number)"
wait_until 10 "the saver above the other program" above "$saver" "$HOSTILE"
hostile raise >/dev/null
wait_until 10 "the saver back above the raised window" above "$saver" "$HOSTILE"
overlay="$(hostile overlay)"
overlay="${overlay#overlay }"
wait_until 10 "the saver back above the override-redirect window" above "$saver" "$overlay"

# 4. A key sent with XSendEvent asks for no password.
no_prompt_for 1 "nothing was typed yet"
hostile send-key "$saver" >/dev/null
no_prompt_for 2 "a key sent by another program counted"

# 5. Hidden by another program: the saver shows itself again and takes its grabs back (the
# prompt comes only with both).
hostile unmap "$saver" >/dev/null
wait_until 10 "the saver shown again" saver_shown
prompt_after_moves
[[ "$(hostile grab)" == "grab refused" ]] || fail "the saver did not take the keyboard back"

# 6. Keys sent with XSendEvent type nothing into the prompt (a space there would make the
# password below wrong); typed ones reach the saver alone.
prompt="$(xdotool search --name '^Screen Saver Password$' | head -n1)"
wait_until 10 "the prompt above the saver" above "$(printf '%d' "$prompt")" "$saver"
hostile send-key "$prompt" >/dev/null
hostile send-key "$saver" >/dev/null
type_password_and_end
[[ "$(hostile keys)" == "keys 0" ]] || fail "keys typed at the saver reached the other program: $(hostile keys)"
echo "last quit" >>"$WORK/hostile.in"
echo "x11 hostile clients: ok"
