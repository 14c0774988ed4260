#!/usr/bin/env bash
# Hover fade with hoverFadeMode "ctrl": Control held over the cat fades it and lets clicks through to
# the window beneath; the pet still hears a quick click on the cat as a tap, and a press moved on the
# cat drags the pet from where the button went down, saving the new place. Off the layer above the
# others, a tap counts only where no other window covers the cat. Letting Control go brings the cat
# back.
set -euo pipefail
BIN=${PURRLIN_TEST_BIN:?}  # the test build runs scripts in the page
source "$(dirname "$0")/lib/xsession.sh"
fail() {
  echo "FAIL: $*" >&2
  xdotool keyup ctrl mouseup 1 >/dev/null 2>&1 || true
  [ -f "$WORK/app.log" ] && tail -20 "$WORK/app.log" >&2
  exit 1
}

start_x_session
# A window under the whole pet that writes down the presses it gets.
stdbuf -oL xev -geometry 700x600+700+250 -name beneath -event button >"$WORK/beneath.log" 2>&1 & PIDS+=($!)
wait_window --name '^beneath$' >/dev/null
mkdir -p "$WORK/data/purrlin-pet"
printf '{"scale":1.0,"showKeyBubbles":true,"alwaysOnTop":true,"clickThroughLocked":false,"hoverFadeMode":"ctrl","opacity":1,"language":"en-US","renderMode":"2d","soundEnabled":false,"mcpEnabled":false}' \
  >"$WORK/data/purrlin-pet/settings.json"
stored() { python3 -c 'import json,sys; print(json.load(open(sys.argv[1])).get(sys.argv[2]))' "$XDG_DATA_HOME/purrlin-pet/settings.json" "$1"; }
enable_page_eval
export PURRLIN_INPUT_TRACE=1
start_app
wait_page_loaded
until_page "typeof window.__niloDispatchCursor === 'function'"
hook_cursor
page 'window.__downs = 0; window.__taps = []; window.__drags = [];
      window.addEventListener("mousedown", () => window.__downs++, true);
      await window.__purrlinIpc.listen("nilo-native-tap", (e) => window.__taps.push(e.payload));
      await window.__purrlinIpc.listen("nilo-native-drag", (e) => window.__drags.push(e.payload));
      return 0' >/dev/null
pet_geometry
# Control is read from the key records: held before the input road is up, it reaches nothing.
input_warm_up || fail "the page never took an input record"
presses_beneath() { lines_at_least "$1" "$WORK/beneath.log" '^ButtonPress'; }
FADED='[...document.querySelectorAll("canvas")].some((c) => c.style.opacity !== "" && Number(c.style.opacity) < 0.5)'

CX=$((X + W * 48 / 100)) CY=$((Y + H * 49 / 100))
point_at "$CX" "$CY"
until_page 'window.__cursor.overCat && !window.__cursor.hoverFade'
page_true "!($FADED)" || fail "the cat was faded before Control was held"
xdotool keydown ctrl
until_page 'window.__cursor.overCat && window.__cursor.hoverFade'
until_page "$FADED"
echo "ok - Control over the cat fades it"

# A click as long as a person's: the loop polls the button, as nothing else sees a press that
# passes through the window. A loop starved by a busy machine may miss one, so a few are allowed;
# each reaches the window beneath and none is taken for two taps.
CLICKS=0 TAPS=1
tapped() { page_true "window.__taps.length >= $TAPS"; }
click_faded_cat() {
  xdotool mousedown 1 sleep 0.15 mouseup 1
  CLICKS=$((CLICKS + 1))
  wait_for "click $CLICKS on the faded cat did not reach the window beneath" presses_beneath "$CLICKS"
  WAIT_LIMIT=10 eventually tapped
}
tap_faded_cat() { click_faded_cat || click_faded_cat || click_faded_cat || fail "$CLICKS clicks on the faded cat gave no tap $TAPS"; }
tap_faded_cat
[ "$(page 'return window.__downs')" = 0 ] || fail "the faded pet page took the click itself"
[ "$(page 'return window.__taps.length')" = 1 ] || fail "$CLICKS clicks gave $(page 'return window.__taps.length') taps"
TAP=$(page 'return window.__taps[0]')
python3 - "$TAP" $((CX - X)) $((CY - Y)) <<'EOF' || fail "the tap was not where the pointer was: $TAP"
import json, sys
t = json.loads(sys.argv[1])
sys.exit(0 if abs(t["clientX"] - int(sys.argv[2])) <= 2 and abs(t["clientY"] - int(sys.argv[3])) <= 2 else 1)
EOF
echo "ok - a click on the faded cat passes through and reaches the pet as one tap"

