#!/usr/bin/env bash
# The menu window in the real app, opened from the tray (a tray host of our own on a private
# session bus) and used with real clicks and keys: a switch and the scale slider change
# settings.json and the pet window; the pause-hotkey recorder stores Ctrl+Shift+F5; the copy
# buttons put the MCP configuration, the hook set-up and the overlay address on the X clipboard; a
# change made over MCP while the menu is open shows in it and survives the next menu change; each
# tab in English and in Chinese matches its golden (UPDATE_GOLDEN=1 rewrites them).
set -euo pipefail
BIN=${PURRLIN_TEST_BIN:?} # the test build runs scripts in the pages
ROOT=${PURRLIN_ROOT:?}
TOOLS="$(dirname "${PURRLIN_BIN:?}")"
[ -x "$TOOLS/sni_watcher" ] || { echo "FAIL: no tray host at $TOOLS/sni_watcher" >&2; exit 1; }
# Everything below runs on a session bus of its own, where our tray host lives.
if [ -z "${MENU_E2E_BUS:-}" ]; then
  MENU_E2E_BUS=1 exec dbus-run-session -- bash "$0" "$@" 2> >(grep -v dbus-daemon >&2)
fi
source "$(dirname "$0")/lib/xsession.sh"
need_tools xclip xdotool dbus-run-session gdbus curl

start_x_session --no-compositor
export HOME="$WORK" LANG=C.UTF-8
unset LC_ALL LC_MESSAGES
PORT=$(free_port)
SETTINGS=$WORK/data/purrlin-pet/settings.json
mkdir -p "$WORK/data/purrlin-pet"
printf '{"scale":1.0,"alwaysOnTop":true,"clickThroughLocked":false,"showKeyBubbles":true,"soundEnabled":true,"language":"en-US","mcpEnabled":true,"mcpPort":%s,"autostart":false,"renderMode":"2d"}' \
  "$PORT" >"$SETTINGS"
stored() { python3 -c 'import json,sys; print(json.dumps(json.load(open(sys.argv[1])).get(sys.argv[2])))' "$SETTINGS" "$1"; }
stored_is() { [ "$(stored "$1")" = "$2" ]; }

"$TOOLS/sni_watcher" >"$WORK/watcher.out" & PIDS+=($!)
wait_for "the tray host never started" file_has "$WORK/watcher.out" "watcher ready"
enable_page_eval
start_app
wait_page_loaded
wait_for "no tray item" file_has "$WORK/watcher.out" '^item'
read -r _ SVC OBJ < <(grep '^item' "$WORK/watcher.out")

# A middle click on the tray icon opens the menu window.
gdbus call --session --dest "$SVC" --object-path "$OBJ" \
  --method org.kde.StatusNotifierItem.SecondaryActivate 0 0 >/dev/null
MENU=$(wait_window --onlyvisible --name '^Purrlin Menu$')
menu() { page "$1" 0 menu; }
until_menu() { wait_for "never true in the menu: $1" menu_true "$1"; }
menu_true() { [ "$(menu "return !!($1)")" = true ]; }
until_menu '/v5\.2\.3/.test(document.getElementById("update-hint").textContent)'
echo "ok - the tray opens the menu window and its page starts"

