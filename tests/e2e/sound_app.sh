#!/usr/bin/env bash
# Typing sounds in the running app: with typingSoundEnabled switched on, real key presses typed
# into another window reach the pet page, its audio context runs and click buffers are scheduled
# on it, with no script error on the page.
set -euo pipefail
BIN=${PURRLIN_TEST_BIN:?}  # the test build runs scripts in the page
source "$(dirname "$0")/lib/xsession.sh"

start_x_session
xmessage -name other -geometry 300x100+50+50 "type here" >/dev/null 2>&1 & PIDS+=($!)
OTHER=$(wait_window --name '^other$')
xdotool windowactivate --sync "$OTHER" >/dev/null 2>&1 || true

mkdir -p "$WORK/data/purrlin-pet"
printf '{"scale":1.0,"alwaysOnTop":true,"clickThroughLocked":false,"showKeyBubbles":true,"soundEnabled":true,"typingSoundEnabled":false}' \
  >"$WORK/data/purrlin-pet/settings.json"
export PURRLIN_TRACE=1 PURRLIN_INPUT_TRACE=1
enable_page_eval
start_app
wait_page_loaded
until_page "typeof window.__niloDispatchInput === 'function'"

# Watch the page's audio from outside the engine: every context made and every source started.
page 'window.__audio = { contexts: [], starts: [], errors: [] };
  const Base = window.AudioContext || window.webkitAudioContext;
  window.AudioContext = class extends Base { constructor(...a) { super(...a); window.__audio.contexts.push(this); } };
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (...a) {
    window.__audio.starts.push(this.buffer ? this.buffer.duration : -1);
    return start.apply(this, a);
  };
  window.addEventListener("error", (e) => window.__audio.errors.push(String(e.message)));
  window.addEventListener("unhandledrejection", (e) => window.__audio.errors.push(String(e.reason)));
  return 0' >/dev/null

# Nothing plays while typing sounds are off: checked once the page has taken the last release.
took() { lines_at_least "$1" "$WORK/app.log" "trace: input .*keyUp.\{1,6\}vk.\{1,4\}$2,"; }
input_warm_up || fail "the page never took an input record"
xdotool type --delay 30 "abc"
wait_for "the page never took the typed keys" took 1 67
[ "$(page 'return window.__audio.starts.length')" = 0 ] || fail "a click played with typing sounds off"

page 'const s = await window.__purrlinIpc.invoke("get_settings");
      return (await window.__purrlinIpc.invoke("update_settings", { patch: { ...s, typingSoundEnabled: true } })).typingSoundEnabled' |
  grep -q true || fail "update_settings did not switch typing sounds on"
until_page 'window.__audio.contexts.length > 0'

# The samples load when the switch turns on; from then on each press schedules a click.
press_until_click() {
  [ "$(page 'return window.__audio.starts.length')" -gt 0 ] && return 0
  xdotool key k
  return 1
}
eventually press_until_click || true
BEFORE=$(page 'return window.__audio.starts.length')
[ "$BEFORE" -gt 0 ] || fail "no click was scheduled: $(page 'return window.__audio')"
xdotool type --delay 40 "purr"
clicks_at_least() { [ "$(page 'return window.__audio.starts.length')" -ge "$1" ]; }
eventually clicks_at_least $((BEFORE + 8)) || true
STATE=$(page 'const a = window.__audio; return { state: a.contexts.at(-1).state, rate: a.contexts.at(-1).sampleRate,
  contexts: a.contexts.length, starts: a.starts.length, longest: Math.max(...a.starts), shortest: Math.min(...a.starts), errors: a.errors }')
echo "audio: $STATE"
python3 - "$STATE" "$BEFORE" <<'PY' || fail "typing did not play through the page's audio: $STATE"
import json, sys
s, before = json.loads(sys.argv[1]), int(sys.argv[2])
ok = (s["state"] == "running" and s["contexts"] == 1 and s["rate"] > 0
      # four presses and four releases, each a buffer of a click's length
      and s["starts"] >= before + 8 and 0.02 < s["shortest"] and s["longest"] < 0.25
      and not s["errors"])
sys.exit(0 if ok else 1)
PY
echo "ok"
