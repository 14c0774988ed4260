#!/usr/bin/env bash
# Instructions of one `purrlin --hook` run against the smallest C poster doing the same post (the
# anchor), counted by callgrind from the first instruction of the dynamic loader on: a figure the
# load of a shared machine does not move. A local listener answers both.
# Usage: bench/hook_instructions.sh [build-dir]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$ROOT/build}
command -v valgrind >/dev/null || { echo "valgrind is missing (apt-get install valgrind)" >&2; exit 1; }
for b in "$build/purrlin" "$build/bench_hook_post_c"; do [ -x "$b" ] || { echo "missing $b" >&2; exit 1; }; done
WORK=$(mktemp -d)
trap 'kill $SERVER 2>/dev/null || true; rm -rf "$WORK"' EXIT
python3 - "$WORK/port" <<'PY' & SERVER=$!
import socket, sys
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(16)
open(sys.argv[1], "w").write(str(s.getsockname()[1]))
while True:
    c, _ = s.accept(); c.recv(65536)
    c.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}"); c.close()
PY
for _ in $(seq 100); do [ -s "$WORK/port" ] && break; sleep 0.05; done
PORT=$(cat "$WORK/port")
export HOME=$WORK XDG_DATA_HOME=$WORK/data
PAYLOAD='{"hook_event_name":"PreToolUse","tool_name":"Bash","session_id":"bench","tool_input":{"command":"ls -la"}}'
count() {
  echo "$PAYLOAD" | valgrind --tool=callgrind --callgrind-out-file="$WORK/out" "$@" 2>&1 >/dev/null |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}
c=$(count "$build/bench_hook_post_c" "$PORT")
h=$(count "$build/purrlin" --hook --source Claude --port "$PORT")
python3 -c "
c, h = $c, $h
print(f'instructions: C poster (anchor) {c:,}, purrlin --hook {h:,}: {h / c:.2f} x anchor')"
