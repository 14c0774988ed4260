#!/usr/bin/env bash
# An external edit of settings.json reaches the running app and is applied to the pet window: the
# level and the size change on the X server; a half-written file changes nothing (the app keeps
# what it has, and in the end writes that back whole).
set -euo pipefail
BIN=${PURRLIN_TEST_BIN:?}  # the test build logs page loads
source "$(dirname "$0")/lib/xsession.sh"

start_x_session --no-compositor

export HOME=$WORK
start_app
wait_page_loaded
SETTINGS=$XDG_DATA_HOME/purrlin-pet/settings.json
pet_geometry
wait_for "no settings.json" test -f "$SETTINGS"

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
# Waits for a condition; prints how long it took.
timed() {
  local t0
  t0=$(date +%s%3N)
  eventually "$@" || return 1
  echo $(($(date +%s%3N) - t0))
}
not() { ! "$@"; }
size_is() { [ "$(size)" = "$1" ]; }

wait_for "not above at start" above
[ "$(size)" = "420x440" ] || fail "size at start $(size)"

edit alwaysOnTop=false
ms=$(timed not above) || fail "alwaysOnTop=false never applied"
echo "level change applied after ${ms} ms"

# Half-written: the app keeps what it has (not above, which is not the default), sets the broken
# file aside and writes its own record back.
cp "$SETTINGS" "$WORK/whole"
head -c 40 "$WORK/whole" >"$SETTINGS"
whole_again() { python3 -c 'import json,sys; json.load(open(sys.argv[1]))' "$SETTINGS" 2>/dev/null; }
wait_for "the half-written file was never set aside" whole_again
ls "$SETTINGS".corrupt-* >/dev/null 2>&1 || fail "no set-aside copy of the half-written file"
not above || fail "a half-written file was applied"
[ "$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["alwaysOnTop"])' "$SETTINGS")" = False ] ||
  fail "the record written back is not the one the app had: $(cat "$SETTINGS")"

edit scale=0.5
ms=$(timed size_is 210x220) || fail "scale never applied: $(size)"
echo "size change applied after ${ms} ms"

kill -TERM $APP
wait $APP || fail "app ended with status $?"
echo "ok"
