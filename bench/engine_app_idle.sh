#!/usr/bin/env bash
# The app's idle CPU and memory with the 3D cat and with the 2D cat, beside a blank WebKitGTK
# window (the anchor), each fresh under a private Xvfb: 20 s after the page loaded (the unused
# engine is gone by then), CPU over the next 20 s and the memory (RSS and PSS) of the process and
# its web processes.
# Usage: bench/engine_app_idle.sh [build-dir]
set -euo pipefail
BUILD=${1:-build}
BIN=$BUILD/test-build/purrlin
[ -x "$BIN" ] || BIN=$BUILD/purrlin
[ -x "$BUILD/bench_blank_webview" ] || { echo "missing $BUILD/bench_blank_webview" >&2; exit 1; }
source "$(dirname "$0")/../tests/e2e/lib/xsession.sh"
start_x_session
HZ=$(getconf CLK_TCK)

ticks() {
  local t=0 p
  for p in $APP $(pgrep -P "$APP"); do t=$((t + $(awk '{print $14 + $15}' /proc/"$p"/stat 2>/dev/null || echo 0))); done
  echo $t
}
mem_mb() {  # $1: Rss or Pss
  local t=0 p
  for p in $APP $(pgrep -P "$APP"); do t=$((t + $(awk -v k="^$1:" '$0 ~ k {s+=$2} END{print s+0}' /proc/"$p"/smaps_rollup 2>/dev/null || echo 0))); done
  echo $((t / 1024))
}
# Waits 20 s, measures over the next 20 s and prints one line; sets CPU and PSS.
measure() {
  sleep 20
  local t0 t1
  t0=$(ticks); sleep 20; t1=$(ticks)
  CPU=$(python3 -c "print(f'{($t1 - $t0) / $HZ / 20 * 100:.2f}')")
  PSS=$(mem_mb Pss)
  printf '%-14s idle CPU %6s %% of one core, RSS %4d MB, PSS %4d MB\n' "$1" "$CPU" "$(mem_mb Rss)" "$PSS"
}

"$BUILD/bench_blank_webview" >"$WORK/blank.log" 2>&1 & APP=$!
wait_for "the blank window never loaded" grep -q loaded "$WORK/blank.log"
measure "blank window"
ANCHOR_CPU=$CPU ANCHOR_PSS=$PSS
kill -TERM "$APP"; wait "$APP" || true

for mode in 3d 2d; do
  rm -rf "$WORK/data"
  mkdir -p "$WORK/data/purrlin-pet"
  printf '{"scale":1.0,"alwaysOnTop":true,"clickThroughLocked":false,"showKeyBubbles":true,"soundEnabled":true,"language":"en-US","mcpEnabled":false,"renderMode":"%s"}' "$mode" \
    >"$WORK/data/purrlin-pet/settings.json"
  start_app
  wait_page_loaded
  measure "$mode cat"
  echo "               against the blank window: CPU +$(python3 -c "print(f'{$CPU - $ANCHOR_CPU:.2f}')") points, PSS +$((PSS - ANCHOR_PSS)) MB"
  kill -TERM "$APP"; wait "$APP" || true
done
