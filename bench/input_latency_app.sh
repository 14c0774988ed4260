#!/usr/bin/env bash
# Runs the test build of the app under a private Xvfb with its input trace on and measures press-to-page
# latency, beside its anchor in the same session: one evaluate_javascript round trip in a blank
# WebKitGTK window (bench_blank_webview --eval), run first so the two do not share the CPU. MODE
# (2d or 3d, default: the settings' default, 3d) picks the cat, whose drawing the keys wait behind.
# Usage: bench/input_latency_app.sh [build-dir] [keys] [mode]
set -euo pipefail
build=${1:-build}
BIN=$build/test-build/purrlin  # the test build traces the page's input calls
source "$(dirname "$0")/../tests/e2e/lib/xsession.sh"
start_x_session --no-wm --no-compositor
anchor=$(timeout 120 "$build/bench_blank_webview" --eval 500 | sed -n 's/^eval median \([0-9.]*\) p99 \([0-9.]*\)$/\1 \2/p')
[ -n "$anchor" ] || { echo "the anchor measured nothing" >&2; exit 1; }
if [ -n "${3:-}" ]; then
  mkdir -p "$WORK/data/purrlin-pet"
  printf '{"scale":1.0,"alwaysOnTop":true,"clickThroughLocked":false,"showKeyBubbles":true,"soundEnabled":true,"language":"en-US","mcpEnabled":false,"renderMode":"%s"}' \
    "$3" >"$WORK/data/purrlin-pet/settings.json"
fi
PURRLIN_INPUT_TRACE=1 start_app
wait_page_loaded
# A file the app cannot read is set aside for the defaults, which would measure the other cat.
if grep -q "unreadable settings.json" "$WORK/app.log"; then echo "the app refused the settings" >&2; exit 1; fi
# Until the page has its input entry nothing is traced.
for _ in $(seq 100); do
  grep -q "trace: input" "$WORK/app.log" && break
  xdotool key Escape; sleep 0.1
done
sleep 0.5
# Where the page's share goes: each thread kind of the pet's web process, its time on a core and
# its time ready but waiting for one, summed from /proc/<pid>/task/*/schedstat.
web=$(pgrep -P "$APP" -f WebKitWebProcess | head -1 || true)
sched() {
  [ -n "$web" ] || return 0
  for t in /proc/"$web"/task/*; do echo "$(tr ' ' _ <"$t/comm") $(cat "$t/schedstat")"; done 2>/dev/null |
    awk '{n[$1]++; r[$1]+=$2; w[$1]+=$3} END {for (k in r) print k, n[k], r[k], w[k]}' | sort
}
before=$(sched)
# shellcheck disable=SC2086 # the anchor's two figures
"$build/bench_input_latency_app" "$WORK/app.log" "${2:-2000}" $anchor
[ -z "$web" ] || {
  echo "the pet's web process during the keys (threads: ms on a core, ms ready but waiting):"
  join <(echo "$before") <(sched) |
    awk '$6 - $3 >= 1e7 {printf "  %-18s x%-2d run %6.0f  wait %6.0f\n", $1, $5, ($6-$3)/1e6, ($7-$4)/1e6}'
}
