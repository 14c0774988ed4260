#!/usr/bin/env bash
# A pet page whose web process dies comes back: the app says why in its log and loads the page
# again, which draws the cat and answers as before; a page that keeps dying is given up on after
# three reloads in a row instead of being started over and over.
set -euo pipefail
BIN=${PURRLIN_TEST_BIN:?} # the test build runs scripts in the page
source "$(dirname "$0")/lib/xsession.sh"

start_x_session
export HOME="$WORK"
mkdir -p "$WORK/data/purrlin-pet"
printf '{"scale":1.0,"alwaysOnTop":true,"clickThroughLocked":false,"showKeyBubbles":true,"soundEnabled":false,"language":"en-US","mcpEnabled":false,"mcpPort":%s,"autostart":false,"renderMode":"2d"}' "$(free_port)" \
  >"$WORK/data/purrlin-pet/settings.json"
enable_page_eval
start_app
wait_page_loaded
until_page 'document.documentElement.dataset.petEngine === "2d"'

# The web process that shows the pet page: the app's only one until another window opens.
web_process() { pgrep -P "$APP" -f WebKitWebProcess | head -1; }
crash_page() {
  local pid
  pid=$(web_process) || true
  [ -n "$pid" ] || fail "no web process under the app"
  kill -KILL "$pid" # JavaScriptCore keeps a SIGSEGV sent from outside to itself
}

page 'window.__before = true; return 0' >/dev/null
crash_page
wait_for "the app never said the page's web process crashed" file_has "$WORK/app.log" "web process of purrlin://localhost/index.html crashed; reloading the page"
wait_for "the page never loaded again" lines_at_least 2 "$WORK/app.log" "page main loaded"
until_page 'document.documentElement.dataset.petEngine === "2d"'
[ "$(page 'return window.__before === undefined')" = true ] || fail "the page answering is not a fresh load"
kill -0 "$APP" || fail "the app ended with its page"
echo "ok - a crashed page is loaded again and draws the cat"

# Two more deaths are reloaded; the next one in a row is not.
for n in 3 4; do
  crash_page
  wait_for "the page never loaded again after death $((n - 1))" lines_at_least "$n" "$WORK/app.log" "page main loaded"
  until_page 'document.documentElement.dataset.petEngine === "2d"'
done
crash_page
wait_for "the app never gave up on a page that keeps dying" file_has "$WORK/app.log" "crashed again; not reloading it"
kill -0 "$APP" || fail "the app ended with its page"
lines_at_least 5 "$WORK/app.log" "page main loaded" && fail "the page was loaded a fifth time"
echo "ok - a page that keeps dying is given up on after three reloads, and the app keeps running"
