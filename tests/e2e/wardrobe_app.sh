#!/usr/bin/env bash
# The wardrobe in the real app: skin packs dropped in the drop-in folder before start are imported
# (the activating one becomes the cat, its cat is in the list), a pack that fails is moved aside and
# a symlink is left alone; the wardrobe window opens beside the pet with its page and closes again.
set -euo pipefail
BIN=${PURRLIN_TEST_BIN:?} # the test build runs scripts in the pages
source "$(dirname "$0")/lib/xsession.sh"
need_tools xdotool xwininfo python3

start_x_session --no-compositor
export HOME="$WORK" LANG=C.UTF-8
DATA=$WORK/data/purrlin-pet
DROP=$DATA/dropin-packs
mkdir -p "$DROP"
printf '{"scale":1.0,"alwaysOnTop":true,"clickThroughLocked":false,"soundEnabled":false,"language":"en-US","mcpEnabled":false,"autostart":false,"renderMode":"3d"}' \
  >"$DATA/settings.json"
cat >"$DROP/midnight.json" <<'PACK'
{"kind":"purrlin_skin_package","schemaVersion":1,"id":"midnight","shortCode":"PL-MIDNIGHT1",
 "title":"Midnight","preferredMode":"2d","activateOnImport":true,"preferredKeyboardLayout":"108",
 "skin":{"id":"midnight","name":"Midnight","furColor":"#2b2346"},
 "accessories":{"headTop":"witch-hat","headset":false}}
PACK
printf '{"kind":"purrlin_skin_package","skin":"not a skin"}' >"$DROP/broken.json"
printf '{"kind":"purrlin_skin_package","id":"elsewhere","skin":{"id":"e","name":"E","furColor":"#ffffff"}}' >"$WORK/outside.json"
ln -s "$WORK/outside.json" "$DROP/linked.json"

enable_page_eval
start_app
wait_page_loaded

[ -f "$DROP/midnight.json.imported" ] || fail "the pack was not renamed: $(ls "$DROP")"
[ -f "$DROP/broken.json.failed" ] || fail "the failing pack was not moved aside: $(ls "$DROP")"
[ -L "$DROP/linked.json" ] || fail "the symlinked pack was touched: $(ls "$DROP")"
grep -q 'dropin pack import skipped (.*broken.json)' "$WORK/app.log" || fail "no line for the failing pack"
echo "ok - drop-in folder: imported, failing pack moved aside, symlink left alone"

until_page '(await window.__purrlinIpc.invoke("get_cats")).some((c) => c.id === "midnight-2d" && c.name === "Midnight")'
[ "$(page 'return (await window.__purrlinIpc.invoke("get_cats")).some((c) => c.id === "elsewhere-3d")')" = false ] ||
  fail "the symlinked pack was imported"
state=$(page 'const s = await window.__purrlinIpc.invoke("get_settings");
  const w = await window.__purrlinIpc.invoke("get_wardrobe_state");
  return [s.catBreed, s.renderMode, s.keyboardLayout, w.importedSkins.map((k) => k.id).join(","), w.activeAccessories.headTop]')
[ "$state" = '["midnight-2d", "2d", "108", "midnight-2d", "witch-hat"]' ] || fail "after the import: $state"
python3 - "$DATA/wardrobe.json" <<'PY' || fail "wardrobe.json does not hold the import"
import json, sys
w = json.load(open(sys.argv[1]))
assert list(w)[:3] == ["plazaBaseUrl", "activeAccessories", "activeAssetSkinId"], list(w)
assert [s["id"] for s in w["importedSkins"]] == ["midnight-2d"]
assert [a["id"] for a in w["importedAccessories"]] == ["acc-2d-headTop-witch-hat"]
PY
echo "ok - the imported skin is the selected cat, in get_cats and in wardrobe.json"

pet_geometry
page 'await window.__purrlinIpc.invoke("open_wardrobe_window"); return 0' >/dev/null
WR=$(wait_window --onlyvisible --name '^Purrlin Wardrobe$')
eventually file_has "$WORK/app.log" "page wardrobe loaded" || fail "the wardrobe page never loaded"
g=$(xwininfo -id "$WR")
WX=$(awk '/Absolute upper-left X:/{print $4}' <<<"$g"); WW=$(awk '/Width:/{print $2}' <<<"$g")
WH=$(awk '/Height:/{print $2}' <<<"$g")
[ $((WX + WW)) -le $((X + 1)) ] || [ "$WX" -ge $((X + W - 1)) ] ||
  fail "the wardrobe ($WX+$WW) covers the pet ($X+$W)"
[ "$WH" -ge 300 ] || fail "the wardrobe is only $WH px tall"
[ "$(page 'return document.title' 0 wardrobe)" = '"Purrlin Wardrobe"' ] || fail "the wardrobe window has no page"
[ "$(page 'return !!document.getElementById("wardrobe-panel")' 0 wardrobe)" = true ] ||
  fail "the wardrobe page has no panel"
if [ -n "${E2E_SHOT:-}" ]; then $XWD png "$FB" "$E2E_SHOT" 0 0 1280 800; fi
echo "ok - the wardrobe window opens beside the pet ($WX+$WW, pet $X+$W) with its page"

page 'await window.__purrlinIpc.invoke("close_wardrobe_window"); return 0' >/dev/null
hidden() { [ -z "$(xdotool search --onlyvisible --name '^Purrlin Wardrobe$' 2>/dev/null)" ]; }
wait_for "the wardrobe window stayed on screen" hidden
page 'await window.__purrlinIpc.invoke("open_wardrobe_window"); return 0' >/dev/null
wait_window --onlyvisible --name '^Purrlin Wardrobe$' >/dev/null
page 'document.getElementById("btn-close-wardrobe").click(); return 0' 0 wardrobe >/dev/null
wait_for "the close button did not hide the wardrobe" hidden
echo "ok - the wardrobe window closes from the pet page and from its own close button"
