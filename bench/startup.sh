#!/usr/bin/env bash
# Start to pet page loaded, against a blank WebKitGTK window started the same way: both are
# started in turn (ROUNDS times each, fresh data each time) under one private Xvfb, each timed from
# just before its process starts to the wall-clock time it logs when its page has loaded. Prints
# the medians and their ratio. Usage: bench/startup.sh [build-dir] [rounds]
set -euo pipefail
BUILD=${1:-build}
ROUNDS=${2:-7}
BIN=$BUILD/test-build/purrlin
[ -x "$BIN" ] || { echo "missing $BIN (cmake --build $BUILD --target purrlin_test_build)" >&2; exit 1; }
[ -x "$BUILD/bench_blank_webview" ] || { echo "missing $BUILD/bench_blank_webview" >&2; exit 1; }
source "$(dirname "$0")/../tests/e2e/lib/xsession.sh"
start_x_session
now_ms() { date +%s%3N; }
# loaded_at LOG PATTERN: the unix-ms the log gives after PATTERN, once it is there (all 13
# digits: a loaded machine may be read half-way through writing the line).
loaded_at() {
  wait_for "nothing loaded (see $1)" grep -q "$2.*unix-ms [0-9]\{13\}" "$1"
  sed -n "s/.*$2.*unix-ms \([0-9]*\).*/\1/p" "$1" | head -1
}
end() { kill -TERM "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }

blank=() app=()
for ((i = 0; i < ROUNDS; i++)); do
  t0=$(now_ms)
  "$BUILD/bench_blank_webview" >"$WORK/blank.log" 2>&1 & pid=$!
  blank+=($(($(loaded_at "$WORK/blank.log" "loaded") - t0)))
  end $pid

  rm -rf "$WORK/data"
  mkdir -p "$WORK/data/purrlin-pet"
  printf '{"scale":1.0,"alwaysOnTop":true,"clickThroughLocked":false,"showKeyBubbles":true,"soundEnabled":true,"language":"en-US","mcpEnabled":false}' \
    >"$WORK/data/purrlin-pet/settings.json"
  t0=$(now_ms)
  start_app
  app+=($(($(loaded_at "$WORK/app.log" "page main loaded") - t0)))
  end $APP
done

median() { printf '%s\n' "$@" | sort -n | awk '{v[NR]=$1} END{print v[int((NR+1)/2)]}'; }
mb=$(median "${blank[@]}") ma=$(median "${app[@]}")
echo "blank window: ${blank[*]} ms (median $mb)"
echo "pet page:     ${app[*]} ms (median $ma)"
awk -v a="$ma" -v b="$mb" 'BEGIN{printf "start to pet page loaded: %.2f x the blank window (%+d ms)\n", a / b, a - b}'
