#!/usr/bin/env bash
# The app's idle CPU and memory with the 3D cat beside the same figures with the 2D cat, each in a
# fresh app under a private Xvfb: 20 s after the page loaded (the unused engine is gone by then),
# CPU over the next 20 s and the resident memory of the app and its web processes.
# Usage: bench/engine_app_idle.sh [build-dir]
set -euo pipefail
BUILD=${1:-build}
BIN=$BUILD/test-build/purrlin
[ -x "$BIN" ] || BIN=$BUILD/purrlin
source "$(dirname "$0")/../tests/e2e/lib/xsession.sh"
start_x_session
HZ=$(getconf CLK_TCK)

ticks() {
  local t=0 p
  for p in $APP $(pgrep -P "$APP"); do t=$((t + $(awk '{print $14 + $15}' /proc/"$p"/stat 2>/dev/null || echo 0))); done
  echo $t
}
rss_mb() {
  local t=0 p
  for p in $APP $(pgrep -P "$APP"); do t=$((t + $(awk '/^Rss:/{s+=$2} END{print s+0}' /proc/"$p"/smaps_rollup 2>/dev/null || echo 0))); done
  echo $((t / 1024))
}
for mode in 3d 2d; do
  rm -rf "$WORK/data"
  mkdir -p "$WORK/data/purrlin-pet"
  printf '{"scale":1.0,"alwaysOnTop":true,"clickThroughLocked":false,"showKeyBubbles":true,"soundEnabled":true,"language":"en-US","mcpEnabled":false,"renderMode":"%s"}' "$mode" \
    >"$WORK/data/purrlin-pet/settings.json"
  start_app
  wait_page_loaded
  sleep 20
  T0=$(ticks); sleep 20; T1=$(ticks)
  printf '%s cat: idle CPU %5.1f %% of one core, app and web processes RSS %d MB\n' "$mode" \
    "$(python3 -c "print(($T1 - $T0) / $HZ / 20 * 100)")" "$(rss_mb)"
  kill -TERM "$APP"; wait "$APP" || true
done
