#!/usr/bin/env bash
# The running app's loopback server against hostile local clients. Connections that trickle their
# request, say nothing, or never read their answer take every slot in turn while a client asks for
# /health: every request is answered, the median within a second. Then the app's address space is
# limited to what it uses plus 512 MiB (prlimit --as): the largest batch the server accepts is
# answered whole, a larger one is refused, and the app goes on serving.
set -euo pipefail
BIN=${PURRLIN_BIN:?}
source "$(dirname "$0")/lib/xsession.sh"
command -v prlimit >/dev/null || fail "prlimit (util-linux) is missing"

start_x_session --no-compositor
PORT=$(free_port)
DATA=$WORK/data/purrlin-pet
mkdir -p "$DATA"
printf '{"scale":1.0,"alwaysOnTop":true,"clickThroughLocked":false,"showKeyBubbles":true,"soundEnabled":true,"mcpEnabled":true,"mcpPort":%s}' \
  "$PORT" >"$DATA/settings.json"
export HOME=$WORK
start_app
wait_for "no server on port $PORT" curl -sf --max-time 5 -o /dev/null "http://127.0.0.1:$PORT/health"

python3 - "$PORT" <<'PY' || fail "a client was locked out"
import socket, statistics, sys, threading, time
port = int(sys.argv[1])
SLOTS = 64

def connect(rcvbuf=None):
    s = socket.socket()
    if rcvbuf:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, rcvbuf)
    s.connect(("127.0.0.1", port))
    return s

def health():
    s = connect()
    s.settimeout(10)
    s.sendall(f"GET /health HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n\r\n".encode())
    out = b""
    try:
        while chunk := s.recv(4096):
            out += chunk
    except OSError:
        pass
    s.close()
    return out.startswith(b"HTTP/1.1 200 OK")

# A batch of listings: an answer larger than the socket buffers hold.
batch = "[" + ",".join(['{"jsonrpc":"2.0","id":1,"method":"tools/list"}'] * 64) + "]"
listing = (f"POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nContent-Type: application/json\r\n"
           f"Content-Length: {len(batch)}\r\n\r\n{batch}").encode()

def dropped(s):  # the server closed it
    s.setblocking(False)
    try:
        return s.recv(1) == b""
    except BlockingIOError:
        return False
    except OSError:
        return True

def attack(kind, stop, shed):
    socks = []
    for _ in range(SLOTS):
        s = connect(4096 if kind == "non-reading" else None)
        if kind == "non-reading":
            s.sendall(listing)  # its answer outgrows the small buffer nobody empties
        elif kind == "trickle":
            s.sendall(b"G")
        socks.append(s)
    while not stop.is_set():
        if kind == "trickle":
            for i, s in enumerate(socks):
                try:
                    s.send(b"E")
                except OSError:  # dropped: come back
                    s.close()
                    shed.append(i)
                    socks[i] = connect()
        stop.wait(0.05)
    if kind != "non-reading":
        shed.extend(i for i, s in enumerate(socks) if dropped(s))
    for s in socks:
        s.close()

failed = False
for kind in ("trickle", "silent", "non-reading"):
    stop, shed = threading.Event(), []
    t = threading.Thread(target=attack, args=(kind, stop, shed))
    t.start()
    time.sleep(0.5)
    waits = []
    for _ in range(10):
        asked = time.monotonic()
        if health():
            waits.append(time.monotonic() - asked)
    stop.set()
    t.join()
    median = statistics.median(waits) if waits else float("inf")
    print(f"{kind}: {len(waits)}/10 answered, median {median * 1000:.0f} ms, {len(shed)} attackers shed")
    # Slow and silent clients held every slot: the server made room by dropping them.
    if len(waits) < 10 or median >= 1.0 or (kind != "non-reading" and not shed):
        failed = True
sys.exit(1 if failed else 0)
PY

vm_kb=$(awk '/^VmSize:/{print $2}' "/proc/$APP/status")
limit=$(((vm_kb + 512 * 1024) * 1024))
prlimit --pid "$APP" --as="$limit:$limit" || fail "could not limit the app's memory"
python3 - "$PORT" <<'PY' || fail "the batches under the memory limit went wrong"
import json, sys, urllib.request
port = int(sys.argv[1])
BODY_LIMIT, ITEMS = 2097152, 64

def post(body):
    req = urllib.request.Request(f"http://127.0.0.1:{port}/mcp", body.encode(),
                                 {"Content-Type": "application/json"})
    return json.loads(urllib.request.urlopen(req, timeout=30).read())

pad = "p" * (BODY_LIMIT // ITEMS - 100)
largest = "[" + ",".join(json.dumps({"jsonrpc": "2.0", "id": i, "method": "tools/list",
                                     "params": {"pad": pad}}) for i in range(ITEMS)) + "]"
assert len(largest) <= BODY_LIMIT, len(largest)
answers = post(largest)
if len(answers) != ITEMS or any("result" not in a for a in answers):
    sys.exit(f"the largest batch got {len(answers)} answers")
item = '{"id":1,"method":"tools/list"},'
flood = "[" + item * ((BODY_LIMIT - 100) // len(item))
flood = flood[:-1] + "]"
refused = post(flood)
if refused.get("error", {}).get("code") != -32600:
    sys.exit(f"a larger batch was not refused: {str(refused)[:200]}")
print(f"largest batch ({len(largest)} bytes) answered, a {len(flood)}-byte one refused")
PY
curl -sf --max-time 10 "http://127.0.0.1:$PORT/health" >/dev/null || fail "no answer after the batches"
kill -0 "$APP" || fail "the app ended"
echo "ok"
