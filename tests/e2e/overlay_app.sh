#!/usr/bin/env bash
# The streaming overlay in the app: with obsEnabled on, 127.0.0.1:obsPort serves the page with its
# token and refuses a wrong one, and the whale model behind the token; the event stream starts with
# the state and carries a key typed into the app and an agent hook; sixteen streams at once all get
# every event while one of them never reads; the page in headless Chromium draws the cat and shows
# the typed key on it (against a golden; UPDATE_GOLDEN=1 rewrites it), an agent's bubble over the
# cat and the Santa hat of `hat=santa`; turning the overlay off closes the port.
set -euo pipefail
BIN=${PURRLIN_BIN:?}
ROOT=${PURRLIN_ROOT:?}
GOLDEN=$ROOT/tests/e2e/golden/overlay_page_key.png
[ -d "$ROOT/tests/e2e/node/node_modules/playwright-core" ] || { echo "playwright-core missing: run scripts/setup.sh"; exit 1; }
command -v "${CHROMIUM:-/usr/bin/chromium}" >/dev/null || { echo "no Chromium"; exit 1; }
source "$(dirname "$0")/lib/xsession.sh"

start_x_session
export HOME=$WORK
OBS=$(free_port)
MCP=$(free_port)
SETTINGS=$WORK/data/purrlin-pet/settings.json
mkdir -p "$WORK/data/purrlin-pet"
printf '{"scale":1.0,"alwaysOnTop":true,"clickThroughLocked":false,"showKeyBubbles":true,"soundEnabled":false,"language":"en-US","renderMode":"2d","obsEnabled":true,"obsPort":%s,"obsHidePet":true,"mcpEnabled":true,"mcpPort":%s}' \
  "$OBS" "$MCP" >"$SETTINGS"
start_app
BASE=http://127.0.0.1:$OBS
wait_for "nothing listens on $OBS" curl -sf --max-time 5 -o /dev/null "$BASE/obs"

