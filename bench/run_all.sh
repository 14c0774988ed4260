#!/usr/bin/env bash
# Every figure of the performance set, each as a ratio to its anchor measured in the same run:
# the hook's wall time, MCP over HTTP against the TypeScript SDK's server, idle CPU and
# memory against a blank WebKitGTK window, key press to page, and start to pet page loaded against
# the blank window; and the time and memory of 100 large cat changes with 16 overlay streams that
# never read, beside the size of the cats' file, in process and in the running app. Needs the build's benchmark
# targets (cmake --build build --target bench_hook_bridge bench_mcp_serve
# bench_mcp_load bench_blank_webview bench_input_latency_app bench_cat_churn purrlin_test_build).
# Usage: bench/run_all.sh [build-dir]
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$ROOT/build}" && pwd)
status=0
run() {
  echo "=== $1"
  shift
  "$@" || { echo "($1 failed)"; status=1; }
}
run "hook: wall time" "$build/bench_hook_bridge" 40
run "MCP over HTTP" "$ROOT/bench/mcp_http.sh" "$build"
run "idle CPU and memory" "$ROOT/bench/engine_app_idle.sh" "$build"
run "key press to page" "$ROOT/bench/input_latency_app.sh" "$build" 300
run "start to pet page loaded" "$ROOT/bench/startup.sh" "$build"
run "100 large cat changes, 16 silent overlay streams" "$build/bench_cat_churn" 100 16
run "the same changes in the running app" "$ROOT/bench/cat_churn_app.sh" "$build"
run "the pet's cost against its floors" "$ROOT/bench/pet_cost.sh" "$build"
exit $status
