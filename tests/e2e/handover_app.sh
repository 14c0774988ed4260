#!/usr/bin/env bash
# The hand-over film in the running app: changing the 3D cat between two built-in cats widens the
# pet window, plays the film on it and gives the width back; a drag announced or a pause mid-film
# ends it at once with the new cat shown; with the hand-over switched off the cat changes without
# widening.
set -euo pipefail
BIN=${PURRLIN_TEST_BIN:?}  # the test build runs scripts in the page
ROOT=${PURRLIN_ROOT:?}
source "$(dirname "$0")/lib/xsession.sh"
source "$(dirname "$0")/lib/pet3d.sh"

# Placed near the left of the screen, so that the stage has room to the right.
start_pet_3d '{"scale":1.0,"alwaysOnTop":true,"clickThroughLocked":false,"showKeyBubbles":true,"soundEnabled":true,"language":"en-US","keyboardLayout":"65","catBreed":"black","x":120,"y":160}'
wait_screen drawn || fail "no 3D cat on the screen"
pet_geometry
BASE_W=$W
PET=$WIN

invoke() { page "return await window.__purrlinIpc.invoke('$1', $2)" >/dev/null; }
switch_cat() {
  page "const s = await window.__purrlinIpc.invoke('get_settings');
        return (await window.__purrlinIpc.invoke('update_settings', { patch: { ...s, $1 } })).catBreed" >/dev/null
}
width_now() { xwininfo -id "$PET" | awk '/Width:/{print $2}'; }
wide() { [ "$(width_now)" -gt $((BASE_W + 80)) ]; }
narrow() { [ "$(width_now)" -le $((BASE_W + 2)) ]; }
# black → siamese: the window widens to the right, the film moves, and the width comes back.
switch_cat "catBreed: 'siamese'"
wait_for "the window never widened for the film" wide
wide_w=$(width_now)
# Screens while the stage is open, until it closes: the film moves through several of them.
n=0
while wide && [ $n -lt 40 ]; do
  n=$((n + 1))
  cp "$FB" "$WORK/film$n.xwd"
  sleep 0.3
done
[ $n -ge 3 ] || fail "the stage closed too soon to see the film ($n screens)"
moves=0
for i in $(seq 2 $n); do
  d=$($XWD diff "$WORK/film$((i - 1)).xwd" "$WORK/film$i.xwd" "$X" "$Y" "$wide_w" "$H" 24)
  python3 -c "import sys; sys.exit(0 if $d > 0.01 else 1)" && moves=$((moves + 1))
done
[ -z "${HANDOVER_SHOTS:-}" ] || for i in 1 $((n / 2)) $n; do
  $XWD png "$WORK/film$i.xwd" "$HANDOVER_SHOTS/film$i.png" "$X" "$Y" "$wide_w" "$H"
done
[ $moves -ge 2 ] || fail "the film did not move ($moves changes in $n screens)"
echo "ok - the window widened from $BASE_W to $wide_w and the film moved ($moves changes in $n screens)"
wait_for "the width never came back after the film" narrow
pet_geometry
light() { python3 -c "import sys; sys.exit(0 if $(body_share "$1") < 0.3 else 1)"; }
wait_screen light || fail "the siamese cat is not shown after the film"
echo "ok - the width came back and the new cat sits in the seat"

# siamese → black, with a drag announced mid-film: the stage ends at once and black is shown.
switch_cat "catBreed: 'black'"
wait_for "the window never widened for the second film" wide
invoke set_dragging '{ dragging: true }'
wait_for "a drag did not end the film's stage" narrow
invoke set_dragging '{ dragging: false }'
pet_geometry
wait_screen drawn || fail "the black cat is not shown after the interrupted film"
echo "ok - a drag mid-film gives the width back and shows the new cat"

# black → siamese, paused mid-film: the native side ends the stage at once (the page hears it
# cancelled); resumed, the window has its width back and the siamese cat is shown.
page 'window.__stageCancelled = 0; await window.__purrlinIpc.listen("nilo-handover-stage-cancelled", () => window.__stageCancelled++); return 0' >/dev/null
switch_cat "catBreed: 'siamese'"
wait_for "the window never widened for the third film" wide
invoke toggle_pause_guard_from_menu '{}'
until_page "window.__stageCancelled > 0"
invoke toggle_pause_guard_from_menu '{}'
wait_for "the width never came back after the paused film" narrow
pet_geometry
wait_screen light || fail "the siamese cat is not shown after the paused film"
echo "ok - pausing mid-film gives the width back and shows the new cat once resumed"

# With the hand-over off the cat changes without widening the window.
switch_cat "oskelHandover: false, catBreed: 'black'"
wait_screen drawn || fail "the black cat is not shown with the hand-over off"
narrow || fail "the window widened with the hand-over off"
echo "ok - with the hand-over off the cat switches at once"
