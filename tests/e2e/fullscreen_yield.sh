#!/usr/bin/env bash
# The pet steps aside for a full-screen window: with yieldOnFullscreen on, it leaves the layer above
# the other windows while a full-screen window is in front, and comes back when that window is
# restored. It steps aside for a remote-desktop client in front, full-screen or not.
set -euo pipefail
BIN=${PURRLIN_BIN:?}
source "$(dirname "$0")/lib/xsession.sh"
FULLSCREEN="python3 $(dirname "$0")/lib/xfullscreen.py"

start_x_session
mkdir -p "$WORK/data/purrlin-pet"
printf '{"scale":1.0,"showKeyBubbles":true,"alwaysOnTop":true,"yieldOnFullscreen":true,"clickThroughLocked":false,"language":"en-US","renderMode":"2d","soundEnabled":false,"mcpEnabled":false}' \
  >"$WORK/data/purrlin-pet/settings.json"
start_app
pet_geometry
above() { xprop -id "$WIN" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE; }
not_above() { ! above; }
wait_for "the pet never went above the other windows" above
echo "ok - the pet floats above the other windows"

xlogo -geometry 300x200+50+50 >/dev/null 2>&1 & PIDS+=($!)
LOGO=$(wait_window --class xlogo)
xdotool windowactivate --sync "$LOGO" >/dev/null 2>&1 || true
active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$LOGO" ]; }
wait_for "the test window never became active" active

$FULLSCREEN "$LOGO" on
full() { xprop -id "$LOGO" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN; }
wait_for "the test window never went full-screen" full
wait_for "the pet stayed above a full-screen window" not_above
echo "ok - the pet steps aside for a full-screen window"

$FULLSCREEN "$LOGO" off
restored() { ! full; }
wait_for "the test window never left full-screen" restored
wait_for "the pet did not come back above the windows" above
echo "ok - the pet comes back when the window is restored"

# A remote-desktop client in front, even in a window: the pet steps aside until another comes in front.
program_window rustdesk 400 300
REMOTE=$PROGRAM_WIN
activate() { xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true; [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
eventually activate "$REMOTE" || fail "the remote-desktop window never became active"
wait_for "the pet stayed above a remote-desktop client" not_above
eventually activate "$LOGO" || fail "the test window never became active again"
wait_for "the pet did not come back above the windows after the client" above
echo "ok - the pet steps aside while a remote-desktop client is in front"

kill -TERM "$APP"; wait "$APP" || fail "app ended with status $?"
echo "ok"
