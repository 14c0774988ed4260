#!/usr/bin/env bash
# A plaza skin in the real app: a skin pack whose character is a figure of primitives, all in one
# bright green, is dropped in before start and becomes the pet: the 3D engine shows the figure in
# place of the cat (green fills part of the window, and the seated cat's dark coat is gone). The
# wardrobe page stores the skin's thumbnail with the figure in it. Going back to the black cat
# takes the figure away. E2E_SHOT=dir keeps the screenshots and the thumbnail.
set -euo pipefail
BIN=${PURRLIN_TEST_BIN:?} # the test build runs scripts in the pages
source "$(dirname "$0")/lib/xsession.sh"
need_tools xdotool xwininfo python3

start_x_session --no-compositor
export HOME="$WORK" LANG=C.UTF-8
DATA=$WORK/data/purrlin-pet
mkdir -p "$DATA/dropin-packs"

# Our own figure: a round body, a head, two arms and a tail, every primitive the same green.
python3 - "$DATA/dropin-packs/frog.json" <<'PY'
import json, sys
G = "#14dc3c"
prims = [
    {"shape": "ellipsoid", "mount": "body", "pos": [0, 0.52, 0], "scale": [0.46, 0.5, 0.4], "color": G},
    {"shape": "sphere", "mount": "head", "pos": [0, 1.16, 0.04], "scale": [0.36, 0.32, 0.32], "color": G},
    {"shape": "capsule", "mount": "leftArm", "from": [-0.38, 0.78, 0.04], "to": [-0.46, 0.42, 0.5], "radius": 0.09, "color": G},
    {"shape": "capsule", "mount": "rightArm", "from": [0.38, 0.78, 0.04], "to": [0.46, 0.42, 0.5], "radius": 0.09, "color": G},
    {"shape": "cone", "mount": "tail", "from": [0, 0.3, -0.32], "to": [0, 0.62, -0.78], "radius": 0.12, "color": G},
]
pack = {"kind": "purrlin_skin_package", "schemaVersion": 1, "id": "frog", "title": "frog",
        "preferredMode": "3d", "activateOnImport": True, "shortCode": "PL3D-FROG1",
        "skin": {"id": "frog", "name": "frog", "furColor": "#141314"},
        "procedural3d": {"primitives": prims}}
json.dump(pack, open(sys.argv[1], "w"))
PY

enable_page_eval
start_app
wait_page_loaded
until_page "typeof window.__niloDispatchInput === 'function'"
until_page '(await window.__purrlinIpc.invoke("get_settings")).catBreed === "frog-3d"'
until_page 'document.documentElement.dataset.petEngine === "3d"'
pet_geometry

# green SCREEN: the share of the pet window in the figure's green, lit or shaded.
green() { $XWD stats "$1" "$X" "$Y" "$W" "$H" 20 220 60 90; }
shot() {
  cp "$FB" "$WORK/screen.xwd"
  if [ -n "${E2E_SHOT:-}" ]; then mkdir -p "$E2E_SHOT" && $XWD png "$WORK/screen.xwd" "$E2E_SHOT/$1.png" "$X" "$Y" "$W" "$H"; fi
}
figure() { cp "$FB" "$WORK/screen.xwd"; python3 -c "import sys; sys.exit(0 if $(green "$WORK/screen.xwd") > 0.03 else 1)"; }
gone() { cp "$FB" "$WORK/screen.xwd"; python3 -c "import sys; sys.exit(0 if $(green "$WORK/screen.xwd") < 0.002 else 1)"; }

wait_for "the plaza figure never showed (green $(green "$FB"))" figure
shot plaza_figure
echo "ok - the plaza figure stands in for the cat ($(green "$WORK/screen.xwd") of the window is its green)"

# The wardrobe page draws and stores the skin's thumbnail: the figure, in its green.
page 'await window.__purrlinIpc.invoke("open_wardrobe_window"); return 0' >/dev/null
THUMB=$DATA/wardrobe-thumbs/cat-3d-frog-3d.thumb
wait_for "the wardrobe stored no thumbnail of the plaza skin: $(ls "$DATA/wardrobe-thumbs" 2>/dev/null | tr '\n' ' ')" test -s "$THUMB"
grep -q '^data:image/\(webp\|png\);base64,' "$THUMB" || fail "$THUMB is no image: $(head -c 40 "$THUMB")"
if [ -n "${E2E_SHOT:-}" ]; then
  mkdir -p "$E2E_SHOT"
  python3 -c "import base64,sys; d=open(sys.argv[1]).read(); open(sys.argv[2],'wb').write(base64.b64decode(d.split(',',1)[1]))" \
    "$THUMB" "$E2E_SHOT/cat-3d-frog-3d.img"
fi
# A good part of the drawn pixels must be the figure's green, lit or shaded (the rest is the
# desk; a thumbnail of the cat alone has none).
share=$(thumb_share "$THUMB" 20 200 60 70)
python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) > 0.1 else 1)" "$share" \
  || fail "the plaza skin's thumbnail does not show the figure (green share $share)"
page 'await window.__purrlinIpc.invoke("close_wardrobe_window"); return 0' >/dev/null
echo "ok - the wardrobe drew the plaza skin's thumbnail with the figure (green share $share)"

page "await window.__purrlinIpc.invoke('apply_wardrobe_skin', { id: 'black' }); return 0" >/dev/null
until_page '(await window.__purrlinIpc.invoke("get_settings")).catBreed === "black"'
wait_for "the figure stayed on the black cat (green $(green "$FB"))" gone
shot plain
echo "ok - the black cat is back without the figure"
