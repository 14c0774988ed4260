#!/usr/bin/env bash
# The hand-over film after the cat was switched from 2D to 3D while the app runs: every change
# between two built-in cats plays the film through on the widened window, as in an app started
# in 3D, and gives back a window whose cat area has its old size (the bubbles grow it again while
# the stage is up).
set -euo pipefail
HOOK_BIN=${PURRLIN_BIN:?}
BIN=${PURRLIN_TEST_BIN:?}  # the test build runs scripts in the page
source "$(dirname "$0")/lib/xsession.sh"
source "$(dirname "$0")/lib/pet3d.sh"
source "$(dirname "$0")/lib/page_clock.sh"

start_x_session
export HOME=$WORK
port=$(free_port)
mkdir -p "$WORK/data/purrlin-pet"
# Placed near the left of the screen, so that the stage has room to the right.
printf '{"scale":1.0,"alwaysOnTop":true,"clickThroughLocked":false,"showKeyBubbles":true,"soundEnabled":false,"language":"en-US","keyboardLayout":"65","renderMode":"2d","catBreed":"black","x":120,"y":160,"mcpEnabled":true,"mcpPort":%s}' \
  "$port" >"$WORK/data/purrlin-pet/settings.json"
enable_page_eval
start_app
wait_page_loaded
until_page 'document.documentElement.dataset.petEngine === "2d"'
hook_cursor
wait_for "no server on port $port" curl -sf --max-time 5 -o /dev/null "http://127.0.0.1:$port/health"
pet_geometry
BASE_W=$W BASE_H=$H

# Three agents at work: their bubbles grow the window above the cat.
mkdir -p "$WORK/hook/purrlin-pet"
hook() { XDG_DATA_HOME=$WORK/hook "$HOOK_BIN" --hook --source claude --port "$port" "$@" >/dev/null; }
for n in 1 2 3; do
  hook <<<"{\"hook_event_name\":\"PreToolUse\",\"session_id\":\"e2e-session-$n\",\"tool_name\":\"Bash\",\"tool_input\":{\"command\":\"make\"}}"
done
until_page 'document.querySelectorAll("#agent-bubble .agent-bubble").length === 3'
grown() { pet_geometry; [ "$H" -gt "$BASE_H" ]; }
wait_for "the bubbles never grew the window" grown
# Dragged a little to the right with the bubbles up.
CX=$((X + W * 48 / 100)) CY=$((Y + H - BASE_H * 51 / 100))
xdotool mousemove "$CX" "$CY"
until_page 'window.__cursor && window.__cursor.overCat'
xdotool mousedown 1
X0=$X STEP=0
# shellcheck disable=SC2317
carried() { STEP=$((STEP + 4)); xdotool mousemove $((CX + STEP)) "$CY"; pet_geometry; [ "$X" -ge $((X0 + 20)) ]; }
eventually carried || fail "the pet did not follow the pointer"
xdotool mouseup 1
# Let go, the pointer moves on: the bubbles show in full, not faded under it.
xdotool mousemove $((CX + 600)) $((CY + 300))
wait_for "the bubbles never grew the window again after the drag" grown
echo "ok - three bubbles and a drag in 2D"

change() {
  page "const s = await window.__purrlinIpc.invoke('get_settings');
        await window.__purrlinIpc.invoke('update_settings', { patch: { ...s, $1 }, changed: Object.keys({ $1 }) });
        return 0" >/dev/null
}
change "renderMode: '3d'"
until_page 'document.documentElement.dataset.petEngine === "3d"'
pet_geometry
wait_screen drawn || fail "no 3D cat on the screen after the switch to 3D"
echo "ok - switched from 2D to 3D"

# The film runs on the page's clock, which a busy machine can outrun: the clock is held from a
# film's first frame and moved on by the script until the film reaches the time it waits for, then
# let go. The native side's cancelled stages are counted.
install_page_clock
page "window.__cancelled = 0; window.__filmTimes = [];
      await window.__purrlinIpc.listen('nilo-handover-stage-cancelled', () => window.__cancelled++);
      const c = document.getElementById('pet-canvas-3d');
      new MutationObserver(() => {
        if (c.dataset.filmTime === undefined) return window.__testClock.release();
        if (window.__hold && window.__testClock.held === null) window.__testClock.hold();
        window.__filmTimes.push(+c.dataset.filmTime);
      }).observe(c, { attributes: true, attributeFilter: ['data-film-time'] });
      return 0" >/dev/null
width_now() { xwininfo -id "$WIN" | awk '/Width:/{print $2}'; }
narrow() { [ "$(width_now)" -le $((BASE_W + 2)) ]; }
latest() { page "return window.__filmTimes.length ? Math.max(...window.__filmTimes) : -1" | tr -d '"'; }
film_reached() {
  [ "$(page "const v = document.getElementById('pet-canvas-3d').dataset.filmTime;
              if (v !== undefined && +v < $1 && window.__testClock.held !== null)
                window.__testClock.held += ($1 - v) * 1000 + 5;
              return v !== undefined && +v >= $1")" = true ]
}
for cat in siamese black ragdoll; do
  page "window.__filmTimes = []; window.__hold = true; return 0" >/dev/null
  change "catBreed: '$cat'"
  # What the film reached is read when the wait gives up, not before it starts.
  eventually film_reached 4.6 ||
    fail "the film to $cat never reached 4.6 s (it reached $(latest) s; stages cancelled: $(page 'return window.__cancelled'))"
  page "window.__hold = false; return 0" >/dev/null
  release_page_clock
  wait_for "the width never came back after the film to $cat" narrow
  # The bubbles asked for room again while the stage was up, before its resize had landed: the
  # cat area keeps the height it had before the bubbles, with their room above it.
  until_page "document.getElementById('pet-canvas-3d').clientHeight === $BASE_H && innerHeight > $BASE_H"
  echo "ok - the film to $cat played through"
done
[ "$(page 'return window.__cancelled')" = 0 ] || fail "a stage was cancelled"
kill -TERM "$APP"; wait "$APP" || fail "app ended with status $?"
echo "ok"
