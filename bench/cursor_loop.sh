#!/usr/bin/env bash
# CPU of the cursor loop's thread alone (and of the whole app beside it) while the pointer rests
# near the pet, while it moves over it and while it rests far from it, under a private Xvfb.
# Usage: bench/cursor_loop.sh [build-dir]
set -euo pipefail
BUILD=${1:-build}
BIN=$BUILD/test-build/purrlin
[ -x "$BIN" ] || BIN=$BUILD/purrlin
source "$(dirname "$0")/../tests/e2e/lib/xsession.sh"
start_x_session
HZ=$(getconf CLK_TCK)
SECONDS_EACH=20  # clock ticks of 10 ms: 0.05 % of a core at this length

loop_ticks() {
  local t
  for t in /proc/"$APP"/task/*; do
    if [ "$(cat "$t/comm" 2>/dev/null)" = cursor-loop ]; then awk '{print $14 + $15}' "$t/stat"; return; fi
  done
  echo 0
}
app_ticks() {
  local t=0 p
  for p in $APP $(pgrep -P "$APP"); do t=$((t + $(awk '{print $14 + $15}' /proc/"$p"/stat 2>/dev/null || echo 0))); done
  echo $t
}
share() { python3 -c "print(f'{($2 - $1) / $HZ / $SECONDS_EACH * 100:5.2f}')"; }

mkdir -p "$WORK/data/purrlin-pet"
printf '{"scale":1.0,"alwaysOnTop":true,"clickThroughLocked":false,"showKeyBubbles":true,"soundEnabled":false,"language":"en-US","mcpEnabled":false,"renderMode":"2d"}' \
  >"$WORK/data/purrlin-pet/settings.json"
start_app
wait_page_loaded
sleep 5
pet_geometry
xdotool mousemove $((X + W / 2)) $((Y + H / 2))
L0=$(loop_ticks); A0=$(app_ticks); sleep "$SECONDS_EACH"; L1=$(loop_ticks); A1=$(app_ticks)
echo "pointer still over the pet: cursor loop $(share "$L0" "$L1") % of one core, app and web processes $(share "$A0" "$A1") %"
END=$(($(date +%s) + SECONDS_EACH))
(while [ "$(date +%s)" -lt "$END" ]; do
  xdotool mousemove $((X + 20)) $((Y + H / 2)); xdotool mousemove $((X + W - 20)) $((Y + H / 3))
done) & MOVER=$!
L0=$(loop_ticks); A0=$(app_ticks); wait "$MOVER"; L1=$(loop_ticks); A1=$(app_ticks)
echo "pointer moving over the pet:  cursor loop $(share "$L0" "$L1") % of one core, app and web processes $(share "$A0" "$A1") %"
# Away from the pet and left alone for more than 3 s, the loop looks less often.
xdotool mousemove 40 40
sleep 4
L0=$(loop_ticks); A0=$(app_ticks); sleep "$SECONDS_EACH"; L1=$(loop_ticks); A1=$(app_ticks)
echo "pointer resting far from the pet: cursor loop $(share "$L0" "$L1") % of one core, app and web processes $(share "$A0" "$A1") %"
kill -TERM "$APP"; wait "$APP" || true
