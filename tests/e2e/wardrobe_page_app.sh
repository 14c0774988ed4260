#!/usr/bin/env bash
# The wardrobe page in the real app with a community site on 127.0.0.1: a skin code pasted into the
# page is looked up on the site and worn; a bow tie code is imported and shows on the 2D pet; it
# comes off and is deleted from the page; the menu's wardrobe strip lists the skin and applies it.
set -euo pipefail
BIN=${PURRLIN_TEST_BIN:?} # the test build runs scripts in the pages
source "$(dirname "$0")/lib/xsession.sh"
need_tools xdotool xwininfo python3

start_x_session --no-compositor
export HOME="$WORK" LANG=C.UTF-8
python3 "$(dirname "$0")/tools/plaza_site.py" "$WORK/site.port" "$WORK/site.log" & PIDS+=($!)
eventually test -f "$WORK/site.port" || fail "the site server did not start"
SITE="http://127.0.0.1:$(cat "$WORK/site.port")"
DATA=$WORK/data/purrlin-pet
mkdir -p "$DATA"
printf '{"plazaBaseUrl":"%s/skins"}' "$SITE" >"$DATA/wardrobe.json"

enable_page_eval
start_app
wait_page_loaded
page 'const s = await window.__purrlinIpc.invoke("get_settings");
  await window.__purrlinIpc.invoke("update_settings", { patch: { ...s, renderMode: "2d", collarColor: "none",
    headphoneMode: "off", soundEnabled: false } }); return 0' >/dev/null
pet_geometry
page 'await window.__purrlinIpc.invoke("open_wardrobe_window"); return 0' >/dev/null
wait_window --onlyvisible --name '^Purrlin Wardrobe$' >/dev/null
eventually file_has "$WORK/app.log" "page wardrobe loaded" || fail "the wardrobe page never loaded"
wpage() { page "$1" 0 wardrobe; }
until_page_true() { [ "$(wpage "return !!($1)")" = true ]; }
wait_for "the wardrobe page drew no presets" until_page_true 'document.querySelector("#wardrobe-builtin-pills .w-tile")'
wstatus() { wpage 'return document.getElementById("wardrobe-import-status").textContent'; }
# paste CODE: types the code into the page's code box and presses its import button.
paste() {
  wpage "const i = document.getElementById('wardrobe-code-input'); i.value = '$1';
         document.getElementById('btn-wardrobe-import').click(); return 0" >/dev/null
}
status_has() { wstatus | grep -q -- "$1"; }

paste pl2d-site01
wait_for "the skin code was not imported: $(wstatus)" status_has '✓ 已导入并换装「站点小白猫」（PL2D-SITE01）'
grep -qx '/skins/api/skins/code/PL2D-SITE01' "$WORK/site.log" || fail "the site was not asked: $(cat "$WORK/site.log")"
state=$(page 'const s = await window.__purrlinIpc.invoke("get_settings");
  const w = await window.__purrlinIpc.invoke("get_wardrobe_state");
  return [s.catBreed, s.renderMode, w.importedSkins.map((k) => k.shortCode).join(",")]')
[ "$state" = '["site-cat-2d", "2d", "PL2D-SITE01"]' ] || fail "after the skin import: $state"
thumb=$DATA/wardrobe-thumbs/cat-2d-site-cat-2d.thumb
eventually test -s "$thumb" || fail "the page drew and stored no thumbnail of the new skin"
grep -q '^data:image/\(webp\|png\);base64,' "$thumb" || fail "the stored thumbnail is no image: $(head -c 40 "$thumb")"
echo "ok - a skin code pasted into the wardrobe page is looked up on the site and worn, with a drawn thumbnail"

# The pet's share of bow-tie red, on screens read until it passes the bar (or stays under it).
red_share() { $XWD stats "$FB" "$X" "$Y" "$W" "$H" 217 59 72 40; }
red_at_least() { python3 -c "import sys; sys.exit(0 if $(red_share) >= $1 else 1)"; }
red_below() { python3 -c "import sys; sys.exit(0 if $(red_share) < $1 else 1)"; }
wait_for "the pet shows bow-tie red before any bow tie" red_below 0.0005

paste PLA-BOWTIE
wait_for "the bow tie was not imported: $(wstatus)" status_has '✓ 已导入并佩戴「绅士丝绒蝴蝶领结」'
[ "$(page 'return (await window.__purrlinIpc.invoke("get_wardrobe_state")).activeAccessories.neck')" = '"red-bowtie"' ] ||
  fail "the bow tie is not worn"
wait_for "the bow tie never showed on the pet (red share $(red_share))" red_at_least 0.002
if [ -n "${E2E_SHOT:-}" ]; then $XWD png "$FB" "$E2E_SHOT" "$X" "$Y" "$W" "$H"; fi
echo "ok - the imported bow tie is worn and drawn on the pet (red share $(red_share))"

tile='document.querySelector("#wardrobe-acc-list [data-accessory-id=\"red-bowtie\"]")'
wpage "$tile.querySelector('[data-action=\"take-off\"]').click(); return 0" >/dev/null
until_off() { [ "$(page 'return (await window.__purrlinIpc.invoke("get_wardrobe_state")).activeAccessories.neck')" = null ]; }
wait_for "the bow tie stayed on" until_off
wait_for "the pet still shows the bow tie (red share $(red_share))" red_below 0.0005
echo "ok - taken off in the page, it leaves the pet"

wpage "$tile.querySelector('[data-action=\"delete\"]').click(); return 0" >/dev/null
gone() { [ "$(page 'return (await window.__purrlinIpc.invoke("get_wardrobe_state")).importedAccessories.some((a) => a.accessoryId === "red-bowtie")')" = false ]; }
wait_for "the bow tie is still in the wardrobe" gone
until_tile_gone() { [ "$(wpage "return !$tile")" = true ]; }
wait_for "the page still lists the bow tie" until_tile_gone
echo "ok - deleted from the page, it leaves the wardrobe"

# The menu's wardrobe strip: the adopted skin is a chip there, and a click puts it on again.
page 'const r = await window.__purrlinIpc.invoke("apply_wardrobe_skin", { id: "black" }); return r[0].catBreed' >/dev/null
page 'await window.__purrlinIpc.invoke("open_context_menu"); return 0' >/dev/null
eventually file_has "$WORK/app.log" "page menu loaded" || fail "the menu page never loaded"
menu_true() { [ "$(page "return !!($1)" 0 menu)" = true ]; }
chip='document.querySelector("#inline-imported-skins-list [data-skin-id=\"site-cat-2d\"]")'
wait_for "the menu strip does not list the adopted skin" menu_true "$chip && $chip.textContent.includes('站点小白猫')"
page "$chip.click(); return 0" 0 menu >/dev/null
worn_again() { [ "$(page 'return (await window.__purrlinIpc.invoke("get_settings")).catBreed')" = '"site-cat-2d"' ]; }
wait_for "the strip's chip did not put the skin on" worn_again
wait_for "the strip does not mark the skin it put on" menu_true "$chip.classList.contains('active')"
echo "ok - the menu's wardrobe strip lists the adopted skin and puts it on"
