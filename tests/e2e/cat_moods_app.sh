#!/usr/bin/env bash
# The 2D cat's moods in the running app: each expression hotkey (Alt+Shift+0...6) changes the cat's
# face, stroking its head makes it squint in bliss, and a still pointer beside the pet draws its
# eyes that way.
set -euo pipefail
BIN=${PURRLIN_TEST_BIN:?}  # the test build loads the page eval hook
source "$(dirname "$0")/lib/xsession.sh"

start_x_session
mkdir -p "$WORK/data/purrlin-pet"
printf '{"scale":1.0,"alwaysOnTop":true,"clickThroughLocked":false,"showKeyBubbles":true,"soundEnabled":false,"expressionHotkeys":true,"renderMode":"2d","catBreed":"black","eyeGazeMode":"window"}' \
  >"$WORK/data/purrlin-pet/settings.json"
enable_page_eval
start_app
wait_page_loaded
until_page "typeof window.__niloDispatchCursor === 'function'"
pet_geometry
# Leave the pointer far from the pet, low on the screen.
xdotool mousemove 2 "$(($(xdpyinfo | awk '/dimensions:/{split($2, d, "x"); print d[2]}') - 2))"

# The black cat's irises are yellow-green; its face sits in the upper middle of the window.
FACE_X=$((X + W * 27 / 100)) FACE_Y=$((Y + H * 15 / 100)) FACE_W=$((W * 46 / 100)) FACE_H=$((H * 32 / 100))
ABOVE_X=$((X + W * 15 / 100)) ABOVE_Y=$Y ABOVE_W=$((W * 70 / 100)) ABOVE_H=$((H * 35 / 100))
shot() { cp "$FB" "$WORK/$1"; }
# share FILE R G B: how much of the face region has that colour.
share() { $XWD stats "$WORK/$1" "$FACE_X" "$FACE_Y" "$FACE_W" "$FACE_H" "$2" "$3" "$4" 40; }
above() { $XWD stats "$WORK/$1" "$ABOVE_X" "$ABOVE_Y" "$ABOVE_W" "$ABOVE_H" "$2" "$3" "$4" "${5:-40}"; }
iris() { share "$1" 212 240 68; }
gt() { python3 -c "import sys; sys.exit(0 if $1 > $2 else 1)"; }

# Holds three samples in a row, so that a blink (a sixth of a second) cannot pass for a mood.
held() {
  local check=$1 n=0
  for _ in 1 2 3; do shot now; "$check" now && n=$((n + 1)); done
  [ "$n" = 3 ]
}

shot idle_seed
wait_for "the cat's eyes never showed" gt "$(iris idle_seed)" 0.01
eyes_open() { gt "$(iris "$1")" 0.02; }
wait_for "the idle cat's eyes are not open" held eyes_open
shot idle
IRIS_IDLE=$(iris idle)
echo "idle: iris share $IRIS_IDLE"

hotkey() { xdotool key "alt+shift+$1"; }
face_differs() { gt "$($XWD diff "$WORK/$1" "$WORK/idle" "$FACE_X" "$FACE_Y" "$FACE_W" "$FACE_H" 40)" 0.03; }

# 1 happy: the eyes close in bliss.
eyes_shut() { ! gt "$(iris "$1")" "$(python3 -c "print($IRIS_IDLE * 0.45)")"; }
hotkey 1
wait_for "Alt+Shift+1 (happy) did not close the eyes in bliss" held eyes_shut
wait_for "the happy cat never opened its eyes again" held eyes_open

# 2 angry: the red anger mark shows by the head.
angry() { gt "$(above "$1" 229 51 63)" 0.0005; }
hotkey 2
wait_for "Alt+Shift+2 (angry) showed no anger mark" held angry

# 3 boop: the face changes (cross-eyed, sneezing).
hotkey 3
wait_for "Alt+Shift+3 (boop) did not change the face" held face_differs

# 4 chin: yellow hearts rise beside the head.
hearts() { gt "$(above "$1" 255 203 82 8)" 0.0005; }
hotkey 4
wait_for "Alt+Shift+4 (chin) raised no hearts" held hearts

# 5 dizzy: the yellow ring with its stars over the head.
dizzy() { gt "$(above "$1" 255 216 74 8)" 0.0005; }
hotkey 5
wait_for "Alt+Shift+5 (dizzy) showed no dizzy ring" held dizzy

# 6 sleep: the eyes close and white "Z"s rise; 0 wake opens them again.
asleep() { eyes_shut "$1" && gt "$(above "$1" 255 255 255)" 0.0005; }
hotkey 6
wait_for "Alt+Shift+6 (sleep) did not put the cat to sleep" held asleep
hotkey 0
wait_for "Alt+Shift+0 (wake) did not wake the cat" held eyes_open
shot awake
python3 -c "import sys; sys.exit(0 if $(iris awake) > 0.5 * $IRIS_IDLE else 1)" || fail "the woken cat's eyes are not open"

# Stroking the head back and forth: the cat squints and purrs.
hook_cursor
HX=$((X + W / 2)) HY=$((Y + H * 22 / 100))
point_at "$HX" "$HY"
# Each point is seen by the cursor loop before the next, as a hand's stroke would be.
for _ in $(seq 1 6); do
  for dx in -24 -12 0 12 24 12 0 -12; do point_at $((HX + dx)) "$HY"; done
done
wait_for "stroking the head never made the cat squint" held eyes_shut

# A still pointer to one side, then the other: the pupils follow it, so the irises' visible part
# (the pupil covers the side it looks to) lies further the other way.
LIB=$(cd "$(dirname "$0")/lib" && pwd)
iris_cx() {
  python3 - "$LIB" "$WORK/$1" "$FACE_X" "$FACE_Y" "$FACE_W" "$FACE_H" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import xwd
img = xwd.load(sys.argv[2])
x0, y0, w, h = (int(v) for v in sys.argv[3:7])
xs = [x for y in range(y0, y0 + h) for x in range(x0, x0 + w)
      if all(abs(a - b) <= 40 for a, b in zip(xwd.pixel(img, x, y), (212, 240, 68)))]
print(sum(xs) / len(xs) if xs else -1)
PY
}
looked_at() {
  xdotool mousemove "$1" "$((Y + H / 4))"
  until_page "window.__cursor && Math.abs(window.__cursor.relX - ($1 - $X) / $W) < 0.01"
  # The eyes settle: three samples in a row within a pixel of each other.
  local a b c
  settled() {
    shot g1; a=$(iris_cx g1); shot g2; b=$(iris_cx g2); shot g3; c=$(iris_cx g3)
    python3 -c "import sys; v=[$a,$b,$c]; sys.exit(0 if min(v) > 0 and max(v) - min(v) < 1 else 1)"
  }
  wait_for "the eyes never settled on the pointer at x $1" settled
  echo "$b"
}
CX_RIGHT=$(looked_at "$((X + W + 150))")
CX_LEFT=$(looked_at "$((X > 160 ? X - 150 : 2))")
echo "iris centre with the pointer right: $CX_RIGHT, left: $CX_LEFT"
gt "$CX_LEFT" "$(python3 -c "print($CX_RIGHT + 1)")" || fail "the eyes did not follow the pointer"
echo "PASS"
