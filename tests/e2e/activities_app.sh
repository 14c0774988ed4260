#!/usr/bin/env bash
# The activities in the real app: from the menu's interact tab a treat is fed (the 2D cat licks the
# pouch held at its mouth and the count of treats fed grows in settings.json), fishing starts in
# focus mode without casts, 500 typed keys earn a cast, the cat casts, the reel button takes the
# bite over (an unanswered bite is landed by the cat); the menu then shows the game running and,
# opened from the pet, stands beside the drawn scene; the catch in fishing.json is still there after
# a restart.
set -euo pipefail
BIN=${PURRLIN_TEST_BIN:?} # the test build runs scripts in the pages
source "$(dirname "$0")/lib/xsession.sh"
need_tools xdotool xwininfo python3
source "$(dirname "$0")/lib/treat.sh"
source "$(dirname "$0")/lib/fishing.sh"
source "$(dirname "$0")/lib/page_clock.sh"

start_x_session --no-compositor
export HOME="$WORK" LANG=C.UTF-8
unset LC_ALL LC_MESSAGES
DATA=$WORK/data/purrlin-pet
mkdir -p "$DATA"
printf '{"scale":1.0,"alwaysOnTop":true,"clickThroughLocked":false,"showKeyBubbles":true,"soundEnabled":false,"language":"en-US","mcpEnabled":false,"mcpPort":%s,"autostart":false,"renderMode":"2d","treatFlavor":"salmon"}' "$(free_port)" \
  >"$DATA/settings.json"
# Focus mode and no casts left: the next cast has to be earned by typing.
printf '{"ruleMode":"focus","fishingCasts":0,"playMode":"companion","caughtCount":0,"treatBag":{"chicken":2,"salmon":2,"lobster":2}}' \
  >"$DATA/fishing.json"
