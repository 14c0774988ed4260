#!/usr/bin/env bash
# rivad in the running app: choosing it (as the menu does) loads its model and shows the yellow
# character in place of the cat, and a key typed into another window moves its hand down onto the
# keyboard. The shot of the chosen character is left in E2E_DIFF_DIR (or /tmp) to look at.
set -euo pipefail
BIN=${PURRLIN_TEST_BIN:?}  # the test build runs scripts in the page
ROOT=${PURRLIN_ROOT:?}

source "$(dirname "$0")/lib/xsession.sh"
source "$(dirname "$0")/lib/pet3d.sh"

PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
start_pet_3d "$(printf '{"scale":1.0,"alwaysOnTop":true,"clickThroughLocked":false,"showKeyBubbles":false,"soundEnabled":false,"language":"en-US","mcpEnabled":true,"mcpPort":%s,"keyboardLayout":"65"}' "$PORT")"
wait_screen drawn || fail "no 3D cat on the screen"

# Chosen as the menu chooses it: the breed, in 3D.
page "const s = await window.__purrlinIpc.invoke('get_settings');
      return (await window.__purrlinIpc.invoke('update_settings', { patch: { ...s, catBreed: 'rivad', renderMode: '3d' } })).catBreed" >/dev/null
until_page "window.__purrlinRivad5189Ready === true"
# The body's middle turns from the black cat's fur to rivad's yellow.
yellow() { $XWD stats "$1" $((X + W * 2 / 5)) $((Y + H / 3)) $((W / 5)) $((H / 6)) 250 215 70 60; }
shows_rivad() { python3 -c "import sys; sys.exit(0 if $(yellow "$1") > 0.6 else 1)"; }
wait_screen shows_rivad || fail "rivad is not on the screen (yellow share $(yellow "$WORK/screen.xwd"))"
echo "ok - choosing rivad shows it (yellow share $(yellow "$WORK/screen.xwd"))"
$XWD png "$WORK/screen.xwd" "${E2E_DIFF_DIR:-/tmp}/app_3d_rivad.png" "$X" "$Y" "$W" "$H"

# A typed "g": the keyboard hand comes in from its home keys onto the middle of the keyboard, in
# the band of the keys (the breathing body above it stays out of the measure).
measure_idle $((X + W / 4)) $((Y + H * 3 / 5)) $((W / 2)) $((H / 7))
cp "$FB" "$WORK/before.xwd"
xdotool keydown g
wait_screen changed || { xdotool keyup g; fail "no hand moved for a typed key (idle change $IDLE)"; }
xdotool keyup g
echo "ok - a typed key moves rivad's hand onto the keyboard (idle change $IDLE)"
