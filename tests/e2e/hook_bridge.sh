#!/usr/bin/env bash
# The built binary's --hook mode against the real hook server: the event reaches the sink and the
# agent gets its reply; with nothing listening the reply still comes.
set -euo pipefail
BIN=${PURRLIN_BIN:?}
SINK=$(dirname "$BIN")/purrlin_hook_sink
work=$(mktemp -d)
sink_pid=""
cleanup() { [ -n "$sink_pid" ] && kill "$sink_pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
export HOME=$work XDG_DATA_HOME=$work/data

# The headless mode links nothing of the desktop.
if ldd "$BIN" | grep -Eiq 'gtk|webkit'; then echo "purrlin links the desktop libraries"; exit 1; fi

"$SINK" 0 >"$work/sink.out" &
sink_pid=$!
for _ in $(seq 100); do grep -q '^port ' "$work/sink.out" 2>/dev/null && break; sleep 0.05; done
port=$(sed -n 's/^port //p' "$work/sink.out")
[ -n "$port" ] || { echo "sink did not start"; exit 1; }

expect_reply() {  # name, expected stdout, then the command's arguments; payload on stdin
  local name=$1 want=$2; shift 2
  local got; got=$("$BIN" "$@")
  [ "$got" = "$want" ] || { echo "$name: printed [$got], wanted [$want]"; exit 1; }
}

echo '{"hook_event_name":"PreToolUse","tool_name":"Bash","session_id":"e2e-1","transcript_path":"/home/u/.claude/p/t.jsonl"}' |
  expect_reply "claude pre tool" '{}' --hook --source Claude --port "$port"
echo '{"hook_event_name":"beforeSubmitPrompt","conversation_id":"e2e-2"}' |
  expect_reply "cursor prompt" '{"continue":true}' --hook --source cursor --port "$port"
expect_reply "status option" '{}' --hook --source Codex --event done --text "全部完成" --port "$port" </dev/null

for _ in $(seq 100); do [ "$(grep -c '^nilo-agent-event ' "$work/sink.out")" -ge 3 ] && break; sleep 0.05; done
events=$(grep '^nilo-agent-event ' "$work/sink.out" | sed 's/^nilo-agent-event //')
echo "$events"
node -e '
const lines = process.argv[1].trim().split("\n").map(l => JSON.parse(l));
const want = [
  {source: "Claude", session: "e2e-1", status: "working", text: "运行命令中…", tool: "Bash"},
  {source: "cursor", session: "e2e-2", status: "thinking", text: "思考中…"},
  {source: "Codex", status: "done", text: "全部完成", ttlMs: 6500},
];
if (lines.length !== want.length) throw new Error("got " + lines.length + " events");
want.forEach((w, i) => { for (const k in w) if (lines[i][k] !== w[k]) throw new Error(`event ${i}: ${k}=${lines[i][k]}`); });
if (Object.keys(lines[0])[0] !== "kind") throw new Error("declared key order lost");
' "$events"

# Settings: the port comes from mcpPort; with MCP switched off nothing is posted, and the reply is
# still printed.
mkdir -p "$XDG_DATA_HOME/purrlin-pet"
write_settings() {
  printf '{"scale":1.0,"alwaysOnTop":true,"clickThroughLocked":false,"showKeyBubbles":true,"soundEnabled":true,"mcpEnabled":%s,"mcpPort":%s}' "$1" "$port" \
    >"$XDG_DATA_HOME/purrlin-pet/settings.json"
}
write_settings true
echo '{"text":"from settings"}' | expect_reply "port from settings" '{}' --hook
for _ in $(seq 100); do grep -q 'from settings' "$work/sink.out" && break; sleep 0.05; done
grep -q 'from settings' "$work/sink.out" || { echo "mcpPort was not used"; exit 1; }
write_settings false
echo '{"hookEventName":"PreToolUse"}' |
  expect_reply "antigravity, mcp off" \
  '{"decision":"ask","reason":"Purrlin: legacy PreToolUse hook detected. Please remove PreToolUse from hooks.json (Purrlin will not auto-allow tools)."}' \
  --hook --source antigravity
sleep 0.2
[ "$(grep -c '^nilo-agent-event ' "$work/sink.out")" -eq 4 ] || { echo "posted while MCP was off"; exit 1; }
rm "$XDG_DATA_HOME/purrlin-pet/settings.json"

# Nothing listening: the reply still comes, well inside the bridge's own bound of 0.7 s.
kill "$sink_pid"; wait "$sink_pid" 2>/dev/null || true; sink_pid=""
start=$(date +%s%N)
echo '{"hook_event_name":"Stop"}' | expect_reply "app absent" '{}' --hook --source Claude --port "$port"
took_ms=$(( ($(date +%s%N) - start) / 1000000 ))
echo "reply with no server: ${took_ms} ms"
[ "$took_ms" -lt 700 ] || { echo "the bridge waited ${took_ms} ms"; exit 1; }
echo "hook bridge e2e: ok"
