#!/usr/bin/env bash
# The desk's devices in the real app: each peripheral setting changed from the page reaches the 2D
# drawing (trackpad, drawing tablet, gamepad, headset with a red collar), each screen compared with
# its golden (UPDATE_GOLDEN=1 rewrites them) and each unlike the plain desk.
set -euo pipefail
BIN=${PURRLIN_TEST_BIN:?}  # the test build runs scripts in the page
ROOT=${PURRLIN_ROOT:?}
GOLDEN=$ROOT/tests/e2e/golden
source "$(dirname "$0")/lib/xsession.sh"

start_x_session
mkdir -p "$WORK/data/purrlin-pet"
enable_page_eval
printf '{"scale":1.0,"alwaysOnTop":true,"clickThroughLocked":false,"showKeyBubbles":true,"soundEnabled":false,"language":"en-US","mcpEnabled":false,"renderMode":"2d","catBreed":"calico"}' \
  >"$WORK/data/purrlin-pet/settings.json"
start_app
wait_page_loaded
until_page "typeof window.__niloDispatchCursor === 'function'"
until_page 'document.documentElement.dataset.petEngine === "2d"'
pet_geometry

# The idle cat breathes and blinks; the nearest of a few screens over a second counts.
MAX_SHARE=${MAX_SHARE:-0.012}
cp "$FB" "$WORK/plain.xwd"
$XWD png "$WORK/plain.xwd" "$WORK/plain.png" "$X" "$Y" "$W" "$H"
cp "$WORK/plain.png" "$WORK/last.png"

differs_from() {  # PNG...: the screen now differs from each by more than 0.4 % of its pixels
  local ref share
  cp "$FB" "$WORK/now.xwd"
  for ref in "$@"; do
    share=$($XWD golden "$WORK/now.xwd" "$X" "$Y" "$W" "$H" "$ref" 40)
    python3 -c "import sys; sys.exit(0 if $share > 0.004 else 1)" || return 1
  done
}

settled() {  # the screen barely changes between two looks: the device has dropped in
  cp "$FB" "$WORK/a.xwd"
  $XWD png "$WORK/a.xwd" "$WORK/a.png" "$X" "$Y" "$W" "$H"
  sleep 0.25
  cp "$FB" "$WORK/b.xwd"
  local share
  share=$($XWD golden "$WORK/b.xwd" "$X" "$Y" "$W" "$H" "$WORK/a.png" 40)
  python3 -c "import sys; sys.exit(0 if $share < 0.006 else 1)"
}

check() {  # name, settings patch (JSON object)
  local name=$1 patch=$2 golden=$GOLDEN/app_$1.png f share best=1
  page "const s = await window.__purrlinIpc.invoke('get_settings');
        await window.__purrlinIpc.invoke('update_settings', { patch: { ...s, ...$patch } }); return 0" >/dev/null
  # The drawing has changed once the screen is unlike both the plain desk and the case before.
  wait_for "$name never reached the drawing" differs_from "$WORK/plain.png" "$WORK/last.png"
  # The cat dozes off after a while without input and idles in small vignettes: wake it, which
  # also puts off the next vignette for a few seconds.
  page "await window.__purrlinIpc.invoke('broadcast_pet_interaction',
          { payload: { kind: 'emotion', emotion: 'wake' }, excludeMain: false }); return 0" >/dev/null
  wait_for "$name never came to rest" settled
  # Coming to rest can take long under load, long enough for a doze: wake it again, so that no
  # vignette starts within the next four seconds, and the nearest of screens over three counts.
  page "await window.__purrlinIpc.invoke('broadcast_pet_interaction',
          { payload: { kind: 'emotion', emotion: 'wake' }, excludeMain: false }); return 0" >/dev/null
  for i in $(seq 16); do cp "$FB" "$WORK/$name$i.xwd"; sleep 0.2; done
  $XWD png "$WORK/${name}16.xwd" "$WORK/last.png" "$X" "$Y" "$W" "$H"
  if [ "${UPDATE_GOLDEN:-}" = 1 ]; then
    $XWD png "$WORK/${name}16.xwd" "$golden" "$X" "$Y" "$W" "$H"
    echo "golden written: $name"
    return
  fi
  for i in $(seq 16); do
    share=$($XWD golden "$WORK/$name$i.xwd" "$X" "$Y" "$W" "$H" "$golden" 40)
    python3 -c "import sys; sys.exit(0 if $share < $best else 1)" && { best=$share; cp "$WORK/$name$i.xwd" "$WORK/$name.xwd"; }
  done
  echo "$name: $best of the pixels differ from the golden"
  python3 -c "import sys; sys.exit(0 if $best <= $MAX_SHARE else 1)" || {
    $XWD png "$WORK/$name.xwd" "${E2E_DIFF_DIR:-/tmp}/app_$name.png" "$X" "$Y" "$W" "$H"
    fail "$name differs from its golden (shot in ${E2E_DIFF_DIR:-/tmp}/app_$name.png)"
  }
}

check trackpad '{"trackpadEnabled": true}'
check tablet '{"trackpadEnabled": false, "tabletMode": "tablet"}'
check gamepad '{"tabletMode": "mouse", "gamepadMode": "on"}'
check headset_collar '{"gamepadMode": "off", "headphoneMode": "on", "collarColor": "red"}'
echo "ok"
