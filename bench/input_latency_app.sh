#!/usr/bin/env bash
# Runs the app under a private Xvfb with its input trace on and measures press-to-page latency.
# Usage: bench/input_latency_app.sh [build-dir] [keys]
set -euo pipefail
build=${1:-build}
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
n=$((300 + RANDOM % 200))
while [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ]; do n=$((n + 1)); done
export DISPLAY=:$n
Xvfb "$DISPLAY" -noreset -screen 0 1280x800x24 >/dev/null 2>&1 & pids+=($!)
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
XDG_DATA_HOME=$work/data PURRLIN_TRACE=1 PURRLIN_INPUT_TRACE=1 "$build/purrlin" >"$work/app.log" 2>&1 &
pids+=($!)
for _ in $(seq 300); do grep -q "page main loaded" "$work/app.log" && break; sleep 0.05; done
# Until the page has its input entry nothing is traced.
for _ in $(seq 100); do
  grep -q "trace: input" "$work/app.log" && break
  xdotool key Escape; sleep 0.1
done
sleep 0.5
"$build/bench_input_latency_app" "$work/app.log" "${2:-2000}"
