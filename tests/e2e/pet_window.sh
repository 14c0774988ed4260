#!/usr/bin/env bash
# The pet window on a real X server: it opens at its size and place with the window-manager hints,
# stays above a focused window, draws the page over the desktop with clear surroundings, and a
# second instance hands over to it.
set -euo pipefail
BIN=${PURRLIN_TEST_BIN:?}  # the test build logs page loads
source "$(dirname "$0")/lib/xsession.sh"

start_x_session
xlogo -geometry 700x600+500+150 >/dev/null 2>&1 & PIDS+=($!)
LOGO=$(wait_window --class xlogo)
xdotool windowactivate --sync "$LOGO" >/dev/null 2>&1 || true

START=$(date +%s%3N)
start_app
wait_page_loaded
LOADED=$(sed -n 's/.*page main loaded at unix-ms \([0-9]*\).*/\1/p' "$WORK/app.log" | head -1)
echo "start to pet page loaded: $((LOADED - START)) ms"

# Size and place: 420 x 440, 28 from the right and 16 above the bottom of the screen, once the
# window manager has placed it and set its state.
placed() {
  pet_geometry
  [ "$W x $H $X,$Y" = "420 x 440 832,344" ] &&
    xprop -id "$WIN" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_PAGER
}
eventually placed || true
[ "$W x $H" = "420 x 440" ] || fail "size $W x $H"
[ "$X,$Y" = "832,344" ] || fail "position $X,$Y"
DEPTH=$(xwininfo -id "$WIN" | awk '/Depth:/{print $2}')
[ "$DEPTH" = 32 ] || fail "not an ARGB window (depth $DEPTH)"

PROPS=$(xprop -id "$WIN")
for want in _NET_WM_STATE_ABOVE _NET_WM_STATE_SKIP_TASKBAR _NET_WM_STATE_SKIP_PAGER; do
  grep -q "_NET_WM_STATE(ATOM) = .*$want" <<<"$PROPS" || fail "missing $want"
done
grep -q "_NET_WM_DESKTOP(CARDINAL) = 4294967295" <<<"$PROPS" || fail "not on all workspaces"
grep -q "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x2, 0x0" <<<"$PROPS" || fail "decorated"
grep -q "Client accepts input or input focus: False" <<<"$PROPS" || fail "takes focus"

# Above the focused window in the stacking order.
STACK=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
pos() { local i=0; for w in $STACK; do [ $((w)) = $(($1)) ] && echo $i; i=$((i + 1)); done; }
[ "$(pos "$WIN")" -gt "$(pos "$LOGO")" ] || fail "pet below the focused window"
[ "$(xdotool getactivewindow)" = "$LOGO" ] || fail "the pet took the focus"

# The screen: the cat's dark fur in the middle of the window, the window below at its corners,
# once the page's first frame has gone through the compositor (the tolerance takes the dark fur
# of either engine: the lit 3D coat is a little lighter and bluer).
fur() { $XWD stats "$FB" $((X + W * 40 / 100)) $((Y + H * 50 / 100)) $((W / 10)) $((H / 10)) 22 23 28 16; }
drawn() { python3 -c "import sys; sys.exit(0 if $(fur) > 0.3 else 1)"; }
eventually drawn || true
$XWD png "$FB" "$WORK/screen.png"
echo "pet window: ${W}x${H}+${X}+${Y}"
FUR=$(fur)
python3 -c "import sys; sys.exit(0 if $FUR > 0.3 else 1)" || fail "no cat drawn (fur share $FUR)"
read -r R G B < <($XWD pixel "$FB" $((X + 5)) $((Y + 5)))
[ "$R $G $B" = "255 255 255" ] || fail "corner not see-through: $R $G $B"
read -r R G B < <($XWD pixel "$FB" $((X + 5)) $((Y + 400)))
[ "$R $G $B" = "255 255 255" ] || fail "bottom corner not see-through: $R $G $B"

# Memory of the app and its web processes.
rss() { awk '/^Rss:/{s+=$2} END{print s+0}' /proc/"$1"/smaps_rollup 2>/dev/null || echo 0; }
pss() { awk '/^Pss:/{s+=$2} END{print s+0}' /proc/"$1"/smaps_rollup 2>/dev/null || echo 0; }
TOTAL_RSS=$(rss $APP); TOTAL_PSS=$(pss $APP)
for c in $(pgrep -P $APP); do
  TOTAL_RSS=$((TOTAL_RSS + $(rss "$c"))); TOTAL_PSS=$((TOTAL_PSS + $(pss "$c")))
done
echo "app resident: $(($(rss $APP) / 1024)) MB; with its $(pgrep -P $APP | wc -l) web processes: RSS $((TOTAL_RSS / 1024)) MB, PSS $((TOTAL_PSS / 1024)) MB"

# A second instance hands over and ends; the pet, hidden meanwhile, comes back.
xdotool windowunmap --sync "$WIN"
T0=$(date +%s%3N)
"$BIN" >"$WORK/second.log" 2>&1 || fail "second instance status $?"
echo "second instance ended after $(($(date +%s%3N) - T0)) ms"
[ ! -s "$WORK/second.log" ] || fail "second instance printed: $(cat "$WORK/second.log")"
viewable() { xwininfo -id "$WIN" | grep -q "IsViewable"; }
wait_for "the pet did not come back" viewable
[ ! -e "$XDG_DATA_HOME/purrlin-pet/purrlin.wake" ] || fail "wake file left behind"

# Quitting on SIGTERM releases the lock and ends with 0.
kill -TERM $APP
wait $APP || fail "app ended with status $?"
flock -n "$XDG_DATA_HOME/purrlin-pet/purrlin.lock" true || fail "lock still held"
echo "ok"
