#!/usr/bin/env bash
# An external edit of settings.json reaches the running app and is applied to the pet window: the
# level and the size change on the X server; a half-written file changes nothing.
set -euo pipefail
BIN=${PURRLIN_BIN:?}
WORK=$(mktemp -d)
PIDS=()
cleanup() {
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

N=90
while [ -e /tmp/.X11-unix/X$N ] || [ -e /tmp/.X$N-lock ]; do N=$((N + 1)); done
export DISPLAY=:$N
Xvfb "$DISPLAY" -noreset -screen 0 1280x800x24 >/dev/null 2>&1 & PIDS+=($!)
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
openbox >/dev/null 2>&1 & PIDS+=($!)
sleep 0.5

export XDG_DATA_HOME=$WORK/data HOME=$WORK PURRLIN_TRACE=1
SETTINGS=$XDG_DATA_HOME/purrlin-pet/settings.json
"$BIN" >"$WORK/app.log" 2>&1 & APP=$!; PIDS+=($APP)
for _ in $(seq 300); do grep -q "page main loaded" "$WORK/app.log" && break; sleep 0.05; done
grep -q "page main loaded" "$WORK/app.log" || { cat "$WORK/app.log"; fail "the pet page never loaded"; }
WIN=$(xdotool search --name '^Purrlin$' | tail -1)
[ -n "$WIN" ] || fail "no pet window"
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
