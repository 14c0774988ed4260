#!/usr/bin/env bash
# Knitting in the running app: the 3D cat left alone knits (the session is counted in
# knitting.json at once), finishes the Santa hat when the knitted time reaches 5400 s, wears it and
# says so in its bubble; the bubble's close mark is remembered, and all of it survives a restart.
# A head-top piece chosen in the wardrobe then takes the hat off, and the hat put on again hides it.
# SHOTS=DIR keeps the screens of the knitting and the finished hat.
set -euo pipefail
BIN=${PURRLIN_TEST_BIN:?} # the test build runs scripts in the page
source "$(dirname "$0")/lib/xsession.sh"
need_tools xdotool python3
source "$(dirname "$0")/lib/pet3d.sh"
SHOTS=${SHOTS:-$WORK}
DATA=$WORK/data/purrlin-pet
json_of() { python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print(json.dumps(eval(sys.argv[2], {}, {"d": d})))' "$@" 2>/dev/null; }

# Six seconds short of the hat, two sessions behind it.
mkdir -p "$DATA"
printf '{"enabled":true,"totalSeconds":5394,"sessionsCount":2}' >"$DATA/knitting.json"
SETTINGS=$(printf '{"scale":1.0,"alwaysOnTop":true,"clickThroughLocked":false,"showKeyBubbles":true,"soundEnabled":false,"language":"en-US","mcpEnabled":false,"mcpPort":%s,"autostart":false,"keyboardLayout":"65","renderMode":"3d"}' "$(free_port)")
start_pet_3d "$SETTINGS"
wait_screen drawn || fail "no 3D cat on the screen"

# Nobody touches anything: after ten idle seconds a session begins and is synced at once.
sessions_at() { [ "$(json_of "$DATA/knitting.json" 'd.get("sessionsCount", 0)')" = "$1" ]; }
wait_for "no knitting session reached knitting.json" sessions_at 3
cp "$FB" "$WORK/knitting.xwd"
$XWD png "$WORK/knitting.xwd" "$SHOTS/knitting.png" "$X" "$Y" "$W" "$H"
echo "ok - the idle 3D cat knits: sessionsCount 3 in knitting.json"

# The hat is finished within the session: unlocked, worn, the bubble shows.
unlocked() { [ "$(json_of "$DATA/knitting.json" '[d.get("santaHatUnlocked"), d.get("wearSantaHat"), d.get("totalSeconds", 0) >= 5400]')" = "[true, true, true]" ]; }
wait_for "the Santa hat never got finished in knitting.json" unlocked
until_page '!document.getElementById("santa-hat-bubble").classList.contains("hidden")'
TEXT=$(page 'return document.getElementById("santa-hat-bubble-text").textContent')
[ "$TEXT" = '"While you rested, I knitted a Santa hat myself!"' ] || fail "bubble text $TEXT"
cp "$FB" "$WORK/hat.xwd"
$XWD png "$WORK/hat.xwd" "$SHOTS/hat.png" "$X" "$((Y > 60 ? Y - 60 : 0))" "$W" "$((H + 60))"
echo "ok - at 5400 s the cat wears the Santa hat and says so: $TEXT"

# The close mark dismisses the bubble for good.
page 'document.getElementById("btn-santa-hat-bubble-close").click(); return 0' >/dev/null
until_page 'document.getElementById("santa-hat-bubble").classList.contains("hidden")'
dismissed() { [ "$(json_of "$DATA/knitting.json" 'd.get("santaHatBubbleDismissed")')" = true ]; }
wait_for "the dismissed bubble never reached knitting.json" dismissed
echo "ok - the close mark hides the bubble and knitting.json remembers it"

# A restart keeps the hat, worn, and the bubble stays closed.
kill "$APP"
wait "$APP" 2>/dev/null || true
start_app
wait_page_loaded
until_page 'document.documentElement.dataset.petEngine === "3d"'
until_page '(() => { const k = JSON.parse(localStorage.getItem("purrlin_knitting_v1") || "{}"); return k.santaHatUnlocked === true && k.wearSantaHat === true && k.totalSeconds >= 5400 && k.sessionsCount >= 3; })()'
page_true 'document.getElementById("santa-hat-bubble").classList.contains("hidden")' ||
  fail "the dismissed bubble came back after the restart"
unlocked || fail "knitting.json lost the hat across the restart"
echo "ok - after a restart the hat is still finished and worn, the bubble stays closed"

# Choosing a head-top piece in the wardrobe takes the hat off; put back on from another page, the
# Santa hat is drawn instead of the piece (the pet page hears the hat on the pages' channel).
page 'await window.__purrlinIpc.invoke("set_active_wardrobe_accessories", { accessories: { headTop: "witch-hat", headset: false } }); return 0' >/dev/null
hat_off() { [ "$(json_of "$DATA/knitting.json" 'd.get("wearSantaHat")')" = false ]; }
wait_for "the chosen witch hat did not take the Santa hat off in knitting.json" hat_off
until_page '(() => { const k = JSON.parse(localStorage.getItem("purrlin_knitting_v1") || "{}"); return k.wearSantaHat === false && k.santaHatUnlocked === true; })()'
echo "ok - a head-top piece chosen in the wardrobe takes the Santa hat off, and knitting.json says so"
# The witch hat's violet and the Santa hat's red, as shares of the window's upper half.
share_of() { $XWD stats "$1" "$X" "$Y" "$W" $((H / 2)) "$2" "$3" "$4" 20; }
witch_on() { python3 -c "import sys; sys.exit(0 if $(share_of "$1" 86 80 110) > 0.008 else 1)"; }
santa_only() {
  python3 -c "import sys; sys.exit(0 if $(share_of "$1" 86 80 110) < 0.003 and $(share_of "$1" 222 70 85) > 0.005 else 1)"
}
wait_screen witch_on || fail "the witch hat never showed on the 3D cat"
cp "$WORK/screen.xwd" "$WORK/witch.xwd"
$XWD png "$WORK/witch.xwd" "$SHOTS/witch.png" "$X" "$Y" "$W" "$H"
page 'new BroadcastChannel("purrlin-knitting-v1").postMessage({ type: "set-state", state: { ...JSON.parse(localStorage.getItem("purrlin_knitting_v1")), wearSantaHat: true } }); return 0' >/dev/null
wait_screen santa_only || fail "with the Santa hat back on, the witch hat still shows ($(share_of "$WORK/screen.xwd" 86 80 110))"
$XWD png "$WORK/screen.xwd" "$SHOTS/hat-again.png" "$X" "$Y" "$W" "$H"
echo "ok - the Santa hat put on again from another page hides the witch hat under it"
