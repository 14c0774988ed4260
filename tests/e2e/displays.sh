#!/usr/bin/env bash
# The pet on a desktop of two monitors (an X server with a dummy screen split by RandR into LEFT,
# 1280 x 800, and RIGHT, 1024 x 768, beside it): the display selector lists both; choosing RIGHT
# puts the pet in its home corner; a larger scale keeps it on that screen; a right click on the cat
# opens the menu window beside it and a click elsewhere closes it; the tail picker saves the keys
# picked with the mouse; a position saved off the screen is pulled back at start. The menu and the
# picker are compared with their goldens (UPDATE_GOLDEN=1 rewrites them).
set -euo pipefail
BIN=${PURRLIN_TEST_BIN:?}  # the test build runs scripts in the page
ROOT=${PURRLIN_ROOT:?}
GOLDEN=$ROOT/tests/e2e/golden
source "$(dirname "$0")/lib/xsession.sh"
need_tools Xorg xrandr xwd openbox picom xdotool

DUMMY=/usr/lib/xorg/modules/drivers/dummy_drv.so
[ -f "$DUMMY" ] || fail "the X dummy driver is missing (run scripts/setup.sh)"

# An X server whose one output is split into two monitors, as a desktop with two screens shows.
cat >"$WORK/xorg.conf" <<'EOF'
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 64000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  # One mode over both monitors, so the pointer can reach the second one.
  Modeline "2304x800" 150.23 2304 2424 2664 3024 800 801 804 828 -HSync +Vsync
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  DefaultFbBpp 32
  SubSection "Display"
    Depth 24
    FbBpp 32
    Modes "2304x800"
    Virtual 2304 800
  EndSubSection
EndSection
EOF
n=$((500 + RANDOM % 400))
while [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ]; do n=$((n + 1)); done
export DISPLAY=:$n
Xorg "$DISPLAY" -noreset -nolisten tcp -config "$WORK/xorg.conf" -logfile "$WORK/xorg.log" \
  >/dev/null 2>&1 & PIDS+=($!)
x_up() { xdpyinfo >/dev/null 2>&1; }
wait_for "the X server on $DISPLAY never answered" x_up
xrandr --setmonitor LEFT 1280/339x800/212+0+0 DUMMY0 >/dev/null
xrandr --setmonitor RIGHT 1024/271x768/203+1280+0 none >/dev/null
[ "$(xrandr --listmonitors | head -1)" = "Monitors: 2" ] || fail "no two monitors: $(xrandr --listmonitors)"
openbox >/dev/null 2>&1 & PIDS+=($!)
wait_for "the window manager never took the screen" python3 "$XOWNER" WM_S0
picom --backend xrender >/dev/null 2>&1 & PIDS+=($!)
wait_for "the compositor never took the screen" python3 "$XOWNER" _NET_WM_CM_S0
FB=$WORK/screen.xwd
grab() { xwd -root -silent -out "$FB"; }

stored() { python3 -c 'import json,sys; print(json.dumps(json.load(open(sys.argv[1])).get(sys.argv[2])))' "$XDG_DATA_HOME/purrlin-pet/settings.json" "$1"; }
invoke() { page "return await window.__purrlinIpc.invoke($1)"; }
same_json() { python3 -c 'import json,sys; sys.exit(0 if json.loads(sys.argv[1]) == json.loads(sys.argv[2]) else 1)' "$1" "$2"; }
at() { pet_geometry; [ "$X,$Y" = "$1" ]; }
shot() {  # name X Y W H: the screen's crop against its golden
  grab
  match_golden "$GOLDEN/displays_$1.png" "$FB" "$2" "$3" "$4" "$5" "${MAX_SHARE:-0.02}"
}

mkdir -p "$WORK/data/purrlin-pet"
SETTINGS='"scale":1.0,"showKeyBubbles":true,"keyboardLayout":"65","alwaysOnTop":true,"clickThroughLocked":false,"language":"en-US","renderMode":"2d","soundEnabled":false,"mcpEnabled":false'
printf '{%s}' "$SETTINGS" >"$WORK/data/purrlin-pet/settings.json"
enable_page_eval
start_app
wait_page_loaded
until_page "typeof window.__niloDispatchCursor === 'function'"
hook_cursor
# Nothing saved: the home corner of the primary screen.
eventually at "832,344" || fail "first place $X,$Y"

# ---- the selector and a pinned display ----
LISTED='{"supported": true, "selectedId": null, "displays": [{"id": "LEFT#1", "name": "LEFT", "index": 1, "primary": true}, {"id": "RIGHT#1", "name": "RIGHT", "index": 2, "primary": false}]}'
GOT=$(invoke '"get_display_selector_state"')
same_json "$GOT" "$LISTED" || fail "selector: $GOT"
GOT=$(invoke '"select_display_from_menu", { displayId: "RIGHT#1" }')
same_json "$GOT" "${LISTED/null/\"RIGHT#1\"}" || fail "after choosing RIGHT: $GOT"
eventually at "1856,312" || fail "pinned pet at $X,$Y, not in RIGHT's corner"
[ "$(stored displayId)" = '"RIGHT#1"' ] || fail "displayId $(stored displayId)"
[ "$(stored x),$(stored y)" = "1856,312" ] || fail "stored position $(stored x),$(stored y)"
echo "ok - the selector lists LEFT and RIGHT; RIGHT puts the pet in its corner"

