#!/usr/bin/env bash
# From `purrlin --hook` starting to the frame that paints its bubble in the pet page: median and
# p99 over 200 sequential events. The page notes the wall clock in the first animation frame after
# the bubble's text changed; the script notes it just before it starts the hook.
# Usage: bench/agent_bubble_latency.sh [build-dir] [events]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$ROOT/build}
N=${2:-200}
BIN=$build/test-build/purrlin  # the test build runs scripts in the page
HOOK_BIN=$build/purrlin
source "$ROOT/tests/e2e/lib/xsession.sh"

start_x_session --no-wm --no-compositor
export HOME=$WORK
port=$(free_port)
start_server_app "$port"
page 'window.__painted = {};
      const stack = document.getElementById("agent-bubble");
      new MutationObserver(() => {
        const m = /bench (\d+)/.exec(stack.textContent);
        if (m && !(m[1] in window.__painted))
          requestAnimationFrame(() => { window.__painted[m[1]] = Date.now(); });
      }).observe(stack, { subtree: true, childList: true, characterData: true });
      return 0' >/dev/null
mkdir -p "$WORK/hook/purrlin-pet"
: >"$WORK/latency.txt"
for i in $(seq 1 "$N"); do
  start=$(date +%s%3N)
  XDG_DATA_HOME=$WORK/hook "$HOOK_BIN" --hook --source bench --session bench --status working \
    --text "bench $i" --port "$port" >/dev/null
  echo "$i $start" >>"$WORK/starts.txt"
  wait_for "event $i never painted" page_true "window.__painted[$i] !== undefined"
done
page 'return window.__painted' >"$WORK/painted.json"
python3 - "$WORK/starts.txt" "$WORK/painted.json" >"$WORK/latency.txt" <<'EOF'
import json, sys
painted = json.load(open(sys.argv[2]))
for line in open(sys.argv[1]):
    i, start = line.split()
    print(painted[i] - int(start))
EOF
python3 - "$WORK/latency.txt" <<'EOF'
import sys
v = sorted(int(l) for l in open(sys.argv[1]) if l.strip())
pick = lambda q: v[min(len(v) - 1, int(q * len(v)))]
print(f"hook start to painted bubble over {len(v)} events: median {pick(0.5)} ms, p99 {pick(0.99)} ms, "
      f"min {v[0]} ms, max {v[-1]} ms")
EOF
