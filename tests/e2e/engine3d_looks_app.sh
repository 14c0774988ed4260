#!/usr/bin/env bash
# The 3D cat's accessories in the running app: with headphoneMode "on" and a collar colour (the
# black cat's default name tag on it) the headset and the tag show on the 3D cat (screen golden),
# and they go when switched off (UPDATE_GOLDEN=1 rewrites the golden).
set -euo pipefail
BIN=${PURRLIN_TEST_BIN:?}  # the test build runs scripts in the page
ROOT=${PURRLIN_ROOT:?}
GOLDEN=$ROOT/tests/e2e/golden
source "$(dirname "$0")/lib/xsession.sh"
source "$(dirname "$0")/lib/pet3d.sh"

start_pet_3d "$(printf '{"scale":1.0,"alwaysOnTop":true,"clickThroughLocked":false,"showKeyBubbles":true,"soundEnabled":true,"language":"en-US","mcpEnabled":true,"mcpPort":%s,"keyboardLayout":"65","renderMode":"3d","headphoneMode":"on","collarColor":"blue"}' "$(free_port)")"
# The name tag covers part of the body's middle: most of it is still the dark coat.
dressed() { python3 -c "import sys; sys.exit(0 if $(body_share "$1") > 0.45 else 1)"; }
wait_screen dressed || fail "no 3D cat on the screen"

# Left alone the cat dozes off within half a minute of its clock, however slowly the machine draws
# it: woken, it also puts off its idle acts, and the screen is read until it rests on the golden.
wake_pet
match_screen "$GOLDEN/app_3d_headset_tag.png" "$WORK/dressed.xwd" "$X" "$Y" "$W" "$H" 0.03
echo "ok - the headset and the name tag show on the 3D cat"
# How much the awake cat changes by itself, and the picture the change below is held against: taken
# once the screen rests on the golden, when the cat is calm (woken, it perks up for a while).
measure_idle
cp "$WORK/last.xwd" "$WORK/dressed.xwd"

# Taking them off changes the cat where they were.
page "const s = await window.__purrlinIpc.invoke('get_settings');
      await window.__purrlinIpc.invoke('update_settings', { patch: { ...s, headphoneMode: 'off', collarColor: 'none' } });
      return 0" >/dev/null
cp "$WORK/dressed.xwd" "$WORK/before.xwd"
wait_screen changed || fail "switching the headset and collar off changed nothing"
echo "ok - switched off, they go"
