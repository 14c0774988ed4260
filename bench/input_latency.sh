#!/usr/bin/env bash
# Runs bench_input_latency under a private Xvfb. Usage: bench/input_latency.sh [build-dir] [keys]
set -euo pipefail
build=${1:-build}
disp=:$((300 + RANDOM % 200))
Xvfb "$disp" -noreset -screen 0 1280x800x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 100); do DISPLAY=$disp xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
DISPLAY=$disp "$build/bench_input_latency" "${2:-2000}"
