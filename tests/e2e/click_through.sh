#!/usr/bin/env bash
# Clicks through the pet window: with clickThroughLocked on, a click on the transparent part of the
# pet lands in the window beneath it, while a click on the cat stays with the pet; the page hears
# where the pointer is relative to the cat.
set -euo pipefail
BIN=${PURRLIN_TEST_BIN:?}  # the test build runs scripts in the page
source "$(dirname "$0")/lib/xsession.sh"

start_x_session
# A window under the whole pet, and another one to hold the focus meanwhile.
xlogo -geometry 700x600+700+250 >/dev/null 2>&1 & PIDS+=($!)
UNDER=$(wait_window --class xlogo)
xlogo -geometry 200x150+20+20 >/dev/null 2>&1 & PIDS+=($!)
OTHER=""
other() { OTHER=$(xdotool search --class xlogo | grep -vx "$UNDER" | head -1); [ -n "$OTHER" ]; }
eventually other || fail "no second window"
mkdir -p "$WORK/data/purrlin-pet"
printf '{"scale":1.0,"showKeyBubbles":true,"alwaysOnTop":true,"clickThroughLocked":true,"language":"en-US","renderMode":"2d","soundEnabled":false,"mcpEnabled":false}' \
  >"$WORK/data/purrlin-pet/settings.json"
enable_page_eval
start_app
wait_page_loaded
until_page "typeof window.__niloDispatchCursor === 'function'"
# A locked pet starts with the lock notice, whose unlock button takes clicks at the top: test the
# corner once it has gone. The notice leaves its unlock button shown when it goes, so a busy
# machine that looks only after it has gone still sees it was there.
until_page "!document.getElementById('btn-toast-unlock').classList.contains('hidden')"
until_page "document.getElementById('update-toast').classList.contains('hidden')"
hook_cursor
page 'window.__downs = 0; window.addEventListener("mousedown", () => window.__downs++, true); return 0' >/dev/null
pet_geometry
focus_other() {
  xdotool windowactivate --sync "$OTHER" >/dev/null 2>&1 || true
  [ "$(xdotool getactivewindow)" = "$OTHER" ]
}
active_is() { [ "$(xdotool getactivewindow)" = "$1" ]; }

# The transparent top-left corner of the pet: the click reaches the window beneath.
eventually focus_other || fail "the other window never took the focus"
xdotool mousemove $((X + 8)) $((Y + 8))
until_page 'window.__cursor && window.__cursor.insideWindow && !window.__cursor.overCat'
xdotool click 1
wait_for "the click on the transparent part did not reach the window beneath" active_is "$UNDER"
[ "$(page 'return window.__downs')" = 0 ] || fail "the pet page took the click"
echo "ok - a click on the transparent part lands in the window beneath"

# The cat itself: the pet takes the click (the locked page ignores it), the focus stays.
eventually focus_other || fail "the other window never took the focus back"
xdotool mousemove $((X + W * 48 / 100)) $((Y + H * 49 / 100))
until_page 'window.__cursor && window.__cursor.overCat'
xdotool click 1
until_page 'window.__downs === 1'
active_is "$OTHER" || fail "the click on the cat went to $(xdotool getactivewindow)"
echo "ok - a click on the cat stays with the pet"

kill -TERM "$APP"; wait "$APP" || fail "app ended with status $?"
echo "ok"
