#!/usr/bin/env bash
# Wardrobe sprite skins in the running 2D app: two packs painted by our generator (an anime chibi
# and a layered cat puppet) are dropped in before start; each, once selected, draws its artwork in
# the pet window instead of the drawn cat, the treat feed event finds no cat to feed, and petting
# the puppet starts no purr where petting the drawn cat does.
set -euo pipefail
BIN=${PURRLIN_TEST_BIN:?} # the test build runs scripts in the page
ROOT=${PURRLIN_ROOT:?}
source "$(dirname "$0")/lib/xsession.sh"
need_tools xdotool node cwebp python3

start_x_session
export HOME="$WORK" LANG=C.UTF-8
DATA=$WORK/data/purrlin-pet
mkdir -p "$DATA/dropin-packs"
node "$ROOT/tools/sprites/gen_sprites.mjs" "$DATA/dropin-packs" || fail "the sprite generator failed"
printf '{"scale":1.0,"alwaysOnTop":true,"clickThroughLocked":false,"showKeyBubbles":false,"soundEnabled":true,"language":"en-US","mcpEnabled":false,"autostart":false,"keyboardLayout":"65","renderMode":"2d","catBreed":"black"}' \
  >"$DATA/settings.json"
# A bag with treats in it, so that the feed event reaches the engine.
printf '{"ruleMode":"focus","fishingCasts":0,"playMode":"companion","caughtCount":0,"treatBag":{"chicken":2}}' \
  >"$DATA/fishing.json"
enable_page_eval
start_app
wait_page_loaded
until_page '(await window.__purrlinIpc.invoke("get_cats")).filter((c) => ["sakura-2d", "marmalade-2d"].includes(c.id)).length === 2'
until_page 'document.documentElement.dataset.petEngine === "2d"'
pet_geometry

select_cat() {
  page "const s = await window.__purrlinIpc.invoke('get_settings');
        await window.__purrlinIpc.invoke('update_settings', { patch: { ...s, catBreed: '$1' } }); return 0" >/dev/null
  until_page "(await window.__purrlinIpc.invoke('get_settings')).catBreed === '$1'"
}
# shows NAME R G B SHARE: the pet window holds more than SHARE of that colour (within 24 per
# channel, as `base` measures it); the screen is kept as $WORK/NAME.xwd (and a PNG under E2E_SHOT_DIR when set).
shows() {
  local got
  got=$($XWD until "$FB" "$WORK/$1.xwd" 20 "$X" "$Y" "$W" "$H" "$2" "$3" "$4" 24 "$5") ||
    fail "the $1 skin never showed its colours (share $got)"
  if [ -n "${E2E_SHOT_DIR:-}" ]; then $XWD png "$WORK/$1.xwd" "$E2E_SHOT_DIR/$1.png" "$X" "$Y" "$W" "$H"; fi
  echo "ok - the $1 skin draws its artwork (share $got)"
}

# How much of each skin's colour the drawn black cat and its desk already show.
base() { $XWD stats "$FB" "$X" "$Y" "$W" "$H" "$@" 24; }
PINK=$(base 250 194 209) ORANGE=$(base 242 182 109)
if [ -n "${E2E_SHOT_DIR:-}" ]; then $XWD png "$FB" "$E2E_SHOT_DIR/black.png" "$X" "$Y" "$W" "$H"; fi

select_cat sakura-2d
shows chibi 250 194 209 "$(python3 -c "print($PINK + 0.01)")"
# Its hair, cut from the portrait and laid over the live eyes, is there too.
share=$($XWD stats "$WORK/chibi.xwd" "$X" "$Y" "$W" "$H" 58 36 32 16)
python3 -c "import sys; sys.exit(0 if $share > 0.01 else 1)" || fail "the chibi has no hair ($share)"

select_cat marmalade-2d
shows puppet 242 182 109 "$(python3 -c "print($ORANGE + 0.01)")"
share=$($XWD stats "$WORK/puppet.xwd" "$X" "$Y" "$W" "$H" 217 74 74 20)
python3 -c "import sys; sys.exit(0 if $share > 0.001 else 1)" || fail "the puppet has no bandana layer ($share)"

# A sprite skin takes no treats: the page takes the feed event, the engine starts nothing.
page 'await window.__purrlinIpc.invoke("plugin:event|emit", { event: "nilo-treat-feed", payload: { flavor: "chicken" } }); return 0' >/dev/null
until_page 'document.getElementById("pet-canvas").classList.contains("treat-mode")'
page_true 'document.getElementById("treat-hud-pill").classList.contains("hidden")' ||
  fail "a sprite skin started treat feeding"
echo "ok - a sprite skin takes no treat"
page 'await window.__purrlinIpc.invoke("plugin:event|emit", { event: "nilo-treat-feed", payload: { action: "stop" } }); return 0' >/dev/null
until_page '!document.getElementById("pet-canvas").classList.contains("treat-mode")'

# Petting: the page counts the looping sounds it starts (the purr is the one sound that loops).
page 'window.__loops = 0;
      const start = AudioBufferSourceNode.prototype.start;
      AudioBufferSourceNode.prototype.start = function (...a) { if (this.loop) window.__loops++; return start.apply(this, a); };
      return 0' >/dev/null
emotion() {
  page "await window.__purrlinIpc.invoke('broadcast_pet_interaction',
          { payload: { kind: 'emotion', emotion: '$1', durationMs: 6000 }, excludeMain: false }); return 0" >/dev/null
}
# The puppet's green eyes are hidden while its happy layer shows.
happy_face() {
  cp "$FB" "$WORK/happy.xwd"
  python3 -c "import sys; sys.exit(0 if $($XWD stats "$WORK/happy.xwd" "$X" "$Y" "$W" "$H" 159 216 106 20) < 0.0005 else 1)"
}
emotion wake
emotion pet
wait_for "the petted puppet never showed its happy layer" happy_face
page_true 'window.__loops === 0' || fail "petting the puppet started a purr"

# The wardrobe page draws each sprite skin's thumbnail from its artwork, not from the drawn cat
# (whose orange coat both packs name): the chibi's pink, the puppet's red bandana.
page 'await window.__purrlinIpc.invoke("open_wardrobe_window"); return 0' >/dev/null
THUMBS=$DATA/wardrobe-thumbs
for pair in "sakura-2d 250 194 209 24 0.02" "marmalade-2d 217 74 74 20 0.002"; do
  set -- $pair
  wait_for "the wardrobe stored no thumbnail of $1: $(ls "$THUMBS" 2>/dev/null | tr '\n' ' ')" test -s "$THUMBS/cat-2d-$1.thumb"
  share=$(thumb_share "$THUMBS/cat-2d-$1.thumb" "$2" "$3" "$4" "$5")
  python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) > float(sys.argv[2]) else 1)" "$share" "$6" ||
    fail "the thumbnail of $1 does not show its artwork (share $share)"
  echo "ok - the wardrobe drew $1's thumbnail from its artwork (share $share)"
done
page 'await window.__purrlinIpc.invoke("close_wardrobe_window"); return 0' >/dev/null
select_cat black
emotion wake
emotion pet
until_page 'window.__loops > 0'
echo "ok - petting the puppet starts no purr, petting the drawn cat does"