# A press on the faded cat that moves drags the pet from where the button went down.
X0=$X Y0=$Y
xdotool mousedown 1
STEP=0
# shellcheck disable=SC2317
following() { STEP=$((STEP + 4)); xdotool mousemove $((CX - STEP)) $((CY - STEP)); pet_geometry; [ "$X" != "$X0" ]; }
eventually following || fail "the pet never followed the pointer"
until_page 'window.__drags[0] === true'
for i in 1 2 3 4 5; do xdotool mousemove $((CX - STEP - 40 * i)) $((CY - STEP - 20 * i)); done
# The drag stops at the release it polls for: let go once the pet has caught up.
moved() { pet_geometry; [ "$X" -le $((X0 - 200)) ] && [ "$Y" -le $((Y0 - 100)) ]; }
eventually moved || fail "the pet did not follow the whole drag: $X,$Y from $X0,$Y0"
xdotool mouseup 1
until_page 'window.__drags.length === 2 && window.__drags[1] === false'
saved() { pet_geometry; [ "$(stored x),$(stored y)" = "$X,$Y" ]; }
wait_for "the new place was not saved: $(stored x),$(stored y)" saved
[ "$(page 'return window.__taps.length')" = 1 ] || fail "the drag was also taken for a tap"
echo "ok - a press moved on the faded cat drags the pet and saves its place"

# Off the layer above the others, the pet hears a tap where it is seen on top, and none where
# another window covers the cat.
page 'const s = await window.__purrlinIpc.invoke("get_settings");
      await window.__purrlinIpc.invoke("update_settings", { patch: { ...s, alwaysOnTop: false }, changed: ["alwaysOnTop"] });
      return 0' >/dev/null
above() { xprop -id "$WIN" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE; }
not_above() { ! above; }
wait_for "the pet stayed above the other windows" not_above
pet_geometry
# The window manager may leave it below the window beneath: bring it to the top of its layer.
on_top() {
  xdotool windowraise "$WIN" >/dev/null 2>&1 || true
  xprop -root _NET_CLIENT_LIST_STACKING | grep -q "$(printf '0x%x$' "$WIN")"
}
eventually on_top || fail "the pet never came on top of the window beneath"
AX=$((X + W * 40 / 100)) AY=$((Y + H * 49 / 100)) BX=$((X + W * 56 / 100)) BY=$((Y + H * 49 / 100))
point_at "$BX" "$BY"
until_page 'window.__cursor.overCat && window.__cursor.hoverFade'
TAPS=2
tap_faded_cat
echo "ok - a pet off the top layer still hears a tap where it is seen"
xlogo -name cover -geometry "60x60+$((AX - 30))+$((AY - 30))" >/dev/null 2>&1 & COVER=$!; PIDS+=("$COVER")
COVER_WIN=$(wait_window --classname '^cover$')
cover_active() { xdotool windowactivate --sync "$COVER_WIN" >/dev/null 2>&1 || true; [ "$(xdotool getactivewindow 2>/dev/null)" = "$COVER_WIN" ]; }
eventually cover_active || fail "the covering window never came in front"
point_at "$AX" "$AY"
until_page 'window.__cursor.overCat && window.__cursor.hoverFade'
xdotool mousedown 1 sleep 0.15 mouseup 1
# Then a tap beside the cover: taps come in order, so one for the covered click would be here first.
point_at "$BX" "$BY"
TAPS=3
tap_faded_cat
[ "$(page 'return window.__taps.length')" = 3 ] || fail "the covered cat heard a tap: $(page 'return window.__taps')"
echo "ok - a click where another window covers the cat is no tap"

xdotool keyup ctrl
CX=$((X + W * 48 / 100)) CY=$((Y + H * 49 / 100))
point_at "$CX" "$CY"
until_page 'window.__cursor.overCat && !window.__cursor.hoverFade'
until_page "!($FADED)"
echo "ok - letting Control go brings the cat back"

kill -TERM "$APP"; wait "$APP" || fail "app ended with status $?"
echo "ok"
