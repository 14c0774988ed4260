#!/usr/bin/env bash
# Dragging the pet with the mouse: the window follows the pointer, the new place is saved in
# settings.json and kept over a restart; dropped past the right edge of the screen, the pet
# peeks from it, flush with that edge.
set -euo pipefail
BIN=${PURRLIN_TEST_BIN:?}  # the test build runs scripts in the page
source "$(dirname "$0")/lib/xsession.sh"

start_x_session
mkdir -p "$WORK/data/purrlin-pet"
printf '{"scale":1.0,"showKeyBubbles":true,"alwaysOnTop":true,"clickThroughLocked":false,"language":"en-US","renderMode":"2d","soundEnabled":false,"mcpEnabled":false}' \
  >"$WORK/data/purrlin-pet/settings.json"
stored() { python3 -c 'import json,sys; print(json.load(open(sys.argv[1])).get(sys.argv[2]))' "$XDG_DATA_HOME/purrlin-pet/settings.json" "$1"; }
boot() {
  start_app
  wait_page_loaded
  until_page "typeof window.__niloDispatchCursor === 'function'"
  hook_cursor
  page 'window.__previews = []; window.__edges = [];
        await window.__purrlinIpc.listen("nilo-peek-preview", (e) => window.__previews.push(e.payload));
        await window.__purrlinIpc.listen("nilo-peek-edge", (e) => window.__edges.push(e.payload));
        return 0' >/dev/null
}
at() { pet_geometry; [ "$X,$Y" = "$1" ]; }
# drag DX DY: presses on the cat, waits until the pet follows the pointer, then moves on in steps
# (the button stays down).
drag() {
  pet_geometry
  local x0=$X cx=$((X + W * 48 / 100)) cy=$((Y + H * 49 / 100)) i
  point_at "$cx" "$cy"
  xdotool mousedown 1
  STEP=0
  # shellcheck disable=SC2317
  following() { STEP=$((STEP + 4)); xdotool mousemove $((cx + STEP)) "$cy"; pet_geometry; [ "$X" != "$x0" ]; }
  eventually following || fail "the pet never followed the pointer"
  for i in 1 2 3 4 5; do
    xdotool mousemove $((cx + STEP + $1 * i / 5)) $((cy + $2 * i / 5))
  done
}

enable_page_eval
boot
eventually at "832,344" || fail "first place $X,$Y"

# Room for a speech bubble grows the window upwards; a drag takes it back and tells the page.
pet_geometry
BASE_H=$H
TOP=$(page 'window.__resets = [];
            await window.__purrlinIpc.listen("nilo-bubble-headroom-reset", (e) => window.__resets.push(e.payload));
            const r = await window.__purrlinIpc.invoke("set_agent_bubble_headroom", {requestedLog: 100});
            return r.top')
[ "$TOP" = 100 ] || fail "the headroom answer was $TOP"
grown() { pet_geometry; [ "$H" = $((BASE_H + 100)) ] && [ "$Y" = 244 ]; }
eventually grown || fail "the window did not grow above the cat: $Y, $H"
# The cat keeps its place below the room: press on it there.
CX=$((X + W * 48 / 100)) CY=$((Y + 100 + BASE_H * 49 / 100))
xdotool mousemove "$CX" "$CY"
until_page 'window.__cursor && window.__cursor.overCat'
xdotool mousedown 1
collapsed() { pet_geometry; [ "$H" = "$BASE_H" ]; }
STEP=0
# shellcheck disable=SC2317
carried() { STEP=$((STEP + 4)); xdotool mousemove $((CX + STEP)) "$CY"; collapsed; }
eventually carried || fail "the bubble room outlived the start of the drag: height $H"
X0=$X
# shellcheck disable=SC2317
sideways() { STEP=$((STEP + 4)); xdotool mousemove $((CX + STEP)) "$CY"; pet_geometry; [ "$X" -ge $((X0 + 20)) ]; }
eventually sideways || fail "the pet did not follow the pointer sideways"
xdotool mouseup 1
until_page 'window.__resets.length >= 1'
# Carried sideways only, the cat keeps its height on the screen: its bottom edge stays.
level() { pet_geometry; [ $((Y + H)) = $((244 + BASE_H + 100)) ]; }
eventually level || fail "a sideways drag moved the cat's bottom edge to $((Y + H)), not $((244 + BASE_H + 100))"
echo "ok - a drag takes the bubble room back, the page hears of it, and the cat keeps its height"

# A drag up and to the left; the pet follows and its place is saved.
drag -300 -150
xdotool mouseup 1
moved() { pet_geometry; [ "$X" -lt 650 ] && [ "$Y" -lt 300 ]; }
eventually moved || fail "the pet did not follow the drag: $X,$Y"
saved() { pet_geometry; [ "$(stored x),$(stored y)" = "$X,$Y" ]; }
wait_for "the new place was not saved: $(stored x),$(stored y)" saved
DROPPED="$X,$Y"
echo "ok - a drag moves the pet to $DROPPED and saves it"

kill -TERM "$APP"; wait "$APP" || fail "app ended with status $?"
boot
eventually at "$DROPPED" || fail "restarted at $X,$Y, not at $DROPPED"
echo "ok - a restart keeps the dragged place"

# Dropped past the right edge: the preview shows "right", and the pet peeks flush with the edge.
pet_geometry
drag $((1280 - X)) 0
until_page 'window.__previews.includes("right")'
xdotool mouseup 1
until_page 'window.__edges.includes("right")'
eventually at "860,$Y" || fail "not flush with the right edge: $X,$Y"
wait_for "the peeking place was not saved: $(stored x)" saved
echo "ok - a drop past the right edge peeks from it"
kill -TERM "$APP"; wait "$APP" || fail "app ended with status $?"
echo "ok"
