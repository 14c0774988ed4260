#!/usr/bin/env bash
# Agent speech bubbles in the app: Claude-shaped hook payloads piped into `purrlin --hook` show
# their bubbles over the cat (the bubbles' screen against a golden; UPDATE_GOLDEN=1 rewrites it),
# a permission request and the stops follow, the window grows for the bubbles while the cat keeps
# its place on screen and shrinks back once they are gone, and markup in a text stays text.
set -euo pipefail
HOOK_BIN=${PURRLIN_BIN:?}
BIN=${PURRLIN_TEST_BIN:?}  # the test build: the checks read the pet page through its hook
ROOT=${PURRLIN_ROOT:?}
GOLDEN=$ROOT/tests/e2e/golden/app_agent_bubbles.png
source "$(dirname "$0")/lib/xsession.sh"

start_x_session
export HOME=$WORK
port=$(free_port)
# A small cat (252 × 264): narrower than the bubbles want, with little room above its head.
mkdir -p "$WORK/data/purrlin-pet"
printf '{"scale":0.6,"alwaysOnTop":true,"clickThroughLocked":false,"showKeyBubbles":true,"soundEnabled":false,"language":"en-US","renderMode":"2d","mcpEnabled":true,"mcpPort":%s}' \
  "$port" >"$WORK/data/purrlin-pet/settings.json"
enable_page_eval
start_app
wait_page_loaded
until_page "typeof window.__niloDispatchCursor === 'function' && document.documentElement.lang === 'en-US'"
wait_for "no server on port $port" curl -sf --max-time 5 -o /dev/null "http://127.0.0.1:$port/health"
pet_geometry
X0=$X Y0=$Y W0=$W H0=$H
echo "pet window: $W0 x $H0 at $X0,$Y0"

HOOK_DATA=$WORK/hook
mkdir -p "$HOOK_DATA/purrlin-pet"
# The payload is given as a here-string, ready before the hook starts: the hook stops waiting for
# its input after a bound, which a busy machine can pass before a writer in a pipe gets to run.
hook() { XDG_DATA_HOME=$HOOK_DATA "$HOOK_BIN" --hook --source claude --port "$port" "$@" >/dev/null; }
A=3f2b8c1e-5d4a-4b7e-9c2d-1a2b3c4d5e6f
B=7a6b5c4d-3e2f-4a1b-8c9d-0e1f2a3b4c5d
lines() { page 'return [...document.querySelectorAll("#agent-bubble .agent-bubble:not(.leaving) .agent-bubble-text")].map((e) => e.textContent)'; }

hook <<<"{\"hook_event_name\":\"PreToolUse\",\"session_id\":\"$A\",\"tool_name\":\"Bash\",\"tool_input\":{\"command\":\"make\"}}"
until_page 'document.querySelector("#agent-bubble .agent-bubble") !== null'
lines | grep -q '💻 claude · Running a command…' || fail "working bubble: $(lines)"
hook <<<"{\"hook_event_name\":\"PermissionRequest\",\"session_id\":\"$B\",\"tool_name\":\"Write\"}"
until_page 'document.querySelectorAll("#agent-bubble .agent-bubble").length === 2'
lines | grep -q '⏳ claude · Waiting for your confirmation' || fail "permission bubble: $(lines)"

