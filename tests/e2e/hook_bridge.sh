#!/usr/bin/env bash
# The built binary's --hook mode against the running app: each event reaches the pet page and the
# agent gets its reply; with MCP off in the hook's settings nothing is posted; with nothing
# listening the reply still comes.
set -euo pipefail
BIN=${PURRLIN_BIN:?}
APP_BIN=${PURRLIN_TEST_BIN:?}  # the test build: the checks read the pet page through its hook
source "$(dirname "$0")/lib/xsession.sh"

# The headless mode links nothing of the desktop.
if ldd "$BIN" | grep -Eiq 'gtk|webkit'; then fail "purrlin links the desktop libraries"; fi

start_x_session --no-wm --no-compositor
export HOME=$WORK
port=$(free_port)
BIN=$APP_BIN start_server_app "$port"
# The hook runs as an agent would start it: its own settings, beside the app's.
HOOK_DATA=$WORK/hook
mkdir -p "$HOOK_DATA/purrlin-pet"

expect_reply() {  # name, expected stdout, then the command's arguments; payload on stdin
  local name=$1 want=$2; shift 2
  local got; got=$(XDG_DATA_HOME=$HOOK_DATA "$BIN" "$@")
  [ "$got" = "$want" ] || fail "$name: printed [$got], wanted [$want]"
}
events() { page 'return window.__agentEvents'; }

echo '{"hook_event_name":"PreToolUse","tool_name":"Bash","session_id":"e2e-1","transcript_path":"/home/u/.claude/p/t.jsonl"}' |
  expect_reply "claude pre tool" '{}' --hook --source Claude --port "$port"
echo '{"hook_event_name":"beforeSubmitPrompt","conversation_id":"e2e-2"}' |
  expect_reply "cursor prompt" '{"continue":true}' --hook --source cursor --port "$port"
expect_reply "status option" '{}' --hook --source Codex --event done --text "全部完成" --port "$port" </dev/null

wait_for "the page never had the three events: $(events)" agent_events_at_least 3
echo "$(events)"
node -e '
const lines = JSON.parse(process.argv[1]);
const want = [
  {source: "Claude", session: "e2e-1", status: "working", text: "运行命令中…", tool: "Bash"},
  {source: "cursor", session: "e2e-2", status: "thinking", text: "思考中…"},
  {source: "Codex", status: "done", text: "全部完成", ttlMs: 6500},
];
if (lines.length !== want.length) throw new Error("got " + lines.length + " events");
want.forEach((w, i) => { for (const k in w) if (lines[i][k] !== w[k]) throw new Error(`event ${i}: ${k}=${lines[i][k]}`); });
' "$(events)"
# The page reads the event as the app wrote it (the page hook's answer sorts keys of its own).
[ "$(page 'return Object.keys(window.__agentEvents[0])[0]')" = '"kind"' ] || fail "declared key order lost"

# Settings: the port comes from mcpPort; with MCP switched off nothing is posted, and the reply is
# still printed.
write_settings() {
  printf '{"scale":1.0,"alwaysOnTop":true,"clickThroughLocked":false,"showKeyBubbles":true,"soundEnabled":true,"mcpEnabled":%s,"mcpPort":%s}' "$1" "$port" \
    >"$HOOK_DATA/purrlin-pet/settings.json"
}
write_settings true
echo '{"text":"from settings"}' | expect_reply "port from settings" '{}' --hook
wait_for "mcpPort was not used" agent_events_at_least 4
page 'return window.__agentEvents[3].text' | grep -q 'from settings' || fail "fourth event: $(events)"
write_settings false
echo '{"hookEventName":"PreToolUse"}' |
  expect_reply "antigravity, mcp off" \
  '{"decision":"ask","reason":"Purrlin: legacy PreToolUse hook detected. Please remove PreToolUse from hooks.json (Purrlin will not auto-allow tools)."}' \
  --hook --source antigravity
# Whatever the hook posted came before this one, which it posts with MCP on again.
write_settings true
echo '{"text":"after mcp off"}' | expect_reply "mcp on again" '{}' --hook
wait_for "the event after MCP came back never came" page_true \
  'window.__agentEvents.some((e) => e.text === "after mcp off")'
[ "$(page 'return window.__agentEvents.length')" = 5 ] || fail "posted while MCP was off: $(events)"

# Nothing listening (the app has quit): the reply still comes.
kill -TERM "$APP"
wait "$APP" || fail "app ended with status $?"
start=$(date +%s%N)
echo '{"hook_event_name":"Stop"}' | expect_reply "app absent" '{}' --hook --source Claude --port "$port"
echo "reply with no server: $((($(date +%s%N) - start) / 1000000)) ms"
echo "hook bridge e2e: ok"
