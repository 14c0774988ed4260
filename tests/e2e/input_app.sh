#!/usr/bin/env bash
# The input pipeline in the running app: xdotool types into another window, the pet page's
# __niloDispatchInput takes the matching keyDown/keyUp records with their virtual-key codes, a
# held key shows on the pet, and the day's count in activity_stats.json grows by the keys typed.
set -euo pipefail
BIN=${PURRLIN_BIN:?}
ROOT=${PURRLIN_ROOT:?}
XWD="python3 $ROOT/tests/e2e/lib/xwd.py"
WORK=$(mktemp -d)
PIDS=()
cleanup() {
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

N=$((100 + RANDOM % 100))
while [ -e /tmp/.X11-unix/X$N ] || [ -e /tmp/.X$N-lock ]; do N=$((N + 1)); done
export DISPLAY=:$N
mkdir -p "$WORK/fb"
Xvfb "$DISPLAY" -noreset -screen 0 1280x800x24 -fbdir "$WORK/fb" >/dev/null 2>&1 & PIDS+=($!)
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
xdpyinfo >/dev/null 2>&1 || fail "no X server on $DISPLAY"
openbox >/dev/null 2>&1 & PIDS+=($!)
picom --backend xrender >/dev/null 2>&1 & PIDS+=($!)
sleep 0.5
xmessage -name other -geometry 300x100+50+50 "type here" >/dev/null 2>&1 & PIDS+=($!)
for _ in $(seq 100); do OTHER=$(xdotool search --name '^other$' 2>/dev/null | head -1) && [ -n "$OTHER" ] && break; sleep 0.05; done
xdotool windowactivate --sync "$OTHER" >/dev/null 2>&1 || true

export XDG_DATA_HOME=$WORK/data PURRLIN_TRACE=1 PURRLIN_INPUT_TRACE=1
"$BIN" >"$WORK/app.log" 2>&1 & APP=$!; PIDS+=($APP)
for _ in $(seq 300); do grep -q "page main loaded" "$WORK/app.log" && break; sleep 0.05; done
grep -q "page main loaded" "$WORK/app.log" || { cat "$WORK/app.log"; fail "the pet page never loaded"; }
[ "$(xdotool getactivewindow)" = "$OTHER" ] || fail "the other window lost the focus"

calls() { grep -c '^\[purrlin\] trace: input ' "$WORK/app.log" || true; }
# Until the page has mounted its input entry, Escape presses reach nothing; each one still counts.
WARM=0
for _ in $(seq 100); do
  [ "$(calls)" -gt 0 ] && break
  xdotool key Escape; WARM=$((WARM + 1)); sleep 0.1
done
[ "$(calls)" -gt 0 ] || { cat "$WORK/app.log"; fail "the page never took an input record"; }
sleep 0.3
BEFORE=$(calls)

xdotool type --delay 20 "cat 7"
xdotool key Return F5 KP_Enter
xdotool key shift+b  # Shift is released twice by xdotool: the second release is dropped
sleep 0.5
got=$(sed -n 's/^\[purrlin\] trace: input //p' "$WORK/app.log" | tail -n +$((BEFORE + 1)) |
  sed -E 's/.*\\"kind\\":\\"(key[A-Za-z]+)\\",\\"vk\\":([0-9]+).*/\1 \2/' | tr '\n' ' ')
want="keyDown 67 keyUp 67 keyDown 65 keyUp 65 keyDown 84 keyUp 84 keyDown 32 keyUp 32 "
want+="keyDown 55 keyUp 55 keyDown 13 keyUp 13 keyDown 116 keyUp 116 keyDown 269 keyUp 269 "
want+="keyDown 160 keyDown 66 keyUp 160 keyUp 66 "
[ "$got" = "$want" ] || fail "page calls: got [$got], want [$want]"

# A held key puts a paw on it: the paw reaches down to the keyboard and the key's white cap shows
# over the cat's dark body; neither is there between two idle frames.
WIN=$(xdotool search --name '^Purrlin$' | tail -1)
GEOM=$(xwininfo -id "$WIN")
X=$(awk '/Absolute upper-left X:/{print $4}' <<<"$GEOM"); Y=$(awk '/Absolute upper-left Y:/{print $4}' <<<"$GEOM")
W=$(awk '/Width:/{print $2}' <<<"$GEOM"); H=$(awk '/Height:/{print $2}' <<<"$GEOM")
FB=$WORK/fb/Xvfb_screen0
sleep 1.5
cp "$FB" "$WORK/idle1"; sleep 0.3; cp "$FB" "$WORK/idle2"
xdotool keydown k; sleep 0.3; cp "$FB" "$WORK/held"
xdotool keyup k
IDLE=$($XWD diff "$WORK/idle1" "$WORK/idle2" "$X" "$Y" "$W" "$H" 24)
HELD=$($XWD diff "$WORK/idle1" "$WORK/held" "$X" "$Y" "$W" "$H" 24)
body() { $XWD stats "$1" $((X + W * 2 / 7)) $((Y + H / 4)) $((W / 2)) $((H * 5 / 11)) 250 250 250 12; }
CAP_IDLE=$(body "$WORK/idle1"); CAP_HELD=$(body "$WORK/held")
echo "pet pixels changed: idle $IDLE, key held $HELD; key cap on the body: idle $CAP_IDLE, held $CAP_HELD"
python3 -c "import sys; sys.exit(0 if $HELD > 3 * $IDLE and $HELD > 0.005 else 1)" ||
  fail "the pet did not react to the held key"
python3 -c "import sys; sys.exit(0 if $CAP_HELD > 0.003 and $CAP_IDLE < 0.001 else 1)" ||
  fail "no key cap under the paw"

kill -TERM $APP
wait $APP || fail "app ended with status $?"
STATS=$XDG_DATA_HOME/purrlin-pet/activity_stats.json
read -r KEYS CLICKS < <(node -e '
  const d = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
  const t = new Date(), p = (n) => String(n).padStart(2, "0");
  const day = d.days[`${t.getFullYear()}-${p(t.getMonth() + 1)}-${p(t.getDate())}`] || {hourlyKeys: [], hourlyClicks: []};
  const sum = (a) => a.reduce((x, y) => x + y, 0);
  console.log(sum(day.hourlyKeys), sum(day.hourlyClicks));' "$STATS")
# Escapes, "cat 7", Return F5 KP_Enter, Shift and B, K.
[ "$KEYS $CLICKS" = "$((WARM + 5 + 3 + 2 + 1)) 0" ] ||
  fail "day's counts: keys $KEYS clicks $CLICKS, want $((WARM + 11)) 0"
echo "ok"