json_of() { python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print(json.dumps(eval(sys.argv[2], {}, {"d": d})))' "$@"; }

xmessage -name other -geometry 300x100+50+50 "type here" >/dev/null 2>&1 & PIDS+=($!)
OTHER=$(wait_window --name '^other$')
other_focused() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$OTHER" ]; }
xdotool windowactivate --sync "$OTHER" >/dev/null 2>&1 || true

enable_page_eval
export PURRLIN_INPUT_TRACE=1
start_app
wait_page_loaded
pet_geometry
input_warm_up || fail "the page never took an input record"
source "$(dirname "$0")/lib/menu_window.sh"

# ---- a treat from the interact tab ----
open_menu
menu_tab interact
until_menu '/×2/.test(document.getElementById("tile-treat-sub").textContent)'
menu_click '#btn-tile-treat'
until_page '!document.getElementById("treat-hud-pill").classList.contains("hidden")'
echo "ok - the treat tile starts treat feeding on the pet"

# Hold the pouch where the cat licks it: points over the upper middle of the cat, nearest first.
hold_pouch_at_mouth "40 34 46 28 52" "50 42 58 34 66"
count_fed() { [ "$(json_of "$DATA/settings.json" 'd.get("treatFedCount", 0)')" -ge 1 ]; }
wait_for "treatFedCount never grew in settings.json" count_fed
xdotool mouseup 1
salmon_used() { [ "$(json_of "$DATA/fishing.json" 'd["treatBag"]["salmon"]')" = 1 ]; }
wait_for "the fed treat never left the bag in fishing.json" salmon_used
echo "ok - the cat licked the treat: treatFedCount $(json_of "$DATA/settings.json" 'd["treatFedCount"]'), one salmon fewer"

# ---- fishing: start without casts, earn one by typing ----
open_menu
menu_click '#btn-tile-fishing'
until_page 'document.getElementById("fishing-hud-canvas").dataset.phase === "idle"'
until_page '/×0/.test(document.querySelector(".pl-fish-casts-pill").textContent)'
echo "ok - fishing starts from the menu, idle without casts"

# 500 counted keys (the app counts them desktop-wide), typed into the other application's window
# once the menu is gone, so that every run types into the same place.
type_500() {
  wait_menu_closed
  xdotool mousemove $((X + W + 200)) $((Y + 20))
  xdotool windowactivate --sync "$OTHER" >/dev/null 2>&1 || true
  wait_for "the other window never took the focus" other_focused
  for _ in 1 2 3 4 5; do xdotool type --delay 4 "$(printf 'asdfghjkl%.0s' $(seq 1 11))z"; done
}
game_phase() { page 'return document.getElementById("fishing-hud-canvas").dataset.phase || ""' | tr -d '"'; }
cast_made() { [ "$(game_phase)" != idle ]; }
bit() { [ "$(game_phase)" = bite ]; }

# ---- the bite: the reel button takes it over ----
# The reel button: the left button on the game (Space works only while the pet window has the
# keyboard focus, which it does not take from the user's work).
reel() { xdotool "mouse$1" 1; }
record_hud
install_page_clock
arm_bite_hold
type_500
eventually cast_made ||
  fail "500 keys did not earn a cast ($(json_of "$DATA/fishing.json" 'd.get("typingTotalKeys")') counted)"
echo "ok - 500 typed keys earned a cast and the cat cast"
# The pointer rests on the game before the bite, and the cursor loop has seen it there, so that
# the window takes its clicks.
hook_cursor
point_at $((X + W / 2)) $((Y + H * 3 / 4))
# A bite lasts a few seconds of the game's clock, fewer than a busy machine may take to deliver the
# press: the bite holds the page's clock (arm_bite_hold, armed before the cast) until the press has
# started the reel.
until_seen 0 'h.phase === "bite"'
reel down
until_page 'document.getElementById("fishing-hud-canvas").dataset.phase !== "bite"'
seen_since 0 'h.phase === "reeling"' ||
  fail "the reel button did not take the bite over ($(page 'return JSON.stringify(window.__hud)'))"
release_page_clock
# Hold the button while the fish is above the bar's middle, until the fish is landed or gone.
while :; do
  read -r ph bar fish < <(page 'const d = document.getElementById("fishing-hud-canvas").dataset;
    return d.phase + " " + (d.reel || "0 0")' | tr -d '"')
  [ "$ph" = reeling ] || break
  if awk -v f="$fish" -v b="$bar" 'BEGIN { exit !(f > b) }'; then reel down; else reel up; fi
done
reel up
echo "ok - the reel button took the bite over and reeled ($ph)"

# ---- an unanswered bite: the cat lands it ----
if [ "$ph" != caught ]; then
  mark=$(hud_mark)
  type_500
  point_at $((X + W / 2)) $((Y + H * 3 / 4))
  until_seen "$mark" 'h.phase !== "idle"'
  until_seen "$mark" 'h.phase === "caught"'
fi
caught() { [ "$(json_of "$DATA/fishing.json" 'd["caughtCount"]')" = 1 ]; }
wait_for "the catch never reached fishing.json" caught
echo "ok - a catch in fishing.json: $(json_of "$DATA/fishing.json" 'd["dexCounts"]')"

# ---- the menu while the game runs ----
# The menu knows the game runs: its fishing tile and the tab's live dot say so.
open_menu
until_menu 'document.getElementById("tile-fishing-title").textContent === "Fishing…"'
until_menu '!document.getElementById("tab-fishing-live-dot").classList.contains("hidden")'
menu_x() { xwininfo -id "$MENU" | awk '/Absolute upper-left X:/{print $4}'; }
PLAIN_X=$(menu_x)
page 'await window.__purrlinIpc.invoke("close_context_menu", {}); return 0' >/dev/null
wait_menu_closed
echo "ok - the menu shows the running game"

# Opened from the pet while fishing, the menu stands beside the drawn pier and pond, which leave
# the window's left edge empty, rather than beside the whole window.
# The pointer rests on the game until the window takes its clicks.
point_at $((X + W / 2)) $((Y + H * 3 / 4))
xdotool click 3
MENU=$(wait_window --onlyvisible --name '^Purrlin Menu$')
BESIDE_X=$(menu_x)
[ $((BESIDE_X - PLAIN_X)) -ge 30 ] || fail "the menu did not move toward the scene (at $BESIDE_X, beside the window at $PLAIN_X, pet at $X+$W)"
page 'await window.__purrlinIpc.invoke("close_context_menu", {}); return 0' >/dev/null
wait_menu_closed
echo "ok - opened from the pet, the menu stands beside the fishing scene ($BESIDE_X, not $PLAIN_X)"

# ---- the progress survives a restart ----
kill "$APP"
wait "$APP" 2>/dev/null || true
start_app
wait_page_loaded
page_state() { page 'return await window.__purrlinIpc.invoke("get_fishing_state")'; }
restored() { [ "$(python3 -c 'import json,sys; d=json.loads(sys.argv[1]); print(d["caughtCount"], d["typingTotalKeys"] >= 500)' "$(page_state)")" = "1 True" ]; }
wait_for "the catch did not survive the restart: $(page_state)" restored
[ "$(json_of "$DATA/fishing.json" 'd["caughtCount"]')" = 1 ] || fail "fishing.json lost the catch at start"
echo "ok - fishing.json keeps the catch and the typed keys across a restart"
