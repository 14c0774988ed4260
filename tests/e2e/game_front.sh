#!/usr/bin/env bash
# A game in front, told from the active window's process: its program name comes from /proc (the
# executable's when the command name is cut short). The pages hear "nilo-game-active" and can ask
# for it; a game covering the screen sends the pet below it even without yieldOnFullscreen; the game
# leaving the front clears the flag.
set -euo pipefail
BIN=${PURRLIN_TEST_BIN:?}  # the test build runs scripts in the page
source "$(dirname "$0")/lib/xsession.sh"
FULLSCREEN="python3 $(dirname "$0")/lib/xfullscreen.py"

start_x_session
mkdir -p "$WORK/data/purrlin-pet"
printf '{"scale":1.0,"showKeyBubbles":true,"alwaysOnTop":true,"yieldOnFullscreen":false,"clickThroughLocked":false,"language":"en-US","renderMode":"2d","soundEnabled":false,"mcpEnabled":false}' \
  >"$WORK/data/purrlin-pet/settings.json"
enable_page_eval
start_app
wait_page_loaded
until_page "typeof window.__niloDispatchCursor === 'function'"
page 'window.__games = [];
      await window.__purrlinIpc.listen("nilo-game-active", (e) => window.__games.push(e.payload));
      return 0' >/dev/null
pet_geometry
above() { xprop -id "$WIN" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE; }
not_above() { ! above; }
wait_for "the pet never went above the other windows" above
asked() { page "return await window.__purrlinIpc.invoke('$1')"; }
[ "$(asked get_game_active)" = false ] || fail "a game was in front before any window"

# The game: a window whose _NET_WM_PID names a process with a long program name, which the kernel
# cuts to 15 characters in its command name.
GAME_EXE="Launch-Terraria.x86_64"
program_window "$GAME_EXE" 50 50
GAME=$PROGRAM_WIN
active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
activate() { xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true; active "$1"; }
eventually activate "$GAME" || fail "the game window never became active"
until_page 'window.__games.some((g) => g.active)'
page_true "JSON.stringify(window.__games.at(-1)) ===
           '{\"active\":true,\"gameName\":\"$GAME_EXE\",\"needsAdmin\":false,\"gpuEco\":true}'" ||
  fail "the game was told as $(page 'return window.__games.at(-1)')"
[ "$(asked get_game_active)" = true ] || fail "get_game_active did not answer true"
[ "$(asked get_gpu_eco_active)" = true ] || fail "get_gpu_eco_active did not answer true"
echo "ok - a game in front is told to the pages by its program's name"

$FULLSCREEN "$GAME" on
full() { xprop -id "$GAME" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN; }
wait_for "the game never went full-screen" full
wait_for "the pet stayed above a full-screen game" not_above
$FULLSCREEN "$GAME" off
restored() { ! full; }
wait_for "the game never left full-screen" restored
wait_for "the pet did not come back above the windows" above
echo "ok - a full-screen game sends the pet below it, without yieldOnFullscreen"

xlogo -geometry 300x200+500+50 >/dev/null 2>&1 & PIDS+=($!)
PLAIN=""
plain() { PLAIN=$(xdotool search --class xlogo | grep -vx "$GAME" | head -1); [ -n "$PLAIN" ]; }
eventually plain || fail "no second window"
eventually activate "$PLAIN" || fail "the plain window never became active"
until_page 'window.__games.at(-1).active === false'
[ "$(asked get_game_active)" = false ] || fail "get_game_active still answered true"
echo "ok - the game leaving the front clears the flag"

kill -TERM "$APP"; wait "$APP" || fail "app ended with status $?"
echo "ok"
