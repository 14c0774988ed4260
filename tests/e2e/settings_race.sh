#!/usr/bin/env bash
# Two writers of the settings at once in the running app: the pet page counts treats up 200 times
# through update_settings while an MCP client on the app's loopback port appends 200 tail keys
# through its update_settings tool. Each side reads, changes and writes its own field; no change of
# either side may be undone by the other, so the file ends with all 200 of each.
set -euo pipefail
BIN=${PURRLIN_TEST_BIN:?}  # the test build runs scripts in the page
source "$(dirname "$0")/lib/xsession.sh"

ROUNDS=200
KEEP=100  # tail keys kept in the list (the list holds at most 120)

start_x_session --no-compositor
mkdir -p "$WORK/data/purrlin-pet"
SETTINGS=$WORK/data/purrlin-pet/settings.json
PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
printf '{"scale":1.0,"alwaysOnTop":true,"clickThroughLocked":false,"showKeyBubbles":true,"soundEnabled":true,"mcpEnabled":true,"mcpPort":%s,"tailKeyIds":[]}' "$PORT" >"$SETTINGS"

export HOME=$WORK
enable_page_eval
start_app
wait_page_loaded
until_page "typeof window.__purrlinIpc?.invoke === 'function'"

# The MCP client: each round reads the settings and writes them back with one more key.
cat >"$WORK/mcp_writer.py" <<'PY'
import json, sys, urllib.request
port, rounds, keep = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
def call(n, name, args):
    body = json.dumps({"jsonrpc": "2.0", "id": n, "method": "tools/call",
                       "params": {"name": name, "arguments": args}}).encode()
    req = urllib.request.Request(f"http://127.0.0.1:{port}/mcp", body,
                                 {"Content-Type": "application/json"})
    reply = json.load(urllib.request.urlopen(req, timeout=10))
    result = reply["result"]
    if result["isError"]:
        sys.exit(f"{name}: {result['content'][0]['text']}")
    return json.loads(result["content"][0]["text"])
for i in range(rounds):
    keys = call(2 * i, "get_settings", {})["tailKeyIds"]
    after = call(2 * i + 1, "update_settings", {"tailKeyIds": (keys + [f"k{i}"])[-keep:]})
    if after["tailKeyIds"][-1] != f"k{i}":
        sys.exit(f"round {i}: the tool's answer lacks its own key: {after['tailKeyIds'][-3:]}")
print("mcp done")
PY
python3 "$WORK/mcp_writer.py" "$PORT" "$ROUNDS" "$KEEP" >"$WORK/mcp.out" 2>&1 & MCP=$!; PIDS+=($MCP)

# The page side: the controller's way of changing one setting, $ROUNDS times, in parts of 50 so
# that each part answers within the wait bound on a busy machine.
for ((from = 0; from < ROUNDS; from += 50)); do
  to=$((from + 50 < ROUNDS ? from + 50 : ROUNDS))
  page "let n = 0;
        for (let i = $from; i < $to; i++) {
          const s = await window.__purrlinIpc.invoke('get_settings');
          const r = await window.__purrlinIpc.invoke('update_settings',
            { patch: { ...s, treatFedCount: s.treatFedCount + 1 }, changed: ['treatFedCount'] });
          if (r.treatFedCount !== s.treatFedCount + 1) throw new Error('round ' + i + ': ' + r.treatFedCount);
          n++;
        }
        return n" | grep -qx "$((to - from))" || fail "the page's rounds $from..$to did not all run"
done

wait "$MCP" || fail "MCP writer: $(cat "$WORK/mcp.out")"
grep -q "mcp done" "$WORK/mcp.out" || fail "MCP writer: $(cat "$WORK/mcp.out")"

python3 - "$SETTINGS" "$ROUNDS" "$KEEP" <<'PY' || fail "a change was lost"
import json, sys
s = json.load(open(sys.argv[1]))
rounds, keep = int(sys.argv[2]), int(sys.argv[3])
want = [f"k{i}" for i in range(rounds - keep, rounds)]
ok = s["treatFedCount"] == rounds and s["tailKeyIds"] == want
print(f"treatFedCount {s['treatFedCount']}, tail keys {s['tailKeyIds'][:2]}..{s['tailKeyIds'][-2:]} ({len(s['tailKeyIds'])})")
sys.exit(0 if ok else 1)
PY

kill -TERM $APP
wait $APP || fail "app ended with status $?"
echo "ok"