# ---- a larger pet stays on its screen ----
page 'const s = await window.__purrlinIpc.invoke("get_settings");
      await window.__purrlinIpc.invoke("update_settings", { patch: { ...s, keyboardLayout: "108", scale: 1.5 } });
      return 0' >/dev/null
sized() { pet_geometry; [ "$W x $H" = "810 x 684" ]; }
eventually sized || fail "size $W x $H"
eventually at "1466,68" || fail "the larger pet at $X,$Y"
[ $((X + W)) -le 2304 ] && [ $((Y + H)) -le 768 ] && [ "$X" -ge 1280 ] || fail "off its screen: $X,$Y $W x $H"
page 'const s = await window.__purrlinIpc.invoke("get_settings");
      await window.__purrlinIpc.invoke("update_settings", { patch: { ...s, keyboardLayout: "65", scale: 1 } });
      return 0' >/dev/null
eventually at "1856,312" || fail "back to the base size at $X,$Y"
echo "ok - a scale change keeps the pet on its screen"

# ---- the menu window from a right click ----
xlogo -geometry 300x200+100+100 >/dev/null 2>&1 & PIDS+=($!)
LOGO=$(wait_window --class xlogo)
pet_geometry
point_at $((X + W / 2)) $((Y + H * 55 / 100))
xdotool click 3
MENU=$(wait_window --onlyvisible --name '^Purrlin Menu$')
menu_geometry() {
  local g; g=$(xwininfo -id "$MENU")
  MX=$(awk '/Absolute upper-left X:/{print $4}' <<<"$g"); MY=$(awk '/Absolute upper-left Y:/{print $4}' <<<"$g")
  MW=$(awk '/Width:/{print $2}' <<<"$g"); MH=$(awk '/Height:/{print $2}' <<<"$g")
}
# Left of the cat, bottoms aligned within the usable height (768 - 46 - 10).
beside() { menu_geometry; [ "$MX,$MW" = "$((X - 10 - 298)),298" ] && [ $((MY + MH)) -le 712 ]; }
eventually beside || fail "menu at $MX,$MY $MW x $MH, pet at $X,$Y"
eventually file_has "$WORK/app.log" "page menu loaded" || fail "the menu page never loaded"
menu_true() { [ "$(page "return !!($1)" 0 menu)" = true ]; }
# In the chosen language, with its opening transitions over.
wait_for "the menu page never showed English" menu_true 'document.documentElement.lang === "en-US"'
wait_for "the menu page never came to rest" menu_true 'document.getAnimations().length === 0'
shot menu "$MX" "$MY" "$MW" "$MH"
# A click on another window takes the focus, and the menu goes.
xdotool mousemove 250 200 click 1
hidden() { ! xwininfo -id "$MENU" 2>/dev/null | grep -q IsViewable; }
wait_for "the menu stayed open after a click elsewhere" hidden
echo "ok - a right click opens the menu window beside the pet; a click elsewhere closes it"

# ---- the tail picker with the mouse ----
invoke '"open_tail_picker_from_menu"' >/dev/null
until_page '!document.getElementById("tail-picker-bar").classList.contains("hidden")'
until_page 'document.getElementById("tail-picker-title").textContent.includes("selected")'
pet_geometry
until_page 'document.getElementById("tail-picker-bar").getAnimations().length === 0'
shot picker "$X" "$Y" "$W" "$H"
click_in_page() {  # CSS selector: a real click at the element's centre
  local c
  c=$(page "const r = document.querySelector('$1').getBoundingClientRect(); return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)]")
  read -r CX CY < <(python3 -c 'import json,sys; print(*json.loads(sys.argv[1]))' "$c")
  point_at $((X + CX)) $((Y + CY))
  xdotool click 1
}
click_in_page '[data-tailpreset="clear"]'
until_page 'document.getElementById("tail-picker-title").textContent.includes("(0 ")'
click_in_page '[data-tailpreset="office"]'
until_page 'document.getElementById("tail-picker-title").textContent.includes("(2 ")'
click_in_page '#btn-tail-done'
saved() { [ "$(stored tailKeyIds)" = '["enter", "space"]' ] && [ "$(stored tailKeyMode)" = '"custom"' ]; }
wait_for "the picked keys were not saved: $(stored tailKeyIds) $(stored tailKeyMode)" saved
until_page 'document.getElementById("tail-picker-bar").classList.contains("hidden")'
echo "ok - the tail picker saves the keys picked with the mouse"

# ---- a position saved off the screen ----
kill -TERM "$APP"; wait "$APP" || fail "app ended with status $?"
printf '{%s,"x":2290,"y":760}' "$SETTINGS" >"$XDG_DATA_HOME/purrlin-pet/settings.json"
start_app
wait_page_loaded
eventually at "1884,328" || fail "restarted at $X,$Y, not pulled back onto RIGHT"
[ "$(stored x),$(stored y)" = "1884,328" ] || fail "stored position $(stored x),$(stored y)"
echo "ok - a position saved off the screen is pulled back at start"
kill -TERM "$APP"; wait "$APP" || fail "app ended with status $?"
echo "ok"