# The page brings its token; the protected routes want it.
T=$(curl -s "$BASE/obs" | grep -o 'name="nilo-obs-token" content="[0-9a-f]*"' | grep -o '[0-9a-f]\{32\}')
[ ${#T} = 32 ] || fail "no token in the page"
code() { curl -s -o /dev/null -w '%{http_code}' "$@"; }
[ "$(code "$BASE/obs/state")" = 403 ] || fail "the state without a token"
[ "$(code "$BASE/obs/state?token=0123456789abcdef0123456789abcdef")" = 403 ] || fail "a wrong token"
[ "$(code -H "x-nilo-obs-token: wrong" "$BASE/obs/events")" = 403 ] || fail "a wrong header token"
[ "$(code -H "Host: evil.example:$OBS" "$BASE/obs")" = 403 ] || fail "a foreign Host"
[ "$(code -H "Origin: http://evil.example" "$BASE/obs/state?token=$T")" = 403 ] || fail "a foreign Origin"
[ "$(code "$BASE/obs/state?token=$T")" = 200 ] || fail "the state with the token"
grep -q "$T" "$WORK/app.log" && fail "the token is in the app's log"
# The whale model, generated at build time beside the executable, behind the token.
[ "$(code "$BASE/obs/models/blue-fat-fish.glb")" = 403 ] || fail "the model without a token"
TYPE=$(curl -s -o "$WORK/whale.glb" -w '%{content_type}' "$BASE/obs/models/blue-fat-fish.glb?token=$T")
[ "$TYPE" = model/gltf-binary ] || fail "the model came as $TYPE"
python3 - "$WORK/whale.glb" <<'PY' || fail "the served model is not the whale"
import json, struct, sys
b = open(sys.argv[1], "rb").read()
magic, version, length = struct.unpack_from("<4sII", b, 0)
assert magic == b"glTF" and version == 2 and length == len(b), (magic, version, length, len(b))
size, kind = struct.unpack_from("<I4s", b, 12)
assert kind == b"JSON", kind
doc = json.loads(b[20:20 + size])
mesh = doc["meshes"][0]
assert mesh["name"] == "WhaleBody", mesh
prim = mesh["primitives"][0]
count = doc["accessors"][prim["attributes"]["POSITION"]]["count"]
assert count > 1000 and "COLOR_0" in prim["attributes"], prim
print(f"ok - the whale model: {len(b)} bytes, {count} vertices")
PY
# The overlay hides the pet only while it listens.
eventually sh -c '! xdotool search --onlyvisible --name "^Purrlin\$" >/dev/null' || fail "the pet is still shown"

# One stream: the state first, then a typed key and an agent hook.
curl -sN "$BASE/obs/events?token=$T" >"$WORK/stream.txt" & PIDS+=($!)
wait_for "no state frame" file_has "$WORK/stream.txt" '^event: state'
# A key typed before the input road is up reaches nothing: typed again until one arrives.
key_in_stream() {
  grep -q '^data: {"kind":"keyDown","vk":65' "$WORK/stream.txt" && return 0
  xdotool key a
  return 1
}
wait_for "the key never reached the stream" key_in_stream
echo '{"hook_event_name":"PreToolUse","session_id":"e2e-1","tool_name":"Bash"}' |
  XDG_DATA_HOME=$WORK/hook "$BIN" --hook --source claude --port "$MCP" >/dev/null
wait_for "the agent event never reached the stream" grep -q '^event: agentEvent' "$WORK/stream.txt"
grep -A1 '^event: agentEvent' "$WORK/stream.txt" | grep -q '"session":"e2e-1"' || fail "agent event: $(grep -A1 agentEvent "$WORK/stream.txt")"
kill "${PIDS[-1]}"; wait "${PIDS[-1]}" 2>/dev/null || true

# Sixteen streams: fifteen read every event while the sixteenth never reads; a seventeenth is
# refused.
python3 - "$OBS" "$T" "$MCP" <<'PY' || fail "sixteen streams"
import http.client, json, os, socket, sys, threading, time
obs, token, mcp = int(sys.argv[1]), sys.argv[2], int(sys.argv[3])
# The bound of each wait, as the scripts' own: a busy machine stretches them all.
LIMIT = float(os.environ.get("E2E_WAIT_LIMIT", "120"))
N = 400
heads = {}
def open_stream(rcvbuf=None):
    # The stream closed just before may hold its place for a moment: a refusal is tried again.
    deadline = time.time() + LIMIT
    while True:
        s = socket.socket()
        if rcvbuf:
            s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, rcvbuf)
        s.settimeout(LIMIT)
        s.connect(("127.0.0.1", obs))
        s.sendall(f"GET /obs/events?token={token} HTTP/1.1\r\nHost: 127.0.0.1:{obs}\r\n\r\n".encode())
        head = s.recv(65536)
        if head.startswith(b"HTTP/1.1 200"):
            heads[s] = head
            return s
        s.close()
        assert time.time() < deadline, f"no stream: {head[:60]!r}"
        time.sleep(0.1)
stalled = open_stream(rcvbuf=1024)
readers = [open_stream() for _ in range(15)]
got = [0] * len(readers)
def read(i, s):
    buf = heads[s]
    while got[i] < N:
        chunk = s.recv(65536)
        if not chunk:
            return
        buf += chunk
        got[i] = buf.count(b'"session":"e2e-many"')
for s in readers:  # every stream has its state before the events start
    while b"event: state" not in heads[s]:
        chunk = s.recv(65536)
        assert chunk, "a stream ended before its state"
        heads[s] += chunk
threads = [threading.Thread(target=read, args=(i, s)) for i, s in enumerate(readers)]
for t in threads:
    t.start()
extra = socket.create_connection(("127.0.0.1", obs))
extra.sendall(f"GET /obs/events?token={token} HTTP/1.1\r\nHost: 127.0.0.1:{obs}\r\n\r\n".encode())
refused = extra.recv(200).decode()
assert refused.startswith("HTTP/1.1 503"), refused
pad = "x" * 2000
for i in range(N):
    c = http.client.HTTPConnection("127.0.0.1", mcp, timeout=LIMIT)
    body = json.dumps({"kind": "bubble", "session": "e2e-many", "source": "claude", "text": f"{i} {pad}"})
    c.request("POST", "/agent/event", body, {"Content-Type": "application/json"})
    assert c.getresponse().status == 200
    c.close()
for t in threads:
    t.join()
assert all(g == N for g in got), got
print(f"15 streams got all {N} events beside a stalled one")
PY

# The page in headless Chromium: the cat, then the key typed into the app on the cat. The closed
# streams above have given their places back first.
stream_free() { [ "$(code --max-time 1 "$BASE/obs/events?token=$T")" = 200 ]; }
wait_for "the closed streams kept their places" stream_free
node "$ROOT/tests/e2e/node/overlay_page.mjs" "$BASE/obs" "$GOLDEN" "${E2E_DIFF_DIR:-/tmp}" "$MCP" ||
  fail "the overlay page"

# Off: the port closes and the pet comes back.
python3 - "$SETTINGS" <<'PY'
import json, sys
p = sys.argv[1]
s = json.load(open(p))
s["obsEnabled"] = False
json.dump(s, open(p + ".new", "w"))
PY
mv "$SETTINGS.new" "$SETTINGS"
eventually sh -c "! curl -s --max-time 2 -o /dev/null http://127.0.0.1:$OBS/obs" || fail "the port is still open"
wait_window --onlyvisible --name '^Purrlin$' >/dev/null
echo "ok - overlay server, stream, sixteen clients, page and switch-off"
