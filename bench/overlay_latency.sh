#!/usr/bin/env bash
# From an agent event posted to the running app ("/agent/event") to its frame arriving at overlay
# stream clients: median and p99 with 1 and with 16 clients connected (the latency of every
# client counts). Events go one at a time; each is timed from just before its post.
# Usage: bench/overlay_latency.sh [build-dir] [events]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$ROOT/build}
N=${2:-300}
BIN=$build/purrlin
source "$ROOT/tests/e2e/lib/xsession.sh"

start_x_session --no-wm --no-compositor
export HOME=$WORK
OBS=$(free_port)
MCP=$(free_port)
mkdir -p "$WORK/data/purrlin-pet"
printf '{"scale":1.0,"alwaysOnTop":true,"clickThroughLocked":false,"showKeyBubbles":true,"soundEnabled":false,"renderMode":"2d","obsEnabled":true,"obsPort":%s,"mcpEnabled":true,"mcpPort":%s}' \
  "$OBS" "$MCP" >"$WORK/data/purrlin-pet/settings.json"
start_app
wait_for "nothing listens on $OBS" curl -sf --max-time 5 -o /dev/null "http://127.0.0.1:$OBS/obs"
wait_for "no MCP server on $MCP" curl -sf --max-time 5 -o /dev/null "http://127.0.0.1:$MCP/health"
T=$(curl -s "http://127.0.0.1:$OBS/obs" | grep -o '[0-9a-f]\{32\}' | head -1)

python3 - "$OBS" "$T" "$MCP" "$N" <<'PY'
import http.client, json, socket, statistics, sys, threading, time
obs, token, mcp, n = int(sys.argv[1]), sys.argv[2], int(sys.argv[3]), int(sys.argv[4])

def run(clients):
    socks = []
    for _ in range(clients):
        s = socket.create_connection(("127.0.0.1", obs))
        s.sendall(f"GET /obs/events?token={token} HTTP/1.1\r\nHost: 127.0.0.1:{obs}\r\n\r\n".encode())
        buf = b""
        while b"event: state" not in buf or not buf.endswith(b"\n\n"):
            buf += s.recv(1 << 20)
        socks.append(s)
    time.sleep(0.3)  # every stream is registered
    seen = [dict() for _ in socks]
    def reader(i, s):
        buf = b""
        while len(seen[i]) < n:
            chunk = s.recv(1 << 16)
            if not chunk:
                return
            now = time.perf_counter()
            buf += chunk
            while b"\n\n" in buf:
                frame, buf = buf.split(b"\n\n", 1)
                if b"event: agentEvent" in frame:
                    k = json.loads(frame.split(b"data: ", 1)[1])["text"]
                    seen[i][k] = now
    threads = [threading.Thread(target=reader, args=(i, s)) for i, s in enumerate(socks)]
    for t in threads:
        t.start()
    sent = {}
    for k in range(n):
        key = f"bench {clients} {k}"
        body = json.dumps({"kind": "bubble", "session": "bench", "source": "bench", "text": key})
        sent[key] = time.perf_counter()
        c = http.client.HTTPConnection("127.0.0.1", mcp, timeout=5)
        c.request("POST", "/agent/event", body, {"Content-Type": "application/json"})
        c.getresponse().read()
        c.close()
        while any(key not in s for s in seen):
            time.sleep(0.0002)
    for t in threads:
        t.join()
    lat = sorted((s[k] - sent[k]) * 1000 for s in seen for k in sent)
    p99 = lat[min(len(lat) - 1, int(len(lat) * 0.99))]
    print(f"{clients:2d} client(s), {n} events: p50 {statistics.median(lat):.3f} ms, p99 {p99:.3f} ms")
    for s in socks:
        s.close()
    time.sleep(1.5)  # the closed streams give their places back

run(1)
run(16)
PY
