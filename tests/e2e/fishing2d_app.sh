#!/usr/bin/env bash
# Fishing on the 2D cat in the real app: the pond under the pet and the straw hat on the cat's
# head (screen golden), a summoned salmon bite landed by the cat in companion mode with its result
# card (screen golden), a click on the card dismissing it, and an unanswered manual bite ending in
# the escape banner; the reel keys once a click gives the game the keyboard (a catch with Space,
# the game's keys not counted as typing, a focus loss dropping a held key, Escape ending the game);
# and the whale on its float (screen golden).
set -euo pipefail
BIN=${PURRLIN_TEST_BIN:?} # the test build runs scripts in the pages
ROOT=${PURRLIN_ROOT:?}
GOLDEN=$ROOT/tests/e2e/golden
source "$(dirname "$0")/lib/xsession.sh"
need_tools xdotool xwininfo python3
source "$(dirname "$0")/lib/fishing.sh"
source "$(dirname "$0")/lib/page_clock.sh"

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
# land_salmon: a summoned salmon is landed and its card pops in; the cat, casting by itself in
# companion mode, may have landed another catch first on a slow machine.
land_salmon() {
  local n
  n=$(page 'return window.__cards.length')
  fishing_command '{ action: "summon-test", catchId: "salmon" }'
  until_page "window.__cards.length > $n && window.__cards.at(-1).kind === 'salmon'"
}
land_salmon
# Casting by itself once the result is over, the cat's next catch could take the card's place
# before its time on a slow machine: the game waits for the player until the card has gone.
fishing_command '{ action: "set-play-mode", mode: "manual" }'
until_page '!window.__cards.at(-1).on'
HELD=$(page 'return window.__cards.at(-1).held.toFixed(2)' | tr -d '"')
python3 -c "import sys; sys.exit(0 if 3 <= $HELD <= 4.5 else 1)" || fail "the card stayed $HELD s with no pointer on it"
echo "ok - the cat lands the salmon; left alone its card goes after $HELD s"
# The next card: under the pointer it stays well past its time, drawn as the golden has it. It shows
# beside the cat's head, which moves as it breathes and looks about, for fewer seconds than a busy
# machine may take to bring the pointer: the page's clock is held as it pops in until the page has
# seen the pointer on it.
fishing_command '{ action: "set-play-mode", mode: "companion" }'
install_page_clock
page 'const c = document.getElementById("fishing-hud-canvas");
  const o = new MutationObserver(() => {
    if (c.dataset.card !== "salmon") return;
    o.disconnect();
    window.__testClock.hold();
  });
  o.observe(c, { attributes: true, attributeFilter: ["data-card"] });
  window.__pointer = null;
  window.addEventListener("mousemove", (e) => { window.__pointer = [e.clientX, e.clientY]; });
  return 0' >/dev/null
land_salmon
# In companion mode the cat would cast again once the result is over, and its next catch's card
# take this one's place: from here on the game waits for the player.
fishing_command '{ action: "set-play-mode", mode: "manual" }'
read -r KX KY < <(page 'return window.__cards.at(-1).at.join(" ")' | tr -d '"')
xdotool mousemove $((X + KX)) $((Y + KY))
until_page "JSON.stringify(window.__pointer) === '[$KX,$KY]'"
release_page_clock
until_page '!window.__cards.at(-1).on || window.__cards.at(-1).held > 6'
page_true 'window.__cards.at(-1).on' || fail "the card went away under the pointer after $(page 'return window.__cards.at(-1).held') s"
# The card is drawn, not only held: its salmon's orange fills part of its square (a card left
# unseen changes too little of the window for the golden alone). The screen is read until a copy
# shows both.
salmon() { $XWD stats "$WORK/card.xwd" $((X + KX - 31)) $((Y + KY - 31)) 62 62 250 130 90 30; }
card_on_screen() {
  cp "$FB" "$WORK/card.xwd"
  ORANGE=$(salmon)
  python3 -c "import sys; sys.exit(0 if $ORANGE > 0.03 and $($XWD golden "$WORK/card.xwd" "$X" "$Y" "$W" "$H" "$GOLDEN/fishing_2d_card.png" 40) <= 0.05 else 1)"
}
cp "$FB" "$WORK/card.xwd"
[ "${UPDATE_GOLDEN:-}" = 1 ] || eventually card_on_screen || true
match_golden "$GOLDEN/fishing_2d_card.png" "$WORK/card.xwd" "$X" "$Y" "$W" "$H" 0.05
ORANGE=$(salmon)
python3 -c "import sys; sys.exit(0 if $ORANGE > 0.03 else 1)" || fail "no salmon drawn on the card (orange share $ORANGE)"
echo "ok - under the pointer the card stays past its time and shows the salmon (orange share $ORANGE)"
xdotool click 1
until_page 'document.getElementById("fishing-hud-canvas").dataset.card === undefined'
echo "ok - a click on the card dismisses it"

