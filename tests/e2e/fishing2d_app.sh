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
match_screen "$GOLDEN/fishing_2d_pond.png" "$WORK/pond.xwd" "$X" "$Y" "$W" "$H" 0.05
echo "ok - the pond and the straw hat show on the 2D cat"

# Companion mode: a summoned salmon bite is landed by the cat, and its card pops in. The page keeps
# each card it shows: where, and how long on the scene's own clock (as the scene steps it: a
# frame counts at most 0.05 s) it stayed.
xdotool mousemove 0 0
page 'const c = document.getElementById("fishing-hud-canvas"); window.__cards = [];
  let last = 0;
  const tick = (t) => {
    const k = window.__cards.at(-1);
    if (k && k.on && last) k.held += Math.min(0.05, Math.max(0.001, (t - last) / 1000));
    last = t;
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
  new MutationObserver(() => {
    const k = window.__cards.at(-1), on = c.dataset.card !== undefined;
    if (on && !k?.on) {
      const r = c.getBoundingClientRect(), [x, y] = c.dataset.cardAt.split(" ").map(Number);
      window.__cards.push({ kind: c.dataset.card, at: [Math.round(r.left + x), Math.round(r.top + y)], on: true, held: 0 });
    }
    else if (!on && k?.on) k.on = false;
  }).observe(c, { attributes: true, attributeFilter: ["data-card", "data-card-at"] });
  return 0' >/dev/null
fishing_command '{ action: "set-play-mode", mode: "companion" }'
land_salmon() {
  fishing_command '{ action: "summon-test", catchId: "salmon" }'
  until_page "window.__cards.length === $1 && window.__cards.at(-1).kind === 'salmon'"
}
# Left alone, the card goes on its own after its few seconds.
land_salmon 1
until_page '!window.__cards[0].on'
HELD=$(page 'return window.__cards[0].held.toFixed(2)' | tr -d '"')
python3 -c "import sys; sys.exit(0 if 3 <= $HELD <= 4.5 else 1)" || fail "the card stayed $HELD s with no pointer on it"
echo "ok - the cat lands the salmon; left alone its card goes after $HELD s"
# The pointer waits where the card shows; the next card pops in under it and stays well past its
# time, drawn as the golden has it.
read -r KX KY < <(page 'return window.__cards[0].at.join(" ")' | tr -d '"')
page 'window.__pointer = null; window.addEventListener("mousemove", (e) => { window.__pointer = [e.clientX, e.clientY]; }); return 0' >/dev/null
xdotool mousemove $((X + KX)) $((Y + KY))
until_page "JSON.stringify(window.__pointer) === '[$KX,$KY]'"
land_salmon 2
until_page '!window.__cards[1].on || window.__cards[1].held > 6'
page_true 'window.__cards[1].on' || fail "the card went away under the pointer after $(page 'return window.__cards[1].held') s"
match_screen "$GOLDEN/fishing_2d_card.png" "$WORK/card.xwd" "$X" "$Y" "$W" "$H" 0.05
# The card is drawn, not only held: its salmon's orange fills part of its square (a card left
# unseen changes too little of the window for the golden alone).
salmon() { $XWD stats "$WORK/card.xwd" $((X + KX - 31)) $((Y + KY - 31)) 62 62 250 130 90 30; }
ORANGE=$(salmon)
python3 -c "import sys; sys.exit(0 if $ORANGE > 0.03 else 1)" || fail "no salmon drawn on the card (orange share $ORANGE)"
echo "ok - under the pointer the card stays past its time and shows the salmon (orange share $ORANGE)"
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
# The lower part: the float, the pond, the bucket and the sign (the whale above blinks and looks).
match_screen "$GOLDEN/fishing_2d_whale.png" "$WORK/whale.xwd" "$X" $((Y + H * 3 / 5)) "$W" $((H * 2 / 5)) 0.05
echo "ok - the whale fishes from a float"
