#!/usr/bin/env bash
# Fishing on the 3D cat in the real app: started from the menu's command it shows the boat scene
# (screen golden), the cat casts by itself in companion mode, a summoned crown bite is landed by
# the cat, the catch is held up with its result card (card golden) and the crown choice, "Wear
# Now" puts the crown on in fishing.json, the exit button gives the desk back, and rivad fishes
# in its own pose.
set -euo pipefail
BIN=${PURRLIN_TEST_BIN:?} # the test build runs scripts in the pages
ROOT=${PURRLIN_ROOT:?}
GOLDEN=$ROOT/tests/e2e/golden
source "$(dirname "$0")/lib/xsession.sh"
need_tools xdotool xwininfo python3
source "$(dirname "$0")/lib/fishing.sh"
source "$(dirname "$0")/lib/pet3d.sh"

export LANG=C.UTF-8
unset LC_ALL LC_MESSAGES
json_of() { python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print(json.dumps(eval(sys.argv[2], {}, {"d": d})))' "$@"; }
mkdir -p "$WORK/data/purrlin-pet"
# Manual play: the cat waits at the pond until told otherwise.
printf '{"ruleMode":"casual","playMode":"manual","caughtCount":0}' >"$WORK/data/purrlin-pet/fishing.json"
start_pet_3d "$(printf '{"scale":1.0,"alwaysOnTop":true,"clickThroughLocked":false,"showKeyBubbles":true,"soundEnabled":false,"language":"en-US","mcpEnabled":false,"mcpPort":%s,"autostart":false,"renderMode":"3d"}' "$(free_port)")"
DATA=$WORK/data/purrlin-pet

fishing_command '{ action: "start" }'
until_page 'document.getElementById("fishing-hud-canvas").dataset.stage === "3d"'
until_page 'document.getElementById("fishing-hud-canvas").dataset.phase === "idle"'
until_page '/∞/.test(document.querySelector(".pl-fish-casts-pill").textContent)'
[ "$(page 'return document.documentElement.dataset.petEngine')" = '"3d"' ] || fail "fishing left the 3D cat"
echo "ok - fishing starts on the 3D cat with the boat stage, idle in manual mode"
# The camera eases to the pond; then the boat, pond, bucket and rod fill the window. A busy machine
# stretches the ease, so the band is shot again until it has come to rest.
# The boat, bucket and rod: the band between the cat above (it blinks, breathes and looks about)
# and the pond below (its surface and rim ripple); the whole view is kept beside the diff shots.
match_screen "$GOLDEN/fishing_3d_boat.png" "$WORK/boat.xwd" "$X" $((Y + H / 2)) "$W" $((H / 5)) 0.05
$XWD png "$WORK/boat.xwd" "${E2E_DIFF_DIR:-/tmp}/fishing_3d_boat_full.png" "$X" "$Y" "$W" "$H"

# Companion mode: the idle cat casts at once and the bobber lands. The page keeps the phases it
# went through: some last less than a look from outside takes on a busy machine.
record_hud
mark=$(hud_mark)
fishing_command '{ action: "set-play-mode", mode: "companion" }'
until_seen "$mark" 'h.phase === "casting"'
until_seen "$mark" 'h.phase === "waiting"'
echo "ok - in companion mode the cat casts and the bobber lands"

# A crown bite, left to the cat: it reels it in and holds it up. Its card shows for a few seconds
# of the scene's clock, fewer than a busy machine may take to copy the screen, so the page puts
# the pointer on the card as it pops in, which holds it there (drawn a little larger).
xdotool mousemove 0 0
page 'const c = document.getElementById("fishing-hud-canvas");
  new MutationObserver(() => {
    if (c.dataset.card !== "crown" || c.dataset.cardAt === undefined) return;
    const r = c.getBoundingClientRect(), [x, y] = c.dataset.cardAt.split(" ").map(Number);
    window.dispatchEvent(new MouseEvent("mousemove", { clientX: r.left + x, clientY: r.top + y }));
  }).observe(c, { attributes: true, attributeFilter: ["data-card", "data-card-at"] });
  return 0' >/dev/null
mark=$(hud_mark)
fishing_command '{ action: "summon-test", catchId: "crown" }'
until_seen "$mark" 'h.phase === "bite"'
until_seen "$mark" 'h.phase === "auto_reeling"'
until_seen "$mark" 'h.phase === "caught"'
until_page 'document.getElementById("fishing-hud-canvas").dataset.card === "crown"'
read -r KX KY < <(hud cardAt)
until_page '!document.getElementById("fishing-crown-choice").classList.contains("hidden")'
echo "ok - the cat lands the crown bite; the result card and the crown choice show"
# The card beside the head, once the catch has flown to the paws and the stars and labels have
# left it (the held crown turns and sparkles; the card holds still under the pointer).
match_screen "$GOLDEN/fishing_3d_card.png" "$WORK/caught.xwd" $((X + KX - 32)) $((Y + KY - 32)) 64 64 0.05
$XWD png "$WORK/caught.xwd" "${E2E_DIFF_DIR:-/tmp}/fishing_3d_caught.png" "$X" "$Y" "$W" "$H"
crown_in_file() { [ "$(json_of "$DATA/fishing.json" '[d["dexCounts"]["crown"], d["crownUnlocked"], d["goldRodUnlocked"]]')" = '[1, true, true]' ]; }
wait_for "the crown never reached fishing.json" crown_in_file

page 'document.querySelector(".pl-crown-choice-btn.wear").click(); return 0' >/dev/null
until_page 'document.getElementById("fishing-crown-choice").classList.contains("hidden")'
worn() { [ "$(json_of "$DATA/fishing.json" 'd["wearCrown"]')" = true ]; }
wait_for "Wear Now did not put the crown on in fishing.json" worn
echo "ok - Wear Now puts the crown on"

page 'document.querySelector(".pl-fish-exit-btn").click(); return 0' >/dev/null
until_page 'document.getElementById("fishing-top-bar").classList.contains("hidden")'
until_page 'document.getElementById("fishing-hud-canvas").dataset.phase === undefined'
stopped() { [ "$(json_of "$DATA/fishing.json" 'd["active"]')" = false ]; }
wait_for "fishing.json does not say fishing stopped" stopped
[ "$(page 'return document.documentElement.dataset.petEngine')" = '"3d"' ] || fail "the 3D cat went away"
echo "ok - the exit button ends fishing on the 3D cat"

# rivad fishes in its own pose: its yellow body sits in the boat, the rod in its hands.
choose_breed rivad
until_page 'window.__purrlinRivad5189Ready === true'
fishing_command '{ action: "start" }'
until_page 'document.getElementById("fishing-hud-canvas").dataset.stage === "3d"'
yellow() { $XWD stats "$1" $((X + W * 2 / 5)) $((Y + H / 3)) $((W / 5)) $((H / 6)) 250 215 70 60; }
seated() { cp "$FB" "$WORK/rivad.xwd"; python3 -c "import sys; sys.exit(0 if $(yellow "$WORK/rivad.xwd") > 0.3 else 1)"; }
eventually seated || fail "rivad is not fishing on the screen (yellow share $(yellow "$WORK/rivad.xwd"))"
$XWD png "$WORK/rivad.xwd" "${E2E_DIFF_DIR:-/tmp}/fishing_3d_rivad.png" "$X" "$Y" "$W" "$H"
echo "ok - rivad fishes from the boat"
