#!/usr/bin/env bash
# The hand-over film in the running app: changing the 3D cat between two built-in cats widens the
# pet window, plays the film on it (screens at three film times the app reports) and gives the
# width back; a drag announced or a pause mid-film
# ends it at once with the new cat shown; with the hand-over switched off the cat changes at once,
# without the film and without widening.
set -euo pipefail
BIN=${PURRLIN_TEST_BIN:?}  # the test build runs scripts in the page
ROOT=${PURRLIN_ROOT:?}
source "$(dirname "$0")/lib/xsession.sh"
source "$(dirname "$0")/lib/pet3d.sh"
source "$(dirname "$0")/lib/page_clock.sh"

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
# The film runs on the page's clock, which a busy machine can outrun: the script holds the clock
# the moment a film draws its first frame and moves it on to each film time it photographs.
# The 3D canvas carries the film time of the frame it drew; a film that ends or starts over (a
# second switch coalesced into it) lets the clock run until the next one's first frame.
install_page_clock
page "const c = document.getElementById('pet-canvas-3d');
      window.__filmTimes = []; window.__filmHold = true;
      new MutationObserver(() => {
        if (!window.__filmHold) return;
        if (c.dataset.filmTime === undefined) return window.__testClock.release();
        if (window.__testClock.held === null) window.__testClock.hold();
        window.__filmTimes.push(+c.dataset.filmTime);
      }).observe(c, { attributes: true, attributeFilter: ['data-film-time'] });
      return 0" >/dev/null
film_time() { page "return +document.getElementById('pet-canvas-3d').dataset.filmTime" | tr -d '"'; }
# shoot_film_at T: moves the held clock on until the film has drawn time T, then copies the screen
# once two copies a few page frames apart agree (the film's picture stands still with the clock).
film_reached() {
  [ "$(page "const v = document.getElementById('pet-canvas-3d').dataset.filmTime;
              if (v !== undefined && +v < $1 && window.__testClock.held !== null)
                window.__testClock.held += ($1 - v) * 1000 + 5;
              return v !== undefined && +v >= $1")" = true ]
}
shoot_film_at() {
  wait_for "the film never reached $1 s" film_reached "$1"
  eventually film_shown || fail "the screen never came to rest on film time $1 s"
  cp "$WORK/now.xwd" "$WORK/film$1.xwd"
  AT[$1]=$(film_time)
}
film_shown() {
  cp "$FB" "$WORK/was.xwd"
  page_frames 3
  cp "$FB" "$WORK/now.xwd"
  python3 -c "import sys; sys.exit(0 if $($XWD diff "$WORK/was.xwd" "$WORK/now.xwd" "$X" "$Y" "$wide_w" "$H" 24) <= 0.002 else 1)"
}
# black → siamese: the window widens to the right, the film moves, and the width comes back.
switch_cat "catBreed: 'siamese'"
wait_for "the window never widened for the film" wide
wide_w=$(width_now)
until_page 'window.__filmTimes.length > 0'
# Three screens at fixed film times: the guest reaching for the seated black cat (0.6 s), the black
# cat sliding off to the left while the guest watches from the right (2.6 s), and the guest in the
# seat with the right of the stage empty (4.6 s).
declare -A AT
for T in 0.6 2.6 4.6; do shoot_film_at $T; done
page 'window.__filmHold = false; return 0' >/dev/null
release_page_clock
wait_for "the width never came back after the film" narrow
[ -z "${HANDOVER_SHOTS:-}" ] || for T in 0.6 2.6 4.6; do
  $XWD png "$WORK/film$T.xwd" "$HANDOVER_SHOTS/film$T.png" "$X" "$Y" "$wide_w" "$H"
done
# The seat (the middle of the cat's area) and the right of the stage, beyond the cat's area.
seat() { $XWD diff "$WORK/film$1.xwd" "$WORK/film$2.xwd" $((X + BASE_W / 4)) $((Y + H / 4)) $((BASE_W / 2)) $((H / 2)) 24; }
right() { $XWD diff "$WORK/film$1.xwd" "$WORK/film$2.xwd" $((X + BASE_W + 20)) "$Y" $((wide_w - BASE_W - 20)) "$H" 24; }
over() { python3 -c "import sys; sys.exit(0 if $1 > $2 else 1)"; }
# The film's black cat (its art, not the 3D cat) in the middle of the seat.
dark() { $XWD stats "$WORK/film$1.xwd" $((X + W * 2 / 5)) $((Y + H * 2 / 5)) $((W / 5)) $((H / 6)) 36 35 40 20; }
over "$(dark 0.6)" 0.5 || fail "the black cat does not sit in the seat at 0.6 s (${AT[0.6]})"
over "$(seat 0.6 2.6)" 0.15 || fail "the seat looks the same at 0.6 s and 2.6 s: the black cat did not leave"
over 0.2 "$(dark 2.6)" || fail "the black cat is still in the seat at 2.6 s (${AT[2.6]})"
over "$(seat 2.6 4.6)" 0.15 || fail "the seat looks the same at 2.6 s and 4.6 s: the siamese cat did not sit down"
over 0.2 "$(dark 4.6)" || fail "a dark cat sits in the seat at 4.6 s (${AT[4.6]})"
over "$(right 0.6 4.6)" 0.03 || fail "nothing came in from the right at 0.6 s"
over "$(right 2.6 4.6)" 0.03 || fail "the siamese cat is not waiting on the right at 2.6 s"
over "$(right 0.6 2.6)" 0.01 || fail "the arriving cat did not move between 0.6 s and 2.6 s"
echo "ok - the window widened from $BASE_W to $wide_w; at 0.6 s (${AT[0.6]}) the black cat sits and the siamese comes in, at 2.6 s (${AT[2.6]}) the seat is empty, at 4.6 s (${AT[4.6]}) the siamese sits"
pet_geometry
light() { python3 -c "import sys; sys.exit(0 if $(body_share "$1") < 0.3 else 1)"; }
wait_screen light || fail "the siamese cat is not shown after the film"
echo "ok - the width came back and the new cat sits in the seat"

# siamese → black, with a drag announced mid-film: the stage ends at once and black is shown.
# The clock is held again from the film's first frame, so that the film cannot end by itself
# before the drag (or the pause below) reaches it, however slowly the script gets there.
page 'window.__filmHold = true; return 0' >/dev/null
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

# With the hand-over off the cat changes at once: no film, not even in the unwidened window (a
# film would stand still on the held clock and keep the siamese cat in the seat).
page 'window.__filmTimes = []; return 0' >/dev/null
switch_cat "oskelHandover: false, catBreed: 'black'"
wait_screen drawn || fail "the black cat is not shown with the hand-over off"
narrow || fail "the window widened with the hand-over off"
[ "$(page 'return window.__filmTimes.length')" = 0 ] || fail "a film played with the hand-over off"
echo "ok - with the hand-over off the cat switches at once"
