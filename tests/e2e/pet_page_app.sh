#!/usr/bin/env bash
# The pet page in the app's own web view on a real X server: it boots from the stored settings,
# a settings change from the page and one from the MCP server both come back as "nilo-settings"
# and switch the page's language, both land in settings.json, and the 2D pet idle and mid-keystroke
# match the goldens (UPDATE_GOLDEN=1 rewrites them). The 3D cat has its own test.
set -euo pipefail
BIN=${PURRLIN_TEST_BIN:?}  # the test build runs scripts in the page
ROOT=${PURRLIN_ROOT:?}
GOLDEN=$ROOT/tests/e2e/golden
source "$(dirname "$0")/lib/xsession.sh"

start_x_session
mkdir -p "$WORK/data/purrlin-pet"

stored() { python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))[sys.argv[2]])' "$XDG_DATA_HOME/purrlin-pet/settings.json" "$1"; }

PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
enable_page_eval
printf '{"scale":1.0,"alwaysOnTop":true,"clickThroughLocked":false,"showKeyBubbles":true,"soundEnabled":true,"language":"zh-CN","mcpEnabled":true,"mcpPort":%s,"renderMode":"2d"}' "$PORT" >"$WORK/data/purrlin-pet/settings.json"

START=$(date +%s%3N)
start_app
wait_page_loaded
LOADED=$(sed -n 's/.*page main loaded at unix-ms \([0-9]*\).*/\1/p' "$WORK/app.log" | head -1)
echo "start to pet page loaded: $((LOADED - START)) ms"

# Start-up ran to its end (the last page global is installed) with the stored language.
until_page "typeof window.__niloDispatchCursor === 'function'"
UNLOCK='document.querySelector("[data-i18n=\"knitting.unlock_bubble\"]").textContent'
[ "$(page 'return document.documentElement.lang')" = '"zh-CN"' ] || fail "page language $(page 'return document.documentElement.lang')"
page "return $UNLOCK" | grep -q '圣诞帽' || fail "not in Chinese: $(page "return $UNLOCK")"
page 'window.__seen = []; window.__purrlinIpc.listen("nilo-settings", (e) => window.__seen.push(e.payload.language)); return 0' >/dev/null

# The page changes the settings through the bridge, as the controller does.
page 'const s = await window.__purrlinIpc.invoke("get_settings");
      return (await window.__purrlinIpc.invoke("update_settings", { patch: { ...s, language: "en-US" } })).language' |
  grep -q '"en-US"' || fail "update_settings from the page"
until_page 'window.__seen.includes("en-US")'
until_page 'document.documentElement.lang === "en-US"'
page "return $UNLOCK" | grep -q 'Santa hat' || fail "not in English: $(page "return $UNLOCK")"
[ "$(stored language)" = en-US ] || fail "settings.json language $(stored language)"
echo "ok - update_settings from the page: nilo-settings, English texts, settings.json"

# The MCP server's update_settings: the app reloads and tells the page.
MCP=$(curl -s --max-time 5 -H 'content-type: application/json' -H 'accept: application/json, text/event-stream' \
  -d '{"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"update_settings","arguments":{"language":"zh-CN"}}}' \
  "http://127.0.0.1:$PORT/mcp") || fail "no MCP server on $PORT"
grep -q '"isError":true' <<<"$MCP" && fail "MCP update_settings: $MCP"
until_page 'window.__seen.includes("zh-CN")'
until_page 'document.documentElement.lang === "zh-CN"'
page "return $UNLOCK" | grep -q '圣诞帽' || fail "not back in Chinese: $(page "return $UNLOCK")"
[ "$(stored language)" = zh-CN ] || fail "settings.json language $(stored language)"
echo "ok - update_settings over MCP: nilo-settings, Chinese texts, settings.json"

# Idle CPU of the app and its web processes with the pet shown, at the default frame cap.
ticks() {
  local t=0
  for p in $APP $(pgrep -P $APP); do t=$((t + $(awk '{print $14 + $15}' /proc/"$p"/stat 2>/dev/null || echo 0))); done
  echo $t
}
sleep 2
T0=$(ticks); sleep 5; T1=$(ticks)
HZ=$(getconf CLK_TCK)
echo "idle CPU (app and web processes, fpsCap $(stored fpsCap)): $(python3 -c "print(f'{($T1 - $T0) / $HZ / 5 * 100:.1f}')") % of one core"

# Screens of the pet window against the goldens. The idle cat breathes and blinks, so a share of
# changed pixels is allowed (runs vary by up to 0.7 %); a paw left at rest changes 2.3 %.
pet_geometry
MAX_SHARE=${MAX_SHARE:-0.012}
shot() { match_screen "$GOLDEN/app_$1.png" "$WORK/$1.xwd" "$X" "$Y" "$W" "$H" "$MAX_SHARE"; }
# The cat dozes off after a while without input (sooner at night), and a loaded machine gets there
# first: wake it.
page "await window.__purrlinIpc.invoke('broadcast_pet_interaction',
        { payload: { kind: 'emotion', emotion: 'wake' }, excludeMain: false }); return 0" >/dev/null
shot idle
# "A" held down: a paw goes onto its key, the key lights and its bubble pops up. The page has drawn
# two frames with the key down before the screen is read; the key stays down until it matches.
page 'window.__niloDispatchInput({ kind: "keyDown", vk: 65 });
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))); return 0' >/dev/null
shot keystroke
page 'window.__niloDispatchInput({ kind: "keyUp", vk: 65 }); return 0' >/dev/null
# The two screens must differ, so a frozen drawing cannot pass both.
[ "${UPDATE_GOLDEN:-}" = 1 ] || {
  $XWD png "$WORK/idle.xwd" "$WORK/idle.png" "$X" "$Y" "$W" "$H"
  MOVED=$($XWD golden "$WORK/keystroke.xwd" "$X" "$Y" "$W" "$H" "$WORK/idle.png" 40)
  python3 -c "import sys; sys.exit(0 if $MOVED > 0.01 else 1)" || fail "the keystroke changed only $MOVED of the pixels"
}
echo "ok"
