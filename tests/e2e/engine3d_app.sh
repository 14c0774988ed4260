#!/usr/bin/env bash
# The 3D cat in the running app: the default settings show it (screen golden), a key typed into
# another window moves a 3D paw, and switching to 2D and back swaps the engines without a page
# reload, with the web process's memory back within 10 % (UPDATE_GOLDEN=1 rewrites the golden).
set -euo pipefail
BIN=${PURRLIN_TEST_BIN:?}  # the test build runs scripts in the page
ROOT=${PURRLIN_ROOT:?}
GOLDEN=$ROOT/tests/e2e/golden
source "$(dirname "$0")/lib/xsession.sh"
source "$(dirname "$0")/lib/pet3d.sh"

PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
# Only what the test needs: everything else, the render mode included, keeps its default.
start_pet_3d "$(printf '{"scale":1.0,"alwaysOnTop":true,"clickThroughLocked":false,"showKeyBubbles":true,"soundEnabled":true,"language":"en-US","mcpEnabled":true,"mcpPort":%s,"keyboardLayout":"65"}' "$PORT")"
wait_screen drawn || fail "no 3D cat on the screen"
echo "ok - the default settings show the 3D cat"

# Woken, the cat puts off dozing and its idle acts while the screen is read until it rests on the
# golden.
wake_pet
match_screen "$GOLDEN/app_3d_idle.png" "$WORK/idle.xwd" "$X" "$Y" "$W" "$H" 0.03

# A key typed into the other window: a paw reaches down onto the keyboard, in the band of the keys
# (the breathing body and the looking head above stay out of the measure, whose idle change is
# taken just before the key).
measure_idle $((X + W / 4)) $((Y + H * 3 / 5)) $((W / 2)) $((H / 7))
cp "$FB" "$WORK/before.xwd"
xdotool keydown j
wait_screen changed || { xdotool keyup j; fail "no paw moved for a typed key (idle change $IDLE)"; }
HELD=$($XWD diff "$WORK/before.xwd" "$WORK/screen.xwd" "$HX" "$HY" "$HW" "$HH" 24)
xdotool keyup j
echo "ok - a typed key moves a 3D paw (changed $HELD of the keyboard band, idle $IDLE)"

# 2D and back without a reload; the web process's memory returns to within 10 %.
web_rss() {
  local t=0 p
  for p in $(ps -o pid=,comm= --ppid "$APP" | awk '/WebKitWeb/{print $1}'); do
    t=$((t + $(awk '/^VmRSS/{print $2}' /proc/"$p"/status 2>/dev/null || echo 0)))
  done
  [ "$t" -gt 0 ] || fail "no web process"
  echo $t
}
page 'window.__sameLife = 1; return 0' >/dev/null
set_mode() {
  page "const s = await window.__purrlinIpc.invoke('get_settings');
        return (await window.__purrlinIpc.invoke('update_settings', { patch: { ...s, renderMode: '$1' } })).renderMode" >/dev/null
  until_page "document.documentElement.dataset.petEngine === '$1'"
}
# One round first: the 2D module's code, once loaded, stays in the page's module cache for good;
# what must come back is everything an engine swap allocates.
# The 2D engine is freed a while after the 3D cat took over (its canvas shrinks to a pixel); the
# memory is read once the web process has handed back what it gives back.
two_d_freed() { page_true 'document.getElementById("pet-canvas").width === 1'; }
rss_steady() {
  local a
  a=$(web_rss)
  sleep 1
  RSS=$(web_rss)
  python3 -c "import sys; sys.exit(0 if abs($RSS - $a) <= 0.01 * $a else 1)"
}
settled_rss() {
  wait_for "the 2D engine was never freed" two_d_freed
  wait_for "the web process's memory never settled" rss_steady
  echo "$RSS"
}
set_mode 2d
set_mode 3d
RSS0=$(settled_rss)
set_mode 2d
page 'return !document.getElementById("pet-canvas").classList.contains("hidden") && document.getElementById("pet-canvas-3d").classList.contains("hidden")' |
  grep -q true || fail "the 2D canvas is not the one shown"
two_d() { python3 -c "import sys; sys.exit(0 if $(body_share "$1") > 0.5 else 1)"; }
wait_screen two_d || fail "no 2D cat after the switch"
set_mode 3d
wait_screen drawn || fail "no 3D cat after switching back"
[ "$(page 'return window.__sameLife === 1')" = true ] || fail "the page was reloaded"
RSS1=$(settled_rss)
echo "web process memory: $RSS0 kB before, $RSS1 kB after a second 3D -> 2D -> 3D"
python3 -c "import sys; sys.exit(0 if abs($RSS1 - $RSS0) <= 0.1 * $RSS0 else 1)" || fail "memory did not return within 10 %"
echo "ok - 2D and back without a reload"