menu_geometry() {
  local g
  g=$(xwininfo -id "$MENU")
  MX=$(awk '/Absolute upper-left X:/{print $4}' <<<"$g"); MY=$(awk '/Absolute upper-left Y:/{print $4}' <<<"$g")
  MW=$(awk '/Width:/{print $2}' <<<"$g"); MH=$(awk '/Height:/{print $2}' <<<"$g")
}
# click SELECTOR [FRACTION]: a real click on the element, at FRACTION of its width (default the middle).
click() {
  wait_for "the pointer never rests on $1" pointer_on "$1" "${2:-0.5}"
  xdotool click 1
}
# pointer_on SELECTOR FRACTION: moves the pointer onto the element where it is now (a language change
# or a folding card can move it) and is true once nothing covers it there and the element is hovered.
pointer_on() {
  local at x y
  at=$(menu "const e = document.querySelector('$1');
    if (!e) throw new Error('no $1');
    e.scrollIntoView({ block: 'center' });
    const r = e.getBoundingClientRect();
    return [Math.round(r.x + r.width * $2), Math.round(r.y + r.height / 2)]") || return 1
  menu_geometry
  read -r x y < <(python3 -c 'import json,sys; a=json.loads(sys.argv[1]); print(a[0], a[1])' "$at")
  xdotool mousemove $((MX + x)) $((MY + y))
  # A button's tooltip from the last click can still cover this point: the click would go to it.
  no_popup_under_pointer && menu_true "document.querySelector('$1').matches(':hover')"
}
no_popup_under_pointer() {
  local w
  w=$(xdotool getmouselocation --shell | sed -n 's/^WINDOW=//p')
  ! xwininfo -id "$w" 2>/dev/null | grep -q 'Override Redirect State: yes'
}
# drag SELECTOR FROM TO: presses at FROM of the element's width, moves to TO in steps, releases.
drag() {
  local at x0 x1 y x
  at=$(menu "const e = document.querySelector('$1');
    e.scrollIntoView({ block: 'center' });
    const r = e.getBoundingClientRect();
    return [Math.round(r.x + r.width * $2), Math.round(r.x + r.width * $3), Math.round(r.y + r.height / 2)]")
  menu_geometry
  read -r x0 x1 y < <(python3 -c 'import json,sys; print(*json.loads(sys.argv[1]))' "$at")
  xdotool mousemove $((MX + x0)) $((MY + y)) mousedown 1
  for x in $(seq "$x0" 8 "$x1") "$x1"; do xdotool mousemove $((MX + x)) $((MY + y)); done
  xdotool mouseup 1
}
tab() { click ".menu-tab[data-tab=\"$1\"]"; until_menu "document.querySelector('[data-tab-panel=$1]').classList.contains('hidden') === false"; }
# Opens a collapsed card by its head.
open_card() {
  menu_true "document.querySelector('[data-collapse-card=$1]').classList.contains('is-collapsed')" || return 0
  click "[data-collapse-toggle=\"$1\"]"
  until_menu "!document.querySelector('[data-collapse-card=$1]').classList.contains('is-collapsed')"
}

# ---- a switch: the file and the pet window's level ----
pet_geometry
above() { xprop -id "$WIN" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE; }
wait_for "the pet is not kept above at start" above
tab system
click '[data-action="toggle-top"]'
wait_for "alwaysOnTop never reached settings.json" stored_is alwaysOnTop false
not_above() { ! above; }
wait_for "the pet window is still kept above" not_above
until_menu "!document.getElementById('sw-top').classList.contains('is-on')"
echo "ok - the always-on-top switch: settings.json and the pet window"

# ---- dragging the scale slider: the file and the pet window's size ----
W0=$W
tab appearance
drag '#scale-slider' 0.62 0.9
scaled() { python3 -c 'import json,sys; sys.exit(0 if json.load(open(sys.argv[1]))["scale"] > 1.2 else 1)' "$SETTINGS"; }
wait_for "the scale never reached settings.json ($(stored scale))" scaled
grown() { pet_geometry; [ "$W" -gt $((W0 * 6 / 5)) ]; }
wait_for "the pet window did not grow from $W0 (now $W)" grown
menu_true "/^1[2-5][0-9]%$/.test(document.getElementById('scale-value').textContent)" ||
  fail "scale label $(menu "return document.getElementById('scale-value').textContent")"
echo "ok - dragging the scale slider: settings.json $(stored scale), pet window $W0 -> $W px wide"

# ---- the pause-hotkey recorder ----
tab system
open_card startup
click '#btn-pause-hotkey'
until_menu "document.getElementById('btn-pause-hotkey').textContent === 'Press keys…'"
xdotool key p
menu_true "document.getElementById('btn-pause-hotkey').textContent === 'Press keys…'" ||
  fail "P alone ended the recording"
xdotool key ctrl+shift+F5
wait_for "the hotkey never reached settings.json ($(stored pauseHotkey))" stored_is pauseHotkey '"Ctrl+Shift+F5"'
until_menu "document.getElementById('btn-pause-hotkey').textContent === 'Ctrl+Shift+F5'"
echo "ok - the hotkey recorder stores Ctrl+Shift+F5 and ignores P alone"

# ---- copy buttons and the X clipboard ----
clip() { timeout 5 xclip -o -selection clipboard 2>/dev/null; }
clip_has() { clip | grep -qF -- "$1"; }
# What the page asked of the web view's clipboard, for the failure messages.
menu 'window.__clipLog = []; const c = navigator.clipboard;
  for (const f of ["write", "writeText"]) {
    const o = c[f].bind(c);
    c[f] = (x) => { const p = o(x); p.then(() => __clipLog.push(f + " ok"), (e) => __clipLog.push(f + " " + e)); return p; };
  }
  return 0' >/dev/null
clip_log() { menu 'return window.__clipLog'; }
click '[data-action="copy-mcp"]'
eventually clip_has '"--mcp"' || fail "no MCP configuration on the clipboard ($(clip_log)): $(clip | head -c 200)"
clip | python3 -c 'import json,sys; d=json.load(sys.stdin); c=d["mcpServers"]["purrlin"]; assert c["args"]==["--mcp"] and c["command"].endswith("purrlin"), d' ||
  fail "the MCP configuration on the clipboard: $(clip)"
# The "Copied!" hint can wrap the button's text and move the buttons below: click the next one
# once it has gone.
until_menu "document.getElementById('mcp-copy-hint').textContent === ''"
click '[data-action="copy-hooks"]'
eventually clip_has "--hook" || fail "no hook set-up on the clipboard ($(clip_log)): $(clip | head -c 200)"
echo "ok - the MCP configuration and the agent hook set-up reach the X clipboard"
until_menu "document.getElementById('hooks-copy-hint').textContent === ''"
click '[data-action="toggle-obs"]'
wait_for "obsEnabled never reached settings.json" stored_is obsEnabled true
click '[data-action="copy-obs"]'
eventually clip_has "http://127.0.0.1:27421/obs" || fail "no overlay address on the clipboard ($(clip_log)): $(clip)"
echo "ok - the overlay address reaches the X clipboard"

# ---- an MCP change while the menu is open ----
tab appearance
curl -s --max-time 5 -H 'content-type: application/json' -H 'accept: application/json, text/event-stream' \
  -d '{"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"update_settings","arguments":{"catBreed":"ragdoll"}}}' \
  "http://127.0.0.1:$PORT/mcp" | grep -q '"isError":false' || fail "MCP update_settings"
until_menu "document.querySelector('[data-breed=ragdoll]').classList.contains('active')"
click '[data-collar="blue"]'
wait_for "the collar never reached settings.json" stored_is collarColor '"blue"'
stored_is catBreed '"ragdoll"' || fail "the menu change undid the MCP change: catBreed $(stored catBreed)"
echo "ok - an MCP change shows in the open menu and survives the next menu change"

# ---- each tab in English and in Chinese against its golden ----
shoot() {
  menu 'document.getElementById("menu-tab-body").scrollTop = 0; document.activeElement?.blur(); return 0' >/dev/null
  xdotool mousemove 0 0
  menu_geometry
  # Once the switches' transitions have ended and the web view has painted the tab.
  match_screen "$ROOT/tests/e2e/golden/menu_app_$1.png" "$WORK/menu.xwd" "$MX" "$MY" "$MW" "$MH" 0.01
  echo "ok - $1 matches its golden"
}
for lang in en-US zh-CN; do
  menu "const s = document.getElementById('lang-select'); s.value = '$lang';
        s.dispatchEvent(new Event('change', { bubbles: true })); return 0" >/dev/null
  wait_for "language never reached settings.json" stored_is language "\"$lang\""
  until_menu "document.documentElement.lang === '$lang'"
  for t in appearance interact system; do
    tab "$t"
    shoot "${t}_$lang"
  done
done
