#!/usr/bin/env bash
# An external edit of settings.json reaches the running app and is applied to the pet window: the
# level and the size change on the X server; a half-written file changes nothing.
set -euo pipefail
BIN=${PURRLIN_TEST_BIN:?}  # the test build logs page loads
source "$(dirname "$0")/lib/xsession.sh"

start_x_session --no-compositor

export HOME=$WORK
start_app
wait_page_loaded
SETTINGS=$XDG_DATA_HOME/purrlin-pet/settings.json
pet_geometry
sleep 0.5

above() { xprop -id "$WIN" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE; }
size() { xwininfo -id "$WIN" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}'; }
edit() {
  python3 - "$SETTINGS" "$@" <<'PY'
import json, os, sys
p, changes = sys.argv[1], sys.argv[2:]
s = json.load(open(p))
for c in changes:
    k, v = c.split("=", 1)
    s[k] = json.loads(v)
open(p + ".tmp", "w").write(json.dumps(s, indent=2))
os.replace(p + ".tmp", p)
PY
}
# Polls `cond` for up to one second; prints how long it took.
within_a_second() {
  local t0 now
  t0=$(date +%s%3N)
  while :; do
    if "$@"; then echo $(($(date +%s%3N) - t0)); return 0; fi
    now=$(date +%s%3N)
    [ $((now - t0)) -le 1000 ] || return 1
    sleep 0.02
  done
}
not() { ! "$@"; }
size_is() { [ "$(size)" = "$1" ]; }

above || fail "not above at start"
[ "$(size)" = "420x440" ] || fail "size at start $(size)"

# Half-written: the app keeps what it has.
cp "$SETTINGS" "$WORK/whole"
head -c 40 "$WORK/whole" >"$SETTINGS"
sleep 1
above || fail "a half-written file was applied"
cp "$WORK/whole" "$SETTINGS"

edit alwaysOnTop=false
ms=$(within_a_second not above) || fail "alwaysOnTop=false not applied within a second"
echo "level change applied after ${ms} ms"

edit scale=0.5
ms=$(within_a_second size_is 210x220) || fail "scale not applied within a second: $(size)"
echo "size change applied after ${ms} ms"

kill -TERM $APP
wait $APP || fail "app ended with status $?"
echo "ok"
