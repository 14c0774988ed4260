#!/usr/bin/env bash
# The X11 key and mouse source under Xvfb: xdotool types into another window, and the page stand-in
# receives the matching keyDown/keyUp records with their virtual-key codes, in order, while the
# day's key count grows in activity_stats.json.
set -euo pipefail
PROBE=$(dirname "${PURRLIN_BIN:?}")/input_probe
work=$(mktemp -d)
pids=()
cleanup() {
  exec 3>&- 2>/dev/null || true
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_DATA_HOME=$work/data

disp=:$((60 + RANDOM % 200))
Xvfb "$disp" -noreset -screen 0 1280x800x24 >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$disp
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done

# Another client's window has the keyboard focus; the source reads the whole screen regardless.
xmessage -name other "type here" &
pids+=($!)
for _ in $(seq 100); do win=$(xdotool search --name other 2>/dev/null | head -1) && [ -n "$win" ] && break; sleep 0.05; done
xdotool windowfocus --sync "$win"

mkfifo "$work/in"
"$PROBE" <"$work/in" >"$work/out" 2>"$work/err" &
probe=$!
pids+=($probe)
exec 3>"$work/in"
for _ in $(seq 100); do grep -q '^ready' "$work/out" 2>/dev/null && break; sleep 0.05; done
grep -q '^ready' "$work/out" || { echo "probe did not start"; cat "$work/err"; exit 1; }

xdotool type --delay 20 "cat 7"
xdotool key Return F5 KP_Enter
xdotool key shift+b  # Shift is released twice by xdotool: the second release is dropped
xdotool mousemove_relative 40 30
xdotool click 3
sleep 0.5
exec 3>&-
wait "$probe"

got=$(sed -n 's/^page __niloDispatchInput //p' "$work/out" | grep '"kind":"key' |
  sed -E 's/.*"kind":"(key[A-Za-z]+)","vk":([0-9]+).*/\1 \2/' | tr '\n' ' ')
want="keyDown 67 keyUp 67 keyDown 65 keyUp 65 keyDown 84 keyUp 84 keyDown 32 keyUp 32 "
want+="keyDown 55 keyUp 55 keyDown 13 keyUp 13 keyDown 116 keyUp 116 keyDown 269 keyUp 269 "
want+="keyDown 160 keyDown 66 keyUp 160 keyUp 66 "
[ "$got" = "$want" ] || { echo "keys: got [$got]"; echo "want [$want]"; exit 1; }
grep -q '"kind":"mouseMove"' "$work/out" || { echo "no pointer move"; cat "$work/out"; exit 1; }
grep -q '"kind":"mouseDown","button":"right"' "$work/out" || { echo "no right click"; exit 1; }

stats=$XDG_DATA_HOME/purrlin-pet/activity_stats.json
keys=$(node -e '
  const d = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
  const t = new Date(), p = (n) => String(n).padStart(2, "0");
  const day = d.days[`${t.getFullYear()}-${p(t.getMonth() + 1)}-${p(t.getDate())}`];
  const sum = (a) => a.reduce((x, y) => x + y, 0);
  console.log(sum(day.hourlyKeys), sum(day.hourlyClicks));' "$stats")
[ "$keys" = "10 1" ] || { echo "day's counts: [$keys], want [10 1]"; cat "$stats"; exit 1; }
echo "input x11: ok"
