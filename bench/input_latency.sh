#!/usr/bin/env bash
# Runs bench_input_latency under a private Xvfb. Usage: bench/input_latency.sh [build-dir] [keys]
set -euo pipefail
build=${1:-build}
source "$(dirname "$0")/../tests/e2e/lib/xsession.sh"
start_x_session --no-wm --no-compositor
"$build/bench_input_latency" "${2:-2000}"