# The window has grown around the cat: same bottom edge, the cat's area where it was.
until_page 'window.innerWidth >= 280 && window.innerHeight > '"$H0"
pet_geometry
GRANT=$(page 'const s = getComputedStyle(document.documentElement);
  return [s.getPropertyValue("--bubble-headroom"), s.getPropertyValue("--bubble-pad-left")].map((v) => parseFloat(v) || 0)')
read -r TOP LEFT < <(tr -d '[]' <<<"$GRANT" | tr ',' ' ')
echo "grown to $W x $H at $X,$Y (top $TOP, left $LEFT)"
[ $((Y + H)) -eq $((Y0 + H0)) ] || fail "the bottom edge moved: $Y0+$H0 -> $Y+$H"
python3 -c "import sys; sys.exit(0 if abs($X + $LEFT - $X0) < 1 and abs($Y + $TOP - $Y0) < 1 else 1)" ||
  fail "the cat moved: window $X,$Y with insets $LEFT,$TOP, was $X0,$Y0"
STAGE=$(page 'const r = document.getElementById("pet-stage").getBoundingClientRect(); return [r.width, r.height]')
[ "$STAGE" = "[$W0, $H0]" ] || fail "the stage changed size: $STAGE"

# The bubbles' screen, once their entry has played.
until_page 'document.getElementById("agent-bubble").getAnimations({ subtree: true }).every((a) => a.playState === "finished")'
STACK=$(page 'const r = document.getElementById("agent-bubble").getBoundingClientRect();
  return [Math.floor(r.left), Math.floor(r.top), Math.ceil(r.width), Math.ceil(r.height)]')
read -r SX SY SW SH < <(tr -d '[]' <<<"$STACK" | tr ',' ' ')
CROP=($((X + SX - 4)) $((Y + SY - 4)) $((SW + 8)) $((SH + 8)))
[ "${UPDATE_GOLDEN:-}" = 1 ] || [ -f "$GOLDEN" ] || fail "no golden at $GOLDEN (UPDATE_GOLDEN=1 writes it)"
match_screen "$GOLDEN" "$WORK/bubbles.xwd" "${CROP[@]}" 0.02

# Markup in an agent's text is shown as it is written.
hook --status working --session e2e-markup --text '<img src=x onerror="window.__xss=1">'
until_page '[...document.querySelectorAll("#agent-bubble .agent-bubble-text")].some((e) => e.textContent.includes("<img src=x"))'
[ "$(page 'return document.querySelector("#agent-bubble img") === null && window.__xss === undefined')" = true ] ||
  fail "the text became markup"
hook --status idle --session e2e-markup

# A plug-in that posts without waiting can deliver a session's events swapped: the time each
# payload carries keeps the older "waiting" from bringing back a bubble the newer "idle" removed.
post_hook() {
  curl -sf --max-time 5 -o /dev/null -H 'Content-Type: application/json' -d "$1" \
    "http://127.0.0.1:$port/hook"
}
opencode() { printf '{"source":"OpenCode","session":"opencode:e2e","status":"%s","ts":%s%s}' "$@"; }
T=$(($(date +%s%3N) - 1000))
post_hook "$(opencode working $((T - 500)) ',"text":"写代码中…"')"
until_page '[...document.querySelectorAll("#agent-bubble .agent-bubble-text")].some((e) => e.textContent.includes("opencode:e2e"))'
post_hook "$(opencode idle $((T + 500)) '')"
post_hook "$(opencode waiting "$T" ',"text":"等你确认权限","sound":false')"
hook --status idle --session e2e-order --text 'ordered'
until_page '[...document.querySelectorAll("#agent-bubble .agent-bubble-text")].some((e) => e.textContent.includes("ordered"))'
if lines | grep -q 'opencode:e2e'; then fail "a late, older event brought the bubble back: $(lines)"; fi

# The stops: both bubbles turn done, then go, and the window returns to the cat's size. The page
# keeps every text a bubble shows, since on a busy machine the done bubble can have gone again
# before a look.
page 'const root = document.getElementById("agent-bubble"); window.__shown = new Set();
  const keep = () => root.querySelectorAll(".agent-bubble:not(.leaving) .agent-bubble-text")
    .forEach((e) => window.__shown.add(e.textContent));
  new MutationObserver(keep).observe(root, { subtree: true, childList: true, characterData: true,
    attributes: true }); return 0' >/dev/null
hook <<<"{\"hook_event_name\":\"Stop\",\"session_id\":\"$A\"}"
hook <<<"{\"hook_event_name\":\"Stop\",\"session_id\":\"$B\"}"
shown_done() { page_true 'window.__shown.has("✅ claude ×2 · Task complete!")'; }
eventually shown_done || fail "done bubbles: $(page 'return [...window.__shown]')"
until_page 'document.querySelectorAll("#agent-bubble .agent-bubble").length === 0'
until_page "window.innerWidth === $W0 && window.innerHeight === $H0"
pet_geometry
[ "$X $Y $W $H" = "$X0 $Y0 $W0 $H0" ] || fail "the window did not come back: $X $Y $W $H, was $X0 $Y0 $W0 $H0"
echo "agent bubbles e2e: ok"
