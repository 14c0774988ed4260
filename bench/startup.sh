#!/usr/bin/env bash
# Start to pet page loaded, against a blank WebKitGTK window started the same way: both are
# started in turn (ROUNDS times each, fresh data each time) under one private Xvfb, each timed from
# just before its process starts to the wall-clock time it logs when its page has loaded. Prints
# the medians and their ratio. MODE (2d or 3d, default: the settings' default, 3d) picks the cat;
# with 3d the time to the 3D cat's first drawn frame is measured too, read in the page (the engine
# and three.js load on demand after the page has loaded).
# Usage: bench/startup.sh [build-dir] [rounds] [mode]
set -euo pipefail
BUILD=${1:-build}
ROUNDS=${2:-7}
MODE=${3:-}
BIN=$BUILD/test-build/purrlin
[ -x "$BIN" ] || { echo "missing $BIN (cmake --build $BUILD --target purrlin_test_build)" >&2; exit 1; }
[ -x "$BUILD/bench_blank_webview" ] || { echo "missing $BUILD/bench_blank_webview" >&2; exit 1; }
source "$(dirname "$0")/../tests/e2e/lib/xsession.sh"
start_x_session
now_ms() { date +%s%3N; }
# loaded_at LOG PATTERN T0: the first unix-ms not before T0 that the log gives after PATTERN, once
# it is there (all 13 digits: a loaded machine may be read half-way through writing the line; a
# line older than T0 belongs to an earlier round).
loaded_ms() {
  sed -n "s/.*$2.*unix-ms \([0-9]\{13\}\).*/\1/p" "$1" 2>/dev/null | awk -v t="$3" '$1 >= t {print; exit}'
}
has_loaded() { [ -n "$(loaded_ms "$@")" ]; }
loaded_at() {
  wait_for "nothing loaded (see $1)" has_loaded "$@"
  loaded_ms "$@"
}
end() { kill -TERM "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }

# The wall-clock ms of the first frame drawn once the page shows the 3D engine.
FIRST_3D='await new Promise((done) => {
    const shown = () => document.documentElement.dataset.petEngine === "3d";
    const poll = () => (shown() ? requestAnimationFrame(() => done()) : setTimeout(poll, 2));
    poll();
  });
  return Date.now()'
[ "$MODE" = 3d ] && enable_page_eval
mode_field=${MODE:+,\"renderMode\":\"$MODE\"}

blank=() app=() frame=()
for ((i = 0; i < ROUNDS; i++)); do
  t0=$(now_ms)
  "$BUILD/bench_blank_webview" >"$WORK/blank.log" 2>&1 & pid=$!
  blank+=($(($(loaded_at "$WORK/blank.log" "loaded" "$t0") - t0)))
  end $pid

  rm -rf "$WORK/data"
  mkdir -p "$WORK/data/purrlin-pet"
  printf '{"scale":1.0,"alwaysOnTop":true,"clickThroughLocked":false,"showKeyBubbles":true,"soundEnabled":true,"language":"en-US","mcpEnabled":false%s}' \
    "$mode_field" >"$WORK/data/purrlin-pet/settings.json"
  t0=$(now_ms)
  start_app
  app+=($(($(loaded_at "$WORK/app.log" "page main loaded" "$t0") - t0)))
  [ "$MODE" = 3d ] && frame+=($(($(page "$FIRST_3D") - t0)))
  end $APP
done

median() { printf '%s\n' "$@" | sort -n | awk '{v[NR]=$1} END{print v[int((NR+1)/2)]}'; }
mb=$(median "${blank[@]}") ma=$(median "${app[@]}")
echo "blank window: ${blank[*]} ms (median $mb)"
echo "pet page:     ${app[*]} ms (median $ma)"
awk -v a="$ma" -v b="$mb" 'BEGIN{printf "start to pet page loaded: %.2f x the blank window (%+d ms)\n", a / b, a - b}'
if [ "$MODE" = 3d ]; then
  mf=$(median "${frame[@]}")
  echo "3D first frame: ${frame[*]} ms (median $mf)"
  awk -v a="$mf" -v b="$mb" 'BEGIN{printf "start to the 3D cat'"'"'s first frame: %.2f x the blank window (%+d ms)\n", a / b, a - b}'
fi
