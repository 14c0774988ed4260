#!/usr/bin/env bash
# The 3D cat's accessories and reactions in the running app: with headphoneMode "on" and a collar
# colour (the black cat's default name tag on it) the headset and the tag show on the 3D cat
# (screen golden, and they go when switched off); each expression hotkey (Alt+Shift+0..6) pressed
# in another window changes the 3D cat (UPDATE_GOLDEN=1 rewrites the golden).
set -euo pipefail
BIN=${PURRLIN_TEST_BIN:?}  # the test build runs scripts in the page
ROOT=${PURRLIN_ROOT:?}
GOLDEN=$ROOT/tests/e2e/golden
source "$(dirname "$0")/lib/xsession.sh"
source "$(dirname "$0")/lib/pet3d.sh"
fail() { echo "FAIL: $*" >&2; [ -f "$WORK/app.log" ] && tail -20 "$WORK/app.log" >&2; exit 1; }

start_pet_3d "$(printf '{"scale":1.0,"alwaysOnTop":true,"clickThroughLocked":false,"showKeyBubbles":true,"soundEnabled":true,"language":"en-US","mcpEnabled":true,"mcpPort":%s,"keyboardLayout":"65","expressionHotkeys":true,"renderMode":"3d","headphoneMode":"on","collarColor":"blue"}' "$(free_port)")"
# The name tag covers part of the body's middle: most of it is still the dark coat.
dressed() { python3 -c "import sys; sys.exit(0 if $(body_share "$1") > 0.45 else 1)"; }
wait_screen dressed || fail "no 3D cat on the screen"

# The checks below look at the head and neck, where the props sit and the reactions show (and a
# smaller crop is quicker to compare).
HX=$((X + W / 4)) HY=$Y HW=$((W / 2)) HH=$((H / 2))
# How much of it changes by itself (breathing, the gaze) between two copies 0.4 s apart: the
# middle of five, so that one blink does not count.
DIFFS=()
cp "$FB" "$WORK/last.xwd"
for _ in 1 2 3 4 5; do
  sleep 0.4
  cp "$FB" "$WORK/now.xwd"
  DIFFS+=("$($XWD diff "$WORK/last.xwd" "$WORK/now.xwd" "$HX" "$HY" "$HW" "$HH" 24)")
  cp "$WORK/now.xwd" "$WORK/last.xwd"
done
IDLE=$(printf '%s\n' "${DIFFS[@]}" | sort -g | sed -n 3p)
# settle: waits until the pet changes no more than when idle.
settle() {
  local d
  cp "$FB" "$WORK/last.xwd"
  for _ in $(seq 50); do
    sleep 0.4
    cp "$FB" "$WORK/now.xwd"
    d=$($XWD diff "$WORK/last.xwd" "$WORK/now.xwd" "$HX" "$HY" "$HW" "$HH" 24)
    cp "$WORK/now.xwd" "$WORK/last.xwd"
    python3 -c "import sys; sys.exit(0 if $d <= max(0.01, 1.5 * $IDLE) else 1)" && return 0
  done
  return 1
}
settle || fail "the 3D cat never settled"
cp "$WORK/last.xwd" "$WORK/dressed.xwd"
match_golden "$GOLDEN/app_3d_headset_tag.png" "$WORK/dressed.xwd" "$X" "$Y" "$W" "$H" 0.03
echo "ok - the headset and the name tag show on the 3D cat"

# Taking them off changes the cat where they were.
page "const s = await window.__purrlinIpc.invoke('get_settings');
      await window.__purrlinIpc.invoke('update_settings', { patch: { ...s, headphoneMode: 'off', collarColor: 'none' } });
      return 0" >/dev/null
cp "$WORK/dressed.xwd" "$WORK/before.xwd"
changed() {
  python3 -c "import sys; sys.exit(0 if $($XWD diff "$WORK/before.xwd" "$1" "$HX" "$HY" "$HW" "$HH" 24) > max(0.02, 3 * $IDLE) else 1)"
}
wait_screen changed || fail "switching the headset and collar off changed nothing"
echo "ok - switched off, they go"
settle || fail "the 3D cat never settled"

# Sleep first so that the wake hotkey has something to change; the others start from a calm cat.
for pair in 6:sleep 0:wake 1:happy 2:angry 3:boop 4:chin 5:dizzy; do
  digit=${pair%%:*} name=${pair#*:}
  cp "$FB" "$WORK/before.xwd"
  xdotool key --clearmodifiers alt+shift+"$digit"
  wait_screen changed || fail "Alt+Shift+$digit ($name) did not change the 3D cat (idle change $IDLE)"
  echo "ok - Alt+Shift+$digit ($name) changes the 3D cat"
  if [ "$name" != sleep ]; then
    # Back to calm before the next one.
    xdotool key --clearmodifiers alt+shift+0
    settle || fail "the cat never settled after $name"
  fi
done
