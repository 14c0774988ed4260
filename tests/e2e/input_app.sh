#!/usr/bin/env bash
# The input pipeline in the running app: xdotool types into another window, the pet page's
# __niloDispatchInput takes the matching keyDown/keyUp records with their virtual-key codes, and a
# held key shows on the pet. (Key counts are kept only while a skill asks for them.)
set -euo pipefail
BIN=${PURRLIN_TEST_BIN:?}  # the test build traces the page's input calls
source "$(dirname "$0")/lib/xsession.sh"

start_x_session
xmessage -name other -geometry 300x100+50+50 "type here" >/dev/null 2>&1 & PIDS+=($!)
OTHER=$(wait_window --name '^other$')
xdotool windowactivate --sync "$OTHER" >/dev/null 2>&1 || true

export PURRLIN_INPUT_TRACE=1
start_app
wait_page_loaded
[ "$(xdotool getactivewindow)" = "$OTHER" ] || fail "the other window lost the focus"

calls() { grep -c '^\[purrlin\] trace: input ' "$WORK/app.log" || true; }
# Until the page has mounted its input entry, Escape presses reach nothing.
for _ in $(seq 100); do
  [ "$(calls)" -gt 0 ] && break
  xdotool key Escape; sleep 0.1
done
[ "$(calls)" -gt 0 ] || { cat "$WORK/app.log"; fail "the page never took an input record"; }
# The last Escapes may still be on their way: count from when no call has come for 0.3 s.
BEFORE=$(calls)
for _ in $(seq 50); do sleep 0.3; [ "$(calls)" = "$BEFORE" ] && break; BEFORE=$(calls); done

xdotool type --delay 20 "cat 7"
xdotool key Return F5 KP_Enter
xdotool key shift+b  # Shift is released twice by xdotool: the second release is dropped
sleep 0.5
got=$(sed -n 's/^\[purrlin\] trace: input //p' "$WORK/app.log" | tail -n +$((BEFORE + 1)) |
  sed -E 's/.*\\"kind\\":\\"(key[A-Za-z]+)\\",\\"vk\\":([0-9]+).*/\1 \2/' | tr '\n' ' ')
want="keyDown 67 keyUp 67 keyDown 65 keyUp 65 keyDown 84 keyUp 84 keyDown 32 keyUp 32 "
want+="keyDown 55 keyUp 55 keyDown 13 keyUp 13 keyDown 116 keyUp 116 keyDown 269 keyUp 269 "
want+="keyDown 160 keyDown 66 keyUp 160 keyUp 66 "
[ "$got" = "$want" ] || fail "page calls: got [$got], want [$want]"

# A held key puts a paw on it: the paw reaches down to the keyboard and the key's white cap shows
# over the cat's dark body; neither is there between two idle frames.
pet_geometry
sleep 1.5
cp "$FB" "$WORK/idle1"; sleep 0.3; cp "$FB" "$WORK/idle2"; sleep 0.3; cp "$FB" "$WORK/idle3"
xdotool keydown k; sleep 0.3; cp "$FB" "$WORK/held"
xdotool keyup k
# The idle cat sways and blinks: the calmer of two idle pairs is the baseline.
IDLE=$(python3 -c "print(min($($XWD diff "$WORK/idle1" "$WORK/idle2" "$X" "$Y" "$W" "$H" 24), \
  $($XWD diff "$WORK/idle2" "$WORK/idle3" "$X" "$Y" "$W" "$H" 24)))")
HELD=$($XWD diff "$WORK/idle1" "$WORK/held" "$X" "$Y" "$W" "$H" 24)
body() { $XWD stats "$1" $((X + W * 2 / 7)) $((Y + H / 4)) $((W / 2)) $((H * 5 / 11)) 250 250 250 12; }
CAP_IDLE=$(body "$WORK/idle1"); CAP_HELD=$(body "$WORK/held")
echo "pet pixels changed: idle $IDLE, key held $HELD; key cap on the body: idle $CAP_IDLE, held $CAP_HELD"
python3 -c "import sys; sys.exit(0 if $HELD > 2 * $IDLE and $HELD > 0.005 else 1)" ||
  fail "the pet did not react to the held key"
python3 -c "import sys; sys.exit(0 if $CAP_HELD > 0.003 and $CAP_IDLE < 0.001 else 1)" ||
  fail "no key cap under the paw"

kill -TERM $APP
wait $APP || fail "app ended with status $?"
echo "ok"
