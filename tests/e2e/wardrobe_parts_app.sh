#!/usr/bin/env bash
# Painted parts in the real app: a skin pack whose 2D parts (head, body, tail) are painted magenta
# is dropped in before start and becomes the cat: the 2D cat shows the paint. A second package with
# the same paint as 3D parts, imported from the page, shows it on the 3D cat; going back to the
# plain black cat takes it off. The wardrobe page stores the painted skin's thumbnail and one of a
# 3D hat. E2E_SHOT=dir keeps the screenshots and the thumbnails.
set -euo pipefail
BIN=${PURRLIN_TEST_BIN:?} # the test build runs scripts in the pages
source "$(dirname "$0")/lib/xsession.sh"
need_tools xdotool xwininfo python3

start_x_session --no-compositor
export HOME="$WORK" LANG=C.UTF-8
DATA=$WORK/data/purrlin-pet
mkdir -p "$DATA/dropin-packs"

# Our own paint: a magenta picture with a pale stripe, at each template's size, as data URLs.
python3 - "$WORK" <<'PY'
import base64, json, struct, sys, zlib
def png(w, h):
    rows = b""
    for y in range(h):
        px = bytes((250, 240, 250, 255)) if (y // 16) % 4 == 0 else bytes((235, 20, 205, 255))
        rows += b"\0" + px * w
    def chunk(t, d):
        return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)
    ihdr = struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")
    return "data:image/png;base64," + base64.b64encode(data).decode()
parts = {"head": png(400, 320), "body": png(380, 380), "tail": png(380, 260)}
record = {k: {"croppedDataUrl": v} for k, v in parts.items()}
def pack(pid, key, mode, activate):
    return {"kind": "purrlin_skin_package", "schemaVersion": 1, "id": pid, "title": pid,
            "preferredMode": mode, "activateOnImport": activate,
            "skin": {"id": pid, "name": pid, "furColor": "#2b2b30"}, key: record}
work = sys.argv[1]
json.dump(pack("paint", "customParts2D", "2d", True), open(work + "/data/purrlin-pet/dropin-packs/paint.json", "w"))
p3 = pack("paint", "customParts3D", "3d", False)
p3["accessories"] = {"headTop": "witch-hat", "headset": False}
json.dump(p3, open(work + "/paint3d.json", "w"))
PY

enable_page_eval
start_app
wait_page_loaded
until_page "typeof window.__niloDispatchInput === 'function'"
until_page '(await window.__purrlinIpc.invoke("get_settings")).catBreed === "paint-2d"'
until_page 'document.documentElement.dataset.petEngine === "2d"'
pet_geometry

# magenta SCREEN: the share of the pet window painted in the part's magenta (lit or not).
magenta() { $XWD stats "$1" "$X" "$Y" "$W" "$H" 235 20 205 60; }
shot() {
  cp "$FB" "$WORK/screen.xwd"
  if [ -n "${E2E_SHOT:-}" ]; then mkdir -p "$E2E_SHOT" && $XWD png "$WORK/screen.xwd" "$E2E_SHOT/$1.png" "$X" "$Y" "$W" "$H"; fi
}
painted() { cp "$FB" "$WORK/screen.xwd"; python3 -c "import sys; sys.exit(0 if $(magenta "$WORK/screen.xwd") > $1 else 1)"; }
bare() { cp "$FB" "$WORK/screen.xwd"; python3 -c "import sys; sys.exit(0 if $(magenta "$WORK/screen.xwd") < 0.002 else 1)"; }

wait_for "the 2D cat never showed its painted parts (magenta $(magenta "$FB"))" painted 0.03
shot parts_2d
echo "ok - the 2D cat wears its painted head, body and tail ($(magenta "$WORK/screen.xwd") of the window)"

page "const pkg = $(cat "$WORK/paint3d.json");
      await window.__purrlinIpc.invoke('import_wardrobe_skin', { payload: pkg });
      return 0" >/dev/null
until_page '(await window.__purrlinIpc.invoke("get_settings")).catBreed === "paint-3d"'
until_page 'document.documentElement.dataset.petEngine === "3d"'
wait_for "the 3D cat never showed its painted parts (magenta $(magenta "$FB"))" painted 0.03
shot parts_3d
echo "ok - the 3D cat wears the painted parts ($(magenta "$WORK/screen.xwd") of the window)"

# The wardrobe page draws and stores the painted skin's picture and the hat's.
page 'await window.__purrlinIpc.invoke("open_wardrobe_window"); return 0' >/dev/null
THUMBS=$DATA/wardrobe-thumbs
thumbs_drawn() { [ -s "$THUMBS/cat-3d-paint-3d.thumb" ] && compgen -G "$THUMBS/acc-3d-witch-hat-*.thumb" >/dev/null; }
wait_for "the wardrobe stored no thumbnails: $(ls "$THUMBS" 2>/dev/null | tr '\n' ' ')" thumbs_drawn
for f in "$THUMBS/cat-3d-paint-3d.thumb" "$THUMBS"/acc-3d-witch-hat-*.thumb; do
  grep -q '^data:image/\(webp\|png\);base64,' "$f" || fail "$f is no image: $(head -c 40 "$f")"
  if [ -n "${E2E_SHOT:-}" ]; then
    python3 -c "import base64,sys; d=open(sys.argv[1]).read(); open(sys.argv[2],'wb').write(base64.b64decode(d.split(',',1)[1]))" \
      "$f" "$E2E_SHOT/$(basename "$f" .thumb).img"
  fi
done
page 'await window.__purrlinIpc.invoke("close_wardrobe_window"); return 0' >/dev/null
echo "ok - the wardrobe drew the painted skin's and the 3D hat's thumbnails"

page "await window.__purrlinIpc.invoke('apply_wardrobe_skin', { id: 'black' }); return 0" >/dev/null
wait_for "the paint stayed on the plain cat (magenta $(magenta "$FB"))" bare
shot plain
echo "ok - the plain cat has no paint"