# Manual mode: an unanswered bite escapes with the banner. Both last about 2 s of the game's clock,
# less than a look from outside may take on a busy machine: the page keeps what it showed.
record_hud
mark=$(hud_mark)
fishing_command '{ action: "summon-test", catchId: "drumstick" }'
until_seen "$mark" 'h.phase === "escaped" && /got away/.test(h.banner)'
echo "ok - an unanswered manual bite escapes with the banner"

# The reel keys. The pet window takes the keyboard only when clicked while the game runs: then a
# bite is reeled in with Space alone, the game's keys are not counted as typing, focus moving to
# another window drops a held key, and Escape ends the game and the window's claim to the keyboard.
xmessage -name other -geometry 200x80+20+20 "other" >/dev/null 2>&1 & PIDS+=($!)
OTHER=$(wait_window --name '^other$')
activate() { xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true; }
takes_focus() { xprop -id "$WIN" WM_HINTS | grep -q 'accepts input or input focus: True'; }
typed() { page "return (await window.__purrlinIpc.invoke('get_fishing_state')).typingTotalKeys"; }
fishing_command '{ action: "stop" }'
activate "$OTHER"
wait_for "the pet still takes the keyboard after fishing stopped" eval '! takes_focus'
takes_focus && fail "the pet takes the keyboard before fishing"
fishing_command '{ action: "set-rule-mode", mode: "focus" }'
fishing_command '{ action: "start" }'
phase_is idle
wait_for "the running game does not let the pet take the keyboard" takes_focus
page_true '!document.hasFocus()' || fail "starting the game took the keyboard"
hook_cursor
point_at $((X + W / 2)) $((Y + H / 2))
xdotool click 1
until_page 'document.hasFocus()'
T0=$(typed)
# Reel by key: the page holds Space while the bar's middle, a little ahead at its present speed,
# is below the fish and lets go above it, from its own animation frames: a round trip from outside
# each time could not keep up on a busy machine. (The press that starts the reel is a real key.)
reel() {
  page 'const c = document.getElementById("fishing-hud-canvas");
    const key = (type) => window.dispatchEvent(new KeyboardEvent(type, { key: " ", code: "Space" }));
    let held = false, last = null;
    await new Promise((done) => {
      const step = (t) => {
        const r = c.dataset.reel;
        if (!r) {
          if (held) key("keyup");
          return done();
        }
        const [bar, fish] = r.split(" ").map(Number);
        const speed = last && t > last.t ? (bar - last.bar) / ((t - last.t) / 1000) : 0;
        last = { bar, t };
        const want = bar + speed * 0.1 < fish;
        if (want !== held) key(want ? "keydown" : "keyup");
        held = want;
        requestAnimationFrame(step);
      };
      requestAnimationFrame(step);
    });
    return 0' >/dev/null
}
CAUGHT=$(page "return (await window.__purrlinIpc.invoke('get_fishing_state')).caughtCount")
# A bite lasts a few seconds of the game's clock, fewer than a busy machine may take to deliver the
# key: each bite holds the page's clock until Space has started the reel. A reel can still be lost
# to a slow machine: another bite is summoned, a few times at most.
for _ in 1 2 3 4 5 6 7 8; do
  mark=$(hud_mark)
  arm_bite_hold
  fishing_command '{ action: "summon-test", catchId: "drumstick" }'
  until_seen "$mark" 'h.phase === "bite"'
  xdotool key space
  until_seen "$mark" 'h.phase === "reeling"'
  release_page_clock
  reel
  seen_since "$mark" 'h.phase === "caught"' && { landed=true; break; }
  phase_is idle
done
[ "${landed:-}" = true ] || fail "eight bites reeled with Space all got away"
until_page "(await window.__purrlinIpc.invoke('get_fishing_state')).caughtCount === $CAUGHT + 1"
echo "ok - after a click on the game a bite is reeled in with Space"
# Whether the game's keys were counted as typing shows below, once a Space typed into another
# window has been counted: the count must then be exactly one more.

# Once the result is over, a held Space charges a cast; focus going elsewhere drops it.
phase_is idle
xdotool keydown space
phase_is charging
activate "$OTHER"
phase_is idle
xdotool keyup space
page_frames 5
[ "$(hud phase)" = idle ] || fail "the hold dropped by the focus loss still cast: $(hud phase)"
echo "ok - another window taking the focus cancels a held reel key"
xdotool key space
until_page "(await window.__purrlinIpc.invoke('get_fishing_state')).typingTotalKeys >= $T0 + 1"
[ "$(typed)" = $((T0 + 1)) ] || fail "the game's keys in the focused page were counted as typing: $T0 -> $(typed)"
echo "ok - Space typed into another window counts, and the game's keys did not"

point_at $((X + W / 2)) $((Y + H / 2))
xdotool click 1
until_page 'document.hasFocus()'
xdotool key Escape
until_page '!document.getElementById("fishing-hud-canvas").dataset.phase'
wait_for "the pet still takes the keyboard after fishing" eval '! takes_focus'
echo "ok - Escape in the focused game ends it and the pet gives up the keyboard"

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
