#!/usr/bin/env bash
# The 2D cat's touch and gaze in the running app: a pointer stroking its head makes it purr (the
# purr loop starts), and a still pointer on either side of the window turns its eyes that way.
set -euo pipefail
BIN=${PURRLIN_TEST_BIN:?}  # the test build runs scripts in the page
ROOT=${PURRLIN_ROOT:?}
source "$(dirname "$0")/lib/xsession.sh"

start_x_session
xmessage -name other -geometry 300x100+50+50 "type here" >/dev/null 2>&1 & PIDS+=($!)
OTHER=$(wait_window --name '^other$')
xdotool windowactivate --sync "$OTHER" >/dev/null 2>&1 || true
mkdir -p "$WORK/data/purrlin-pet"
printf '{"scale":1.0,"alwaysOnTop":true,"clickThroughLocked":false,"showKeyBubbles":true,"soundEnabled":true,"language":"en-US","keyboardLayout":"65","expressionHotkeys":true,"renderMode":"2d","catBreed":"black"}' \
  >"$WORK/data/purrlin-pet/settings.json"
enable_page_eval
start_app
wait_page_loaded
until_page "typeof window.__niloDispatchCursor === 'function'"
until_page 'document.documentElement.dataset.petEngine === "2d"'
pet_geometry
# The pointer away from the pet.
xdotool mousemove 200 700
# The drawn cat's head, where its eyes are.
HX=$((X + W * 30 / 100)) HY=$((Y + H * 17 / 100)) HW=$((W * 34 / 100)) HH=$((H * 26 / 100))

wake() {
  page "await window.__purrlinIpc.invoke('broadcast_pet_interaction',
          { payload: { kind: 'emotion', emotion: 'wake' }, excludeMain: false }); return 0" >/dev/null
}

# Stroking the head, before anything else has purred: the page counts the looping sounds it
# starts (the purr is the one sound that loops).
page 'window.__loops = 0;
      const start = AudioBufferSourceNode.prototype.start;
      AudioBufferSourceNode.prototype.start = function (...a) { if (this.loop) window.__loops++; return start.apply(this, a); };
      return 0' >/dev/null
HEADX=$((X + W * 46 / 100)) HEADY=$((Y + H * 29 / 100))
xdotool mousemove "$HEADX" "$HEADY"
stroke() {
  local i
  for i in 1 2 3 4 5 6; do
    xdotool mousemove $((HEADX - 28)) "$HEADY"; sleep 0.08
    xdotool mousemove $((HEADX + 28)) "$HEADY"; sleep 0.08
  done
  page_true 'window.__loops > 0'
}
wait_for "stroking the head never made the cat purr" stroke
echo "ok - a stroke over the head makes the cat purr"

# eye_lean DUMP: how far right of the middle of the black cat's yellow-green eyes their colour lies
# (in pixels of the head's crop): the pupils sit on the other side, so looking left leans right.
eye_lean() {
  python3 - "$(dirname "$0")/lib" "$1" "$HX" "$HY" "$HW" "$HH" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import xwd
img = xwd.load(sys.argv[2])
x0, y0, w, h = (int(v) for v in sys.argv[3:7])
xs = [x for y in range(y0, y0 + h) for x in range(x0, x0 + w)
      if (lambda r, g, b: g > 170 and r > 120 and b < 140)(*xwd.pixel(img, x, y))]
print(f"{sum(xs) / len(xs) - (min(xs) + max(xs)) / 2:.2f}" if len(xs) > 50 else "nan")
PY
}
# leans SIGN: a copy of the screen now has the eyes turned that way (+1 left, -1 right) by more
# than a pixel; the last lean is in LEAN.
leans() {
  cp "$FB" "$WORK/eyes.xwd"
  LEAN=$(eye_lean "$WORK/eyes.xwd")
  python3 -c "import sys; sys.exit(0 if $1 * float('$LEAN') > 1 else 1)"
}
# A still pointer left of the window, then right of it: the eyes follow. Waking first puts off the
# idle vignettes; a blink or a passing glance only delays the look.
xdotool mousemove $((X - 300)) $((Y + H / 4))
wake
wait_for "the eyes never turned to a still pointer on the left" leans 1
LEFT=$LEAN
xdotool mousemove $((X + W + 20)) $((Y + H / 4))
wake
wait_for "the eyes never turned to a still pointer on the right" leans -1
echo "ok - a still pointer beside the pet turns its eyes (lean $LEFT, then $LEAN)"
