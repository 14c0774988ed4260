#!/usr/bin/env bash
# Round trip of an inline command from the pet page to the native side and back, in the app's
# own web view: median and p99 over 10,000 sequential calls of get_app_version.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BIN=${PURRLIN_TEST_BIN:-$ROOT/build/test-build/purrlin}
source "$ROOT/tests/e2e/lib/xsession.sh"

start_x_session
enable_page_eval
mkdir -p "$WORK/data/purrlin-pet"
PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
printf '{"scale":1.0,"alwaysOnTop":true,"clickThroughLocked":false,"showKeyBubbles":true,"soundEnabled":true,"mcpPort":%s}' "$PORT" >"$WORK/data/purrlin-pet/settings.json"
start_app
wait_page_loaded
until_page "typeof window.__purrlinIpc?.invoke === 'function'"

page 'const ipc = window.__purrlinIpc, n = 10000, t = new Float64Array(n);
      for (let i = 0; i < 200; i++) await ipc.invoke("get_app_version");
      const start = performance.now();
      for (let i = 0; i < n; i++) {
        const a = performance.now();
        await ipc.invoke("get_app_version");
        t[i] = performance.now() - a;
      }
      const mean = (performance.now() - start) / n;
      t.sort();
      const at = (q) => t[Math.min(n - 1, Math.floor(q * n))].toFixed(3);
      // The page clock ticks in whole milliseconds here, so the mean comes from the total.
      return `inline command round trip over ${n} calls: mean ${mean.toFixed(3)} ms, median ${at(0.5)} ms, p99 ${at(0.99)} ms, max ${t[n - 1].toFixed(3)} ms (page clock in whole ms)`;' 120 |
  tr -d '"'
