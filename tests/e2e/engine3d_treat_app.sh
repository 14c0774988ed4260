#!/usr/bin/env bash
# Treat feeding on the 3D cat in the running app: the menu's feed event starts treat mode on the
# 3D engine, the pouch shows beside the cat, the pouch held with the button down at the cat's mouth
# is licked empty, and the treat is counted in settings.json and taken from the bag.
set -euo pipefail
BIN=${PURRLIN_TEST_BIN:?} # the test build runs scripts in the page
source "$(dirname "$0")/lib/xsession.sh"
need_tools xdotool python3
source "$(dirname "$0")/lib/pet3d.sh"
source "$(dirname "$0")/lib/treat.sh"

mkdir -p "$WORK/data/purrlin-pet"
printf '{"ruleMode":"focus","fishingCasts":0,"playMode":"companion","caughtCount":0,"treatBag":{"chicken":2,"salmon":2}}' \
  >"$WORK/data/purrlin-pet/fishing.json"
start_pet_3d "$(printf '{"scale":1.0,"alwaysOnTop":true,"clickThroughLocked":false,"showKeyBubbles":true,"soundEnabled":false,"language":"en-US","mcpEnabled":false,"mcpPort":%s,"autostart":false,"keyboardLayout":"65","renderMode":"3d","treatFlavor":"chicken"}' "$(free_port)")"
DATA=$WORK/data/purrlin-pet
json_of() { python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print(json.dumps(eval(sys.argv[2], {}, {"d": d})))' "$@"; }
wait_screen drawn || fail "no 3D cat on the screen"
measure_idle
# Awake to begin with: on a slow machine the idle cat may have dozed off by now, and its floating
# "z" never lets the screen rest.
wake_pet
settle || fail "the 3D cat never settled"
cp "$WORK/last.xwd" "$WORK/before.xwd"

# The feed event the menu's treat tile sends.
page 'await window.__purrlinIpc.invoke("plugin:event|emit", { event: "nilo-treat-feed", payload: { flavor: "chicken" } }); return 0' >/dev/null
until_page '!document.getElementById("treat-hud-pill").classList.contains("hidden")'
until_page 'document.documentElement.dataset.petEngine === "3d"'
# The pouch comes in beside the head.
changed() { python3 -c "import sys; sys.exit(0 if $($XWD diff "$WORK/before.xwd" "$1" "$HX" "$HY" "$HW" "$HH" 24) > max(0.01, 3 * $IDLE) else 1)"; }
wait_screen changed || fail "the pouch never showed beside the 3D cat"
echo "ok - the feed event starts treat feeding on the 3D cat, and the pouch shows"

# Hold the pouch where the cat licks it: points over the cat's face, nearest first.
hold_pouch_at_mouth "34 30 38 26 42" "50 44 56 38 62"
echo "ok - held at its mouth, the 3D cat licks the pouch"
count_fed() { [ "$(json_of "$DATA/settings.json" 'd.get("treatFedCount", 0)')" -ge 1 ]; }
wait_for "treatFedCount never grew in settings.json" count_fed
xdotool mouseup 1
chicken_used() { [ "$(json_of "$DATA/fishing.json" 'd["treatBag"]["chicken"]')" = 1 ]; }
wait_for "the fed treat never left the bag in fishing.json" chicken_used
echo "ok - the 3D cat licked the pouch empty: treatFedCount $(json_of "$DATA/settings.json" 'd["treatFedCount"]'), one chicken fewer"
