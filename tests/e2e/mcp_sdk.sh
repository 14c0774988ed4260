#!/usr/bin/env bash
# The MCP server against the official MCP client SDK, over stdio (`purrlin --mcp`) and over HTTP
# (POST /mcp on the running app's loopback server), plus the exact lines of the stdio mode.
set -euo pipefail
BIN=${PURRLIN_BIN:?}
ROOT=${PURRLIN_ROOT:?}
APP_BIN=${PURRLIN_TEST_BIN:?}  # the test build: the checks read the pet page through its hook
source "$(dirname "$0")/lib/xsession.sh"
work=$WORK
export HOME=$work

# The app serves HTTP; its pet page keeps every agent event it is given.
start_x_session --no-wm --no-compositor
port=$(free_port)
BIN=$APP_BIN start_server_app "$port"
mkdir -p "$work/stdio/purrlin-pet"

write_settings() {  # mcpEnabled; the stdio process posts its agent events to the app at mcpPort
  printf '{"scale":1.0,"alwaysOnTop":true,"clickThroughLocked":false,"showKeyBubbles":true,"soundEnabled":true,"mcpEnabled":%s,"mcpPort":%s}' \
    "$1" "$port" >"$work/stdio/purrlin-pet/settings.json"
}
write_settings true
node "$ROOT/tests/e2e/node/mcp_client.mjs" stdio "$BIN" "$work/stdio"
node "$ROOT/tests/e2e/node/mcp_client.mjs" http "$port" "$XDG_DATA_HOME"

for text in "e2e status stdio" "e2e action stdio" "e2e status http" "e2e action http"; do
  wait_for "no event: $text" page_true "window.__agentEvents.some((e) => e.text === '$text')"
done

# Exact lines of the stdio mode.
stdio() { XDG_DATA_HOME=$work/stdio "$BIN" --mcp; }
got=$(printf '%s\r\n' \
  '{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-03-26"}}' \
  '' \
  '{"jsonrpc":"2.0","method":"notifications/initialized"}' \
  '[{"jsonrpc":"2.0","id":2,"method":"ping"}]' \
  '{"jsonrpc":"2.0","id":3,"method":"prompts/list"}' \
  '{"jsonrpc":"2.0","id":null,"method":"ping"}' | stdio)
want='{"id":1,"jsonrpc":"2.0","result":{"capabilities":{"tools":{"listChanged":false}},"instructions":"Use get_cat_schema to inspect the custom cat skin format (including faceShape, jawSquareness, earShape, eyeSquint, and spots[]), upsert_cat or patch_cat to customize the live desktop pet in 2D & 3D, and set_agent_status / trigger_action to animate the pet as a real-time AI coding companion.","protocolVersion":"2025-03-26","serverInfo":{"name":"purrlin","version":"5.2.3"}}}
{"error":{"code":-32601,"message":"Method not found: prompts/list"},"id":3,"jsonrpc":"2.0"}
{"id":null,"jsonrpc":"2.0","result":{}}'
[ "$got" = "$want" ] || { printf 'stdio lines:\n%s\nwanted:\n%s\n' "$got" "$want"; exit 1; }

# Switched off in the settings: the catalogue is still listed, tool calls are refused.
write_settings false
got=$(printf '%s\n' '{"id":7,"method":"tools/call","params":{"name":"get_settings"}}' \
  '{"id":8,"method":"tools/list"}' | stdio)
[ "$(sed -n 1p <<<"$got")" = '{"id":7,"jsonrpc":"2.0","result":{"content":[{"text":"MCP server is disabled in Purrlin settings. Enable '"'MCP 扩展'"' in Purrlin'"'"'s menu or tray.","type":"text"}],"isError":true}}' ] ||
  { echo "disabled: $got"; exit 1; }
sed -n 2p <<<"$got" | grep -q '^{"id":8,"jsonrpc":"2.0","result":{"tools":\[{"description"' ||
  { echo "tools/list while disabled: $got"; exit 1; }

# Invalid UTF-8 is a parse error; the lines after it are answered.
got=$(printf '{"id":1,"method":"ping"}\n\xff\n{"id":2,"method":"ping"}\n' | stdio)
want='{"id":1,"jsonrpc":"2.0","result":{}}
{"error":{"code":-32700,"message":"Parse error: invalid UTF-8"},"id":null,"jsonrpc":"2.0"}
{"id":2,"jsonrpc":"2.0","result":{}}'
[ "$got" = "$want" ] || { echo "after invalid UTF-8: $got"; exit 1; }
echo "mcp e2e: ok"
