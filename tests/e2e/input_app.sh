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
# The checks below read the 2D cat's shapes; the 3D cat has its own test.
mkdir -p "$WORK/data/purrlin-pet"
printf '{"scale":1.0,"alwaysOnTop":true,"clickThroughLocked":false,"showKeyBubbles":true,"soundEnabled":true,"language":"auto","mcpEnabled":true,"renderMode":"2d"}' >"$WORK/data/purrlin-pet/settings.json"
enable_page_eval
start_app
wait_page_loaded
# The page's start-up has run to its end (its last global is installed).
until_page "typeof window.__niloDispatchCursor === 'function'"
[ "$(xdotool getactivewindow)" = "$OTHER" ] || fail "the other window lost the focus"

# Page calls traced as "kind vk", one a line.
records() {
  sed -n 's/^\[purrlin\] trace: input //p' "$WORK/app.log" |
    sed -E 's/.*\\"kind\\":\\"(key[A-Za-z]+)\\",\\"vk\\":([0-9]+).*/\1 \2/'
}
# Typed records: the Escapes of the warm-up are left out, whenever their traces come in.
typed() { records | grep -v ' 27$' || true; }
typed_at_least() { [ "$(typed | wc -l)" -ge "$1" ]; }
input_warm_up || { cat "$WORK/app.log"; fail "the page never took an input record"; }

xdotool type --delay 20 "cat 7"
xdotool key Return F5 KP_Enter
xdotool key shift+b  # Shift is released twice by xdotool: the second release is dropped
want="keyDown 67 keyUp 67 keyDown 65 keyUp 65 keyDown 84 keyUp 84 keyDown 32 keyUp 32 "
want+="keyDown 55 keyUp 55 keyDown 13 keyUp 13 keyDown 116 keyUp 116 keyDown 269 keyUp 269 "
want+="keyDown 160 keyDown 66 keyUp 160 keyUp 66 "
# The page answers each call in turn: wait for as many as were typed, then compare.
T0=$(date +%s%3N)
eventually typed_at_least "$(wc -w <<<"$want" | awk '{print $1 / 2}')" || true
echo "the page took the typed keys $(($(date +%s%3N) - T0)) ms after the last was sent"
got=$(typed | tr '\n' ' ')
threw=$(grep '^\[purrlin\] trace: input .*"error":' "$WORK/app.log" | head -3 || true)
[ -z "$threw" ] || fail "the page threw on input calls: $threw"
[ "$got" = "$want" ] || fail "page calls: got [$got], want [$want]"

# A held key puts a paw on it: the paw reaches down to the keyboard and the key's white cap shows
# over the cat's dark body; neither is there between two idle frames.
pet_geometry
BODY="$((X + W * 2 / 7)) $((Y + H / 4)) $((W / 2)) $((H * 5 / 11)) 250 250 250 12"
# shellcheck disable=SC2086
body() { $XWD stats "$1" $BODY; }
# The last typed key's cap has gone, and its paw has had the time of its way back (the frames of
# a second and a half, which a busy machine may draw late).
cap_gone() { cp "$FB" "$WORK/now"; python3 -c "import sys; sys.exit(0 if $(body "$WORK/now") < 0.001 else 1)"; }
wait_for "a key cap stays on the body" cap_gone
page_frames 90
cp "$FB" "$WORK/idle1"
for i in 2 3 4 5; do sleep 0.3; cp "$FB" "$WORK/idle$i"; done
# The idle cat breathes, blinks and looks about: the calmest of four idle pairs is the baseline.
IDLE=$(python3 -c "print(min($(for i in 1 2 3 4; do
  printf '%s,' "$($XWD diff "$WORK/idle$i" "$WORK/idle$((i + 1))" "$X" "$Y" "$W" "$H" 24)"; done)))")
# Idle, a white paw or bubble may cross the body now and then: the cleanest idle frame counts.
CAP_IDLE=$(python3 -c "print(min($(for i in 1 2 3 4 5; do printf '%s,' "$(body "$WORK/idle$i")"; done)))")
# Held: the screen is read from before the press on until the cap shows (or the bound passes).
# The cap lives a short time, which a starved page may draw in no frame and a busy sampler may
# miss: once the page has taken the press and drawn its frames, k is released and held again.
# shellcheck disable=SC2086
$XWD until "$FB" "$WORK/held" "$WAIT_LIMIT" $BODY 0.003 >"$WORK/held.share" & SAMPLER=$!
wait_for "the screen sampler never started" test -e "$WORK/held.ready"
took() { [ "$(records | grep -c "^$1\$")" -ge "$2" ]; }
presses=0
while kill -0 "$SAMPLER" 2>/dev/null; do
  presses=$((presses + 1))
  xdotool keydown k
  wait_for "the page never took press $presses of k" took "keyDown 75" "$presses"
  page_frames 30
  xdotool keyup k
  wait_for "the page never took release $presses of k" took "keyUp 75" "$presses"
done
wait "$SAMPLER" || true
CAP_HELD=$(cat "$WORK/held.share")
HELD=$($XWD diff "$WORK/idle1" "$WORK/held" "$X" "$Y" "$W" "$H" 24)
echo "pet pixels changed: idle $IDLE, key held $HELD; key cap on the body: idle $CAP_IDLE, held $CAP_HELD ($presses presses)"
python3 -c "import sys; sys.exit(0 if $HELD > $IDLE + 0.005 and $HELD > 0.005 else 1)" ||
  fail "the pet did not react to the held key"
python3 -c "import sys; sys.exit(0 if $CAP_HELD > 0.003 and $CAP_IDLE < 0.001 else 1)" ||
  fail "no key cap under the paw"

kill -TERM $APP
wait $APP || fail "app ended with status $?"
echo "ok"
