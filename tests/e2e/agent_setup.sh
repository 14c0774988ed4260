#!/usr/bin/env bash
# Agent set-up in the running app: at start the harness plug-in package is written and our old
# per-tool-call hook entry leaves the user's Cursor hook file (with a backup beside it); the page's
# get_agent_hooks_config answers the set-up text; the OpenCode plug-in that the command wrote,
# loaded by Node.js, reaches the page as "nilo-agent-event".
set -euo pipefail
BIN=${PURRLIN_TEST_BIN:?}  # the test build runs scripts in the page
ROOT=${PURRLIN_ROOT:?}
source "$(dirname "$0")/lib/xsession.sh"

start_x_session --no-compositor
export HOME=$WORK/home
mkdir -p "$HOME/.cursor" "$WORK/data/purrlin-pet"
printf '{\n  "hooks": {\n    "preToolUse": [{"command": "%s --hook --source Cursor"}],\n    "stop": [{"command": "mine.sh"}]\n  }\n}\n' \
  "$BIN" >"$HOME/.cursor/hooks.json"
PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
printf '{"scale":1.0,"alwaysOnTop":true,"clickThroughLocked":false,"showKeyBubbles":true,"soundEnabled":true,"language":"en-US","mcpEnabled":true,"mcpPort":%s}' "$PORT" >"$WORK/data/purrlin-pet/settings.json"
DATA=$WORK/data/purrlin-pet

enable_page_eval
start_app
wait_page_loaded

# Start-up: the package, and the clean-up on its own thread.
gzip -t "$DATA/dsh-plugin/dsh-purrlin.tgz" || fail "no harness package at start"
backup_made() { compgen -G "$HOME/.cursor/hooks.json.purrlin-backup-*.bak" >/dev/null; }
wait_for "no clean-up backup" backup_made
want=$'{\n  "hooks": {\n    "stop": [{"command": "mine.sh"}]\n  }\n}'
[ "$(cat "$HOME/.cursor/hooks.json")" = "$want" ] || fail "cursor hooks: $(cat "$HOME/.cursor/hooks.json")"
echo "ok - start-up: harness package written, stale Cursor hook removed with a backup"

# The menu's command.
js_bin=$(python3 -c 'import json,sys; print(json.dumps(sys.argv[1]))' "$BIN")
page "const t = await window.__purrlinIpc.invoke('get_agent_hooks_config');
      const claude = JSON.stringify('\"' + $js_bin + '\" --hook --source Claude');
      return [t.startsWith('Please configure **live task-status sync**'), t.endsWith('}\\n\`\`\`'),
              t.includes('http://127.0.0.1:$PORT/hook'), t.includes(claude)]" |
  grep -q '\[true, true, true, true\]' || fail "get_agent_hooks_config"
[ -f "$DATA/opencode-plugin/purrlin.js" ] || fail "no OpenCode plug-in"
echo "ok - get_agent_hooks_config answers the set-up text and writes the OpenCode plug-in"

# The plug-in as OpenCode loads it, against the app itself. The plug-in gives up on a post the app
# has not answered within its bound, which a busy machine can pass: such a run is played again
# under a new session, and the page's events are taken for the session whose posts were answered.
page 'window.__agent = []; window.__purrlinIpc.listen("nilo-agent-event", (e) => window.__agent.push(e.payload)); return 0' >/dev/null
long=$(python3 -c 'print("猫" * 300)')
for run in 1 2 3 4 5; do
  sid=e2e-$run
  steps=$(python3 -c 'import json,sys; print(json.dumps([
    {"hook": "tool.execute.before", "input": {"sessionID": sys.argv[2], "tool": sys.argv[1]}},
    {"event": {"type": "session.idle", "properties": {"sessionID": sys.argv[2]}}}]))' "$long" "$sid")
  host=$(node "$ROOT/tests/native/agent/plugin_driver.mjs" opencode "$DATA/opencode-plugin/purrlin.js" "$steps")
  [ "$(python3 -c 'import json,sys; print(json.loads(sys.argv[1])["unanswered"])' "$host")" != 0 ] || break
  echo "note: run $run of the plug-in had unanswered posts, played again" >&2
done
mine="window.__agent.filter((e) => e.session === 'opencode:$sid')"
until_page "$mine.length >= 2"
got=$(page "return $mine.map((e) => [e.session, e.status, e.text, e.tool ?? null])")
want_events=$(python3 -c 'import json,sys; print(json.dumps([["opencode:" + sys.argv[1], "working", "执行工具中…", "猫" * 35 + "…"],
  ["opencode:" + sys.argv[1], "done", "任务完成！", None]], ensure_ascii=False))' "$sid")
[ "$got" = "$want_events" ] || fail "agent events: $got"
echo "ok - OpenCode plug-in reports reach the page, the long tool name cut cleanly"
