#!/usr/bin/env bash
# Fishing on the 2D cat in the real app: the pond under the pet and the straw hat on the cat's
# head (screen golden), a summoned salmon bite landed by the cat in companion mode with its result
# card (screen golden), a click on the card dismissing it, and an unanswered manual bite ending in
# the escape banner; and the whale on its float (screen golden).
set -euo pipefail
BIN=${PURRLIN_TEST_BIN:?} # the test build runs scripts in the pages
ROOT=${PURRLIN_ROOT:?}
GOLDEN=$ROOT/tests/e2e/golden
source "$(dirname "$0")/lib/xsession.sh"
need_tools xdotool xwininfo python3
source "$(dirname "$0")/lib/fishing.sh"

start_x_session --no-compositor
export HOME="$WORK" LANG=C.UTF-8
unset LC_ALL LC_MESSAGES
DATA=$WORK/data/purrlin-pet
mkdir -p "$DATA"
printf '{"scale":1.0,"alwaysOnTop":true,"clickThroughLocked":false,"showKeyBubbles":true,"soundEnabled":false,"language":"en-US","mcpEnabled":false,"mcpPort":%s,"autostart":false,"renderMode":"2d"}' "$(free_port)" \
  >"$DATA/settings.json"
printf '{"ruleMode":"casual","playMode":"manual","caughtCount":0}' >"$DATA/fishing.json"
enable_page_eval
start_app
wait_page_loaded
until_page 'document.documentElement.dataset.petEngine === "2d"'
pet_geometry
wake() {
  page "await window.__purrlinIpc.invoke('broadcast_pet_interaction',
        { payload: { kind: 'emotion', emotion: 'wake', durationMs: 6000 }, excludeMain: false }); return 0" >/dev/null
}
phase_is() { until_page "document.getElementById('fishing-hud-canvas').dataset.phase === '$1'"; }

fishing_command '{ action: "start" }'
until_page 'document.getElementById("fishing-hud-canvas").dataset.stage === "2d"'
phase_is idle
wake
sleep 1.5
cp "$FB" "$WORK/pond.xwd"
match_golden "$GOLDEN/fishing_2d_pond.png" "$WORK/pond.xwd" "$X" "$Y" "$W" "$H" 0.05
echo "ok - the pond and the straw hat show on the 2D cat"

# Companion mode: a summoned salmon bite is landed by the cat, and its card pops in.
fishing_command '{ action: "set-play-mode", mode: "companion" }'
fishing_command '{ action: "summon-test", catchId: "salmon" }'
phase_is bite
phase_is caught
# The pointer goes to the card as soon as it shows, which holds its countdown.
card_at() {
  page 'const c = document.getElementById("fishing-hud-canvas"), d = c.dataset, r = c.getBoundingClientRect();
    if (d.card !== "salmon") return "";
    const [x, y] = d.cardAt.split(" ").map(Number);
    return Math.round(r.left + x) + " " + Math.round(r.top + y)' | tr -d '"'
}
KX=
for _ in $(seq 100); do
  read -r KX KY < <(card_at) || true
  [ -n "${KY:-}" ] && break
  sleep 0.1
done
[ -n "${KY:-}" ] || fail "the salmon's card never showed"
xdotool mousemove $((X + KX)) $((Y + KY))
sleep 0.6
cp "$FB" "$WORK/card.xwd"
page_true 'document.getElementById("fishing-hud-canvas").dataset.card === "salmon"' ||
  fail "the card went away under the pointer"
match_golden "$GOLDEN/fishing_2d_card.png" "$WORK/card.xwd" "$X" "$Y" "$W" "$H" 0.05
echo "ok - the cat lands the salmon and the result card shows it"
xdotool click 1
until_page 'document.getElementById("fishing-hud-canvas").dataset.card === undefined'
echo "ok - a click on the card dismisses it"

# Manual mode: an unanswered bite escapes with the banner.
fishing_command '{ action: "set-play-mode", mode: "manual" }'
fishing_command '{ action: "summon-test", catchId: "drumstick" }'
# The banner shows with the escape; both last about 2 s.
until_page '((d) => d.phase === "escaped" && /got away/.test(d.banner || ""))(
  document.getElementById("fishing-hud-canvas").dataset)'
echo "ok - an unanswered manual bite escapes with the banner"

# The whale fishes from a float, not raised; it wears no straw hat.
fishing_command '{ action: "stop" }'
choose_breed fintoro
fishing_command '{ action: "set-play-mode", mode: "manual" }'
fishing_command '{ action: "start" }'
until_page 'document.getElementById("fishing-hud-canvas").dataset.stage === "2d"'
phase_is idle
[ "$(page 'return document.documentElement.dataset.petEngine')" = '"2d"' ] || fail "the whale left the 2D stage"
sleep 1.5
cp "$FB" "$WORK/whale.xwd"
# The lower part: the float, the pond, the bucket and the sign (the whale above blinks and looks).
match_golden "$GOLDEN/fishing_2d_whale.png" "$WORK/whale.xwd" "$X" $((Y + H * 3 / 5)) "$W" $((H * 2 / 5)) 0.05
echo "ok - the whale fishes from a float"
