#!/usr/bin/env bash
# The 3D cat's reactions in the running app: each expression hotkey (Alt+Shift+0..6) pressed in
# another window changes the 3D cat.
set -euo pipefail
BIN=${PURRLIN_TEST_BIN:?}  # the test build runs scripts in the page
ROOT=${PURRLIN_ROOT:?}
source "$(dirname "$0")/lib/xsession.sh"
source "$(dirname "$0")/lib/pet3d.sh"

start_pet_3d "$(printf '{"scale":1.0,"alwaysOnTop":true,"clickThroughLocked":false,"showKeyBubbles":true,"soundEnabled":true,"language":"en-US","mcpEnabled":true,"mcpPort":%s,"keyboardLayout":"65","expressionHotkeys":true,"renderMode":"3d"}' "$(free_port)")"
wait_screen drawn || fail "no 3D cat on the screen"
page 'window.__emotions = [];
      await window.__purrlinIpc.listen("nilo-pet-interaction", (e) => window.__emotions.push(e.payload.emotion));
      return 0' >/dev/null
measure_idle
# Awake to begin with: on a slow machine the idle cat may have dozed off by now, and the sleep
# hotkey would then change nothing.
wake_pet
settle || fail "the 3D cat never settled"

# Sleep first so that the wake hotkey has something to change; the others start from a calm cat.
for pair in 6:sleep 0:wake 1:happy 2:angry 3:boop 4:chin 5:dizzy; do
  digit=${pair%%:*} name=${pair#*:}
  cp "$FB" "$WORK/before.xwd"
  xdotool key --clearmodifiers alt+shift+"$digit"
  until_page "window.__emotions.at(-1) === '$name'"
  page 'window.__emotions = []; return 0' >/dev/null
  wait_screen changed || fail "Alt+Shift+$digit ($name) did not change the 3D cat (idle change $IDLE)"
  echo "ok - Alt+Shift+$digit ($name) changes the 3D cat"
  if [ "$name" != sleep ]; then
    # Back to calm before the next one (the app takes one expression per 160 ms).
    sleep 0.2
    xdotool key --clearmodifiers alt+shift+0
    until_page "window.__emotions.at(-1) === 'wake'"
    page 'window.__emotions = []; return 0' >/dev/null
    settle || fail "the cat never settled after $name"
  fi
done
