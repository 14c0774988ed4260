#!/usr/bin/env bash
# The desktop platform's key and mouse source under Xvfb: xdotool types into another window, and
# the page stand-in receives the matching keyDown/keyUp records with their virtual-key codes, in
# order.
set -euo pipefail
PROBE=$(dirname "${PURRLIN_BIN:?}")/input_probe
source "$(dirname "$0")/lib/xsession.sh"
export XDG_DATA_HOME=$WORK/data

start_x_session --no-wm --no-compositor

# Another client's window has the keyboard focus; the source reads the whole screen regardless.
xmessage -name other "type here" &
PIDS+=($!)
win=$(wait_window --name other)
xdotool windowfocus --sync "$win"

mkfifo "$WORK/in"
"$PROBE" <"$WORK/in" >"$WORK/out" 2>"$WORK/err" &
probe=$!
PIDS+=($probe)
exec 3>"$WORK/in"
eventually file_has "$WORK/out" '^ready' || { echo "probe did not start"; cat "$WORK/err"; exit 1; }

xdotool type --delay 20 "cat 7"
xdotool key Return F5 KP_Enter
xdotool key shift+b  # Shift is released twice by xdotool: the second release is dropped
want="keyDown 67 keyUp 67 keyDown 65 keyUp 65 keyDown 84 keyUp 84 keyDown 32 keyUp 32 "
want+="keyDown 55 keyUp 55 keyDown 13 keyUp 13 keyDown 116 keyUp 116 keyDown 269 keyUp 269 "
want+="keyDown 160 keyDown 66 keyUp 160 keyUp 66 "
keys_in() { lines_at_least "$(($(wc -w <<<"$want") / 2))" "$WORK/out" '"kind":"key'; }
eventually keys_in || true
# Another client holds the keyboard, as an open menu or a game does: the keys still come.
mkfifo "$WORK/grab"
python3 "$(dirname "$0")/lib/xgrab.py" "$WORK/grab.held" <"$WORK/grab" & PIDS+=($!)
exec 4>"$WORK/grab"
wait_for "the keyboard grab was never held" test -e "$WORK/grab.held"
xdotool type --delay 20 "dog"
want+="keyDown 68 keyUp 68 keyDown 79 keyUp 79 keyDown 71 keyUp 71 "
# Every record has reached the page stand-in: the key records, then the right button's two.
eventually keys_in || true
exec 4>&-
xdotool mousemove_relative 40 30
xdotool click 3
eventually file_has "$WORK/out" '"kind":"mouseUp","button":"right"' || true
exec 3>&-
wait "$probe"

got=$(sed -n 's/^page __niloDispatchInput //p' "$WORK/out" | grep '"kind":"key' |
  sed -E 's/.*"kind":"(key[A-Za-z]+)","vk":([0-9]+).*/\1 \2/' | tr '\n' ' ')
[ "$got" = "$want" ] || { echo "keys: got [$got]"; echo "want [$want]"; exit 1; }
grep -q '"kind":"mouseMove"' "$WORK/out" || { echo "no pointer move"; cat "$WORK/out"; exit 1; }
grep -q '"kind":"mouseDown","button":"right"' "$WORK/out" || { echo "no right click"; exit 1; }

echo "input x11: ok"
