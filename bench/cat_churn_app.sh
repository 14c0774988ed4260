#!/usr/bin/env bash
# The cat churn of bench_cat_churn against the running app: 100 large upsert_cat calls (about
# 42 KB each) through its MCP server while 16 overlay event streams never read, then the same 100
# again (replacing, so cats.json stays the same size) with the streams gone. Prints the time, how
# soon /obs/state answers after each round, and the resident memory of the app and of the app
# with its web processes, so growth per round can be read beside the size of cats.json.
# Usage: bench/cat_churn_app.sh [build-dir]
set -euo pipefail
BUILD=${1:-build}
BIN=$(realpath -m "$BUILD/test-build/purrlin")
cd "$(dirname "$0")/.."
source tests/e2e/lib/xsession.sh
start_x_session
MCP=$(free_port) OBS=$(free_port)
export XDG_DATA_HOME=$WORK/data HOME=$WORK
mkdir -p "$WORK/data/purrlin-pet"
printf '{"scale":1.0,"alwaysOnTop":true,"clickThroughLocked":false,"showKeyBubbles":true,"autostart":false,"language":"en-US","renderMode":"2d","obsEnabled":true,"obsPort":%s,"mcpEnabled":true,"mcpPort":%s,"soundEnabled":false}' "$OBS" "$MCP" >"$WORK/data/purrlin-pet/settings.json"
enable_page_eval
start_app
wait_page_loaded
rss() { local t=0 p; for p in $APP $(pgrep -P "$APP"); do t=$((t + $(awk '/^VmRSS:/{print $2}' /proc/$p/status 2>/dev/null || echo 0))); done; echo $((t/1024)); }
own() { awk '/^VmRSS:/{print int($2/1024)}' /proc/$APP/status; }
# round STREAMS: the 100 calls beside STREAMS silent event streams.
round() {
python3 - "$MCP" "$OBS" "$1" <<'PY'
import json, socket, sys, time, urllib.request, re
mcp, obs = int(sys.argv[1]), int(sys.argv[2])
page = urllib.request.urlopen(f"http://127.0.0.1:{obs}/obs").read().decode()
token = re.search(r'name="nilo-obs-token" content="([0-9a-f]{32})"', page).group(1)
silent = []
for i in range(int(sys.argv[3])):
    s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    s.connect(("127.0.0.1", obs)); s.sendall(f"GET /obs/events?token={token} HTTP/1.1\r\nHost: 127.0.0.1:{obs}\r\n\r\n".encode())
    silent.append(s)
def cat(n):
    spots = [{"part":"body","x":i%90+0.125,"y":i%70+0.5,"rx":3.25,"ry":2.75,"rotation":12.5,"color":"#a1b2c3","opacity":0.85} for i in range(256)]
    return {"id":f"churn-{n}","name":f"Churn {n}","furColor":"#cc8844","spots":spots}
t0 = time.monotonic(); worst = 0
for n in range(100):
    body = json.dumps({"jsonrpc":"2.0","id":n,"method":"tools/call","params":{"name":"upsert_cat","arguments":{"cat":cat(n)}}}).encode()
    t = time.monotonic()
    r = urllib.request.urlopen(urllib.request.Request(f"http://127.0.0.1:{mcp}/mcp", body, {"Content-Type":"application/json","Accept":"application/json, text/event-stream"}), timeout=120).read()
    worst = max(worst, time.monotonic() - t)
    assert b'"isError":false' in r or b'"isError": false' in r, r[:300]
print(f"100 calls in {time.monotonic()-t0:.1f} s, slowest {worst:.2f} s")
t = time.monotonic()
urllib.request.urlopen(f"http://127.0.0.1:{obs}/obs/state?token={token}", timeout=60).read()
print(f"/obs/state answered in {time.monotonic()-t:.2f} s")
PY
}
sleep 5 # the pages settle after loading
echo "before: app $(own) MB, with web processes $(rss) MB"
round 16
echo "after round 1: app $(own) MB, with web processes $(rss) MB"
sleep 20 # the web processes collect their garbage
echo "20 s later: app $(own) MB, with web processes $(rss) MB"
round 0
echo "after round 2: app $(own) MB, with web processes $(rss) MB; cats.json $(($(stat -c %s "$WORK/data/purrlin-pet/cats.json")/1024)) KB"
