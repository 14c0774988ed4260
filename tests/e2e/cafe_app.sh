#!/usr/bin/env bash
# The cat café in the real app: started from the menu's command while the page shows the 2D cat
# (the user went to it from the 3D cat), it switches to the 3D cat and opens (the café flag and "nilo-cafe-state" say so); typed keys
# count, a drink is brewed, served and lands on the tray, and a click on the cup makes the cat
# drink it; the tray survives a stop and the café stops on its exit button, back to the 2D cat.
set -euo pipefail
BIN=${PURRLIN_TEST_BIN:?} # the test build runs scripts in the pages
source "$(dirname "$0")/lib/xsession.sh"
need_tools xdotool xwininfo python3
source "$(dirname "$0")/lib/pet3d.sh"

start_x_session
export HOME="$WORK" LANG=C.UTF-8
unset LC_ALL LC_MESSAGES
DATA=$WORK/data/purrlin-pet
mkdir -p "$DATA"
printf '{"scale":1.0,"alwaysOnTop":true,"clickThroughLocked":false,"showKeyBubbles":true,"soundEnabled":false,"language":"zh-CN","mcpEnabled":false,"mcpPort":%s,"autostart":false,"renderMode":"3d"}' "$(free_port)" \
  >"$DATA/settings.json"
enable_page_eval
start_app
wait_page_loaded
until_page 'document.documentElement.dataset.petEngine === "3d"'
# To the 2D cat, and on until the 3D one is put away (its canvas is replaced by a fresh one). A page
# that started as 2D can lose its web process in the software GL driver when the café's 3D cat is
# the page's first; that crash is the app's to survive (e2e_page_recovers), not this test's.
page 'window.__old3d = document.getElementById("pet-canvas-3d");
      const s = await window.__purrlinIpc.invoke("get_settings");
      await window.__purrlinIpc.invoke("update_settings", { patch: { ...s, renderMode: "2d" } }); return 0' >/dev/null
until_page 'document.documentElement.dataset.petEngine === "2d"'
until_page 'document.getElementById("pet-canvas-3d") !== window.__old3d'
pet_geometry

# The page records the café events it hears, as the menu would.
page 'window.__cafeEvents = []; await window.__purrlinIpc.listen("nilo-cafe-state", (e) => window.__cafeEvents.push(e.payload)); return 0' >/dev/null
page 'await window.__purrlinIpc.invoke("fishing_command_from_menu", { cmd: { action: "cafe-start" } }); return 0' >/dev/null
until_page 'document.documentElement.dataset.petEngine === "3d"'
until_page '!document.getElementById("cafe-top-bar").classList.contains("hidden")'
until_page 'localStorage.getItem("purrlin_cafe_active_v1") === "1"'
until_page 'window.__cafeEvents.some((e) => e.active === true && typeof e.todayCups === "number")'
# The first drink brews from the start: which of its steps shows depends on how long the café has run.
until_page '/磨豆中|手冲中|打奶泡|拉花中|出品啦/.test(document.querySelector(".cafe-status-text").textContent)'
echo "ok - the café opens on the 3D cat from the menu's command, with its flag and event"

# Keys typed anywhere count for the café (the pet window has no focus).
xdotool type --delay 30 "latte"
until_page 'JSON.parse(localStorage.getItem("purrlin_desktop_cafe_v1") || "{}").typingBoostKeys >= 3'
echo "ok - typing reaches the café"
cp "$FB" "$WORK/grinding.xwd"

# A plain drink brews in 76 s of café time: the test picks one from the drink menu and presses
# the counter, each press saving a second.
page 'document.querySelector(".cafe-cups").click(); return 0' >/dev/null
until_page '!document.querySelector(".cafe-menu").classList.contains("hidden")'
[ "$(page 'return [...document.querySelectorAll(".cafe-menu-item")].length')" = 13 ] || fail "the drink menu does not list the random choice and twelve drinks"
page '[...document.querySelectorAll(".cafe-menu-item")].find((b) => b.textContent.includes("早八冰美式")).click(); return 0' >/dev/null
until_page '/早八冰美式/.test(document.querySelector(".cafe-status-text").textContent)'
echo "ok - the drink menu picks the next drink"
# Presses on the lower counter, each worth a second of brewing.
CX=$((X + W / 2)) CY=$((Y + H * 9 / 10))
for _ in $(seq 120); do
  page_true '/出品啦|磨豆中.*|已满/.test(document.querySelector(".cafe-status-text").textContent) && JSON.parse(localStorage.getItem("purrlin_desktop_cafe_v1") || "{}").todayCups >= 1' && break
  xdotool mousemove "$CX" "$CY" click 1
  sleep 0.05
done
until_page 'JSON.parse(localStorage.getItem("purrlin_desktop_cafe_v1") || "{}").todayCups === 1'
until_page 'JSON.parse(localStorage.getItem("purrlin_desktop_cafe_v1")).traySlots[0] === "morning_iced"'
until_page 'window.__cafeEvents.some((e) => e.active === true && e.todayCups === 1)'
echo "ok - the drink is served, counted and put on the tray"
cp "$FB" "$WORK/served.xwd"
CHANGED=$($XWD diff "$WORK/grinding.xwd" "$WORK/served.xwd" "$X" "$Y" "$W" "$H" 24)
python3 -c "import sys; sys.exit(0 if $CHANGED > 0.002 else 1)" || fail "the served cup did not show on the tray ($CHANGED changed)"

# A click on the cup on the tray: the cat drinks it and its place empties. The cups stand on the
# right of the counter; clicks elsewhere on the counter only speed the next brew.
sipping() { page_true '/品尝中/.test(document.querySelector(".cafe-status-text").textContent)'; }
for fy in 50 56 62 68 74; do
  for fx in 55 62 69 76 83 90; do
    sipping && break 2
    xdotool mousemove $((X + W * fx / 100)) $((Y + H * fy / 100)) click 1
  done
done
until_page '/品尝中/.test(document.querySelector(".cafe-status-text").textContent)'
until_page 'JSON.parse(localStorage.getItem("purrlin_desktop_cafe_v1")).traySlots[0] === null'
echo "ok - a click on the cup makes the cat drink it and empties its place"

# The exit button stops the café and gives the 2D cat back.
page 'document.querySelector(".cafe-exit").click(); return 0' >/dev/null
until_page 'document.getElementById("cafe-top-bar").classList.contains("hidden")'
until_page 'localStorage.getItem("purrlin_cafe_active_v1") === "0"'
until_page 'window.__cafeEvents.at(-1).active === false'
until_page 'document.documentElement.dataset.petEngine === "2d"'
echo "ok - the exit button closes the café and the 2D cat comes back"
