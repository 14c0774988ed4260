#!/usr/bin/env bash
# Semi-transparent pixels of the pet window over the desktop stay as the page drew them however
# often the page redraws them: each frame must replace the last one in the window, not be laid over
# it (a 30 % black square would darken to black, a 30 % white one whiten, a soft edge turn into a
# light or dark halo).
set -euo pipefail
BIN=${PURRLIN_TEST_BIN:?}  # the page eval hook
source "$(dirname "$0")/lib/xsession.sh"

start_x_session
mkdir -p "$WORK/data/purrlin-pet"
printf '{"scale":1.0,"alwaysOnTop":true,"clickThroughLocked":false,"showKeyBubbles":true,"soundEnabled":true,"language":"en-US","mcpEnabled":false,"renderMode":"2d"}' \
  >"$WORK/data/purrlin-pet/settings.json"
enable_page_eval
start_app
wait_page_loaded

# A canvas over the window's empty top-left corner, cleared and redrawn every frame with the same
# two squares and soft-edged disc.
page 'const cv = document.createElement("canvas");
  cv.width = 150; cv.height = 50;
  cv.style.cssText = "position:fixed;left:0;top:0;z-index:2147483647;pointer-events:none";
  document.body.appendChild(cv);
  const c = cv.getContext("2d");
  const draw = () => {
    c.clearRect(0, 0, cv.width, cv.height);
    c.fillStyle = "rgba(0,0,0,0.3)"; c.fillRect(10, 10, 30, 30);
    c.fillStyle = "rgba(255,255,255,0.3)"; c.fillRect(50, 10, 30, 30);
    c.save(); c.shadowColor = "rgba(0,0,0,1)"; c.shadowBlur = 12; c.fillStyle = "#000";
    c.beginPath(); c.arc(110, 25, 6, 0, 2 * Math.PI); c.fill(); c.restore();
    requestAnimationFrame(draw);
  };
  requestAnimationFrame(draw);
  return 0' >/dev/null
page_frames 90
pet_geometry

# Each probe point: where it is in the window and what the canvas holds there (read back from the
# page), and the grey of the desktop beside the window. The screen must show that pixel laid once
# over the grey.
POINTS="black-30%:25:25 white-30%:65:25 soft-edge:120:25"
read -r BG _ _ < <($XWD pixel "$FB" $((X - 10)) $((Y + 30)))
WANT=$(page "const c = document.querySelector('canvas[width=\"150\"]').getContext('2d');
  return '$POINTS'.split(' ').map((p) => {
    const [name, x, y] = p.split(':');
    const [r, g, b, a] = c.getImageData(+x, +y, 1, 1).data;
    return [name, x, y, ...[r, g, b].map((v) => Math.round($BG * (1 - a / 255) + v * a / 255))].join(' ');
  }).join(',')" | tr -d '"')
report() {  # prints "worst-difference name: want R G B, got R G B" for each point
  local name x y r g b sr sg sb
  while read -r name x y r g b; do
    read -r sr sg sb < <($XWD pixel "$FB" $((X + x)) $((Y + y)))
    python3 -c "print(max(abs($sr - $r), abs($sg - $g), abs($sb - $b)), '$name: want $r $g $b, got $sr $sg $sb')"
  done < <(tr ',' '\n' <<<"$WANT")
}
# Read twice, 30 frames apart: a window that lays frames over each other may show one right frame
# just after it dropped what it had built up, never two.
check() {
  local out
  out=$(report)
  cut -d' ' -f2- <<<"$out"
  awk '$1 > 6 {bad = 1} END {exit bad}' <<<"$out" && return 0
  $XWD png "$FB" "${E2E_DIFF_DIR:-/tmp}/pet_translucency.png" "$X" "$Y" 160 60
  fail "the window lays each frame over the last (screen in ${E2E_DIFF_DIR:-/tmp}/pet_translucency.png)"
}
check
page_frames 30
check
echo "ok"
