#!/usr/bin/env bash
# A community hat from a site on 127.0.0.1, imported in the wardrobe page of an app that shows only
# the 3D cat (it started in 3D, so no 2D engine was made): the hat is drawn on the live cat once its
# description has loaded, with nothing else changed to bring it.
set -euo pipefail
BIN=${PURRLIN_TEST_BIN:?} # the test build runs scripts in the pages
source "$(dirname "$0")/lib/xsession.sh"
source "$(dirname "$0")/lib/pet3d.sh"
need_tools xdotool xwininfo xmessage python3

export HOME="$WORK" LANG=C.UTF-8
python3 "$(dirname "$0")/tools/plaza_site.py" "$WORK/site.port" "$WORK/site.log" & PIDS+=($!)
eventually test -f "$WORK/site.port" || fail "the site server did not start"
SITE="http://127.0.0.1:$(cat "$WORK/site.port")"
mkdir -p "$WORK/data/purrlin-pet"
printf '{"plazaBaseUrl":"%s/skins"}' "$SITE" >"$WORK/data/purrlin-pet/wardrobe.json"
start_pet_3d '{"renderMode":"3d","language":"en-US","soundEnabled":false,"headphoneMode":"off","collarColor":"none","catBreed":"black"}'
wait_screen drawn || fail "the 3D cat was never drawn"

# The hat's magenta on the pet, on screens read until it passes the bar (or stays under it).
magenta() { $XWD stats "$1" "$X" "$Y" "$W" "$H" 235 20 235 70; }
has_hat() { python3 -c "import sys; sys.exit(0 if $(magenta "$1") >= 0.002 else 1)"; }
no_hat() { ! has_hat "$1"; }
wait_screen no_hat || fail "the pet shows magenta before any hat ($(magenta "$WORK/screen.xwd"))"

page 'await window.__purrlinIpc.invoke("open_wardrobe_window"); return 0' >/dev/null
wait_window --onlyvisible --name '^Purrlin Wardrobe$' >/dev/null
eventually file_has "$WORK/app.log" "page wardrobe loaded" || fail "the wardrobe page never loaded"
wpage() { page "$1" 0 wardrobe; }
wstatus() { wpage 'return document.getElementById("wardrobe-import-status").textContent'; }
status_has() { wstatus | grep -q -- "$1"; }
wpage "const i = document.getElementById('wardrobe-code-input'); i.value = 'PLA-SITEHAT';
       document.getElementById('btn-wardrobe-import').click(); return 0" >/dev/null
wait_for "the hat was not imported: $(wstatus)" status_has '✓ 已导入并佩戴「站点洋红帽」'
grep -qx '/api/v1/accessories/code/PLA-SITEHAT' "$WORK/site.log" || fail "the site was not asked: $(cat "$WORK/site.log")"
worn() { [ "$(page 'return (await window.__purrlinIpc.invoke("get_wardrobe_state")).activeAccessories.communitySlotMeta?.headTop?.id ?? null')" = '"community:site-hat"' ]; }
wait_for "the hat is not worn" worn
[ "$(page 'return document.documentElement.dataset.petEngine')" = '"3d"' ] || fail "the pet left 3D"
wait_screen has_hat || fail "the hat never showed on the 3D cat (magenta share $(magenta "$WORK/screen.xwd"))"
if [ -n "${E2E_SHOT:-}" ]; then $XWD png "$WORK/screen.xwd" "$E2E_SHOT" "$X" "$Y" "$W" "$H"; fi
echo "ok - a community hat imported in the wardrobe is drawn on the live 3D cat (magenta share $(magenta "$WORK/screen.xwd"))"
