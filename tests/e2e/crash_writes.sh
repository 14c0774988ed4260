#!/usr/bin/env bash
# Writers killed in the middle of their writes. While an MCP client writes through the running
# app, `purrlin --mcp` processes writing the settings and a cat are killed with SIGKILL 250 times,
# each after a random number of answers. After every kill both files parse and hold a value some
# writer wrote; the temporary files the killed writers left are gone after the app's next start.
set -euo pipefail
BIN=${PURRLIN_BIN:?}
source "$(dirname "$0")/lib/xsession.sh"

ROUNDS=250
start_x_session --no-compositor
PORT=$(free_port)
DATA=$WORK/data/purrlin-pet
mkdir -p "$DATA"
printf '{"scale":1.0,"alwaysOnTop":true,"clickThroughLocked":false,"showKeyBubbles":true,"soundEnabled":true,"mcpEnabled":true,"mcpPort":%s,"tailKeyIds":[]}' \
  "$PORT" >"$DATA/settings.json"
export HOME=$WORK
start_app
wait_for "no server on port $PORT" curl -sf --max-time 5 -o /dev/null "http://127.0.0.1:$PORT/health"

python3 - "$BIN" "$PORT" "$DATA" "$ROUNDS" <<'PY' || fail "a file was broken or lost"
import json, os, random, signal, subprocess, sys, threading, urllib.error, urllib.request
bin_, port, data, rounds = sys.argv[1], int(sys.argv[2]), sys.argv[3], int(sys.argv[4])
written_keys, written_names, stop = {()}, set(), threading.Event()
app_writes, app_errors, app_resent = [0], [], [0]
# The bound of an answer, as the scripts' waits have it: a busy machine stretches them all.
LIMIT = float(os.environ.get("E2E_WAIT_LIMIT", "120"))
volumes = {i / 10 for i in range(10)} | {1.0}  # what the app's writer sends, or the default

def request(n, name, args):
    return json.dumps({"jsonrpc": "2.0", "id": n, "method": "tools/call",
                       "params": {"name": name, "arguments": args}}) + "\n"

def app_writer():  # concurrent writes through the app's server
    i = 0
    while not stop.is_set():
        vol = (i % 10) / 10
        body = request(i, "update_settings", {"soundVolume": vol}).encode()
        req = urllib.request.Request(f"http://127.0.0.1:{port}/mcp", body,
                                     {"Content-Type": "application/json"})
        try:
            answer = json.loads(urllib.request.urlopen(req, timeout=LIMIT).read())
            if answer.get("result", {}).get("isError") or "error" in answer:
                app_errors.append(str(answer)[:200])
        except urllib.error.URLError as e:
            # The server drops a request that is not in within its read deadline, which a starved
            # client may miss: such a request is sent again (the same volume, so a second write
            # changes nothing). A server that is gone is an error.
            if isinstance(e.reason, (BrokenPipeError, ConnectionResetError)):
                app_resent[0] += 1
                continue
            app_errors.append(repr(e))
        except Exception as e:
            app_errors.append(repr(e))
        app_writes[0] += 1
        i += 1

writer = threading.Thread(target=app_writer)
writer.start()
try:
    for r in range(rounds):
        lines = []
        for j in range(12):
            key = f"r{r}j{j}"
            written_keys.add((key,))
            written_names.add(key)
            lines.append(request(2 * j, "update_settings", {"tailKeyIds": [key]}))
            lines.append(request(2 * j + 1, "upsert_cat",
                                 {"cat": {"id": "crash-cat", "name": key, "furColor": "#a0b0c0"}}))
        p = subprocess.Popen([bin_, "--mcp"], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        p.stdin.write("".join(lines).encode())
        p.stdin.flush()
        for _ in range(random.randint(0, 8)):  # killed after this many answers
            if not p.stdout.readline():
                break
        p.send_signal(signal.SIGKILL)
        p.wait()
        p.stdin.close()
        p.stdout.close()
        s = json.load(open(f"{data}/settings.json"))
        if tuple(s["tailKeyIds"]) not in written_keys:
            sys.exit(f"round {r}: settings hold keys nobody wrote: {s['tailKeyIds']}")
        if s.get("soundVolume", 1.0) not in volumes:
            sys.exit(f"round {r}: settings hold a volume nobody wrote: {s['soundVolume']}")
        if os.path.exists(f"{data}/cats.json"):
            names = [c["name"] for c in json.load(open(f"{data}/cats.json"))]
            if any(n not in written_names for n in names):
                sys.exit(f"round {r}: cats.json holds {names}")
finally:
    stop.set()
    writer.join()
left = [f for f in os.listdir(data) if f.endswith(".tmp")]
print(f"{rounds} kills; {app_writes[0]} writes through the app ({app_resent[0]} sent again); "
      f"{len(left)} temporary files left behind")
if app_errors or not app_writes[0]:
    sys.exit(f"the app's writes failed: {app_errors[:3]}")
PY

kill -TERM "$APP"
wait "$APP" || fail "app ended with status $?"
# The next start clears what the killed writers left.
start_app
wait_for "no server on port $PORT after the restart" curl -sf --max-time 5 -o /dev/null "http://127.0.0.1:$PORT/health"
left=$(find "$DATA" -name '*.tmp' | wc -l)
[ "$left" -eq 0 ] || fail "$left temporary files left after the next start: $(ls "$DATA")"
echo "ok"
