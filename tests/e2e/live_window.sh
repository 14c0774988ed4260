#!/usr/bin/env bash
# The live capture window in the app: with liveCaptureEnabled and liveHidePet on it opens as
# "Purrlin Live" on its chroma colour with the cat drawn over it, while the pet is hidden; closing
# it with the window manager turns both options off in the settings file and shows the pet again.
set -euo pipefail
BIN=${PURRLIN_BIN:?}
source "$(dirname "$0")/lib/xsession.sh"

start_x_session
export HOME=$WORK
SETTINGS=$WORK/data/purrlin-pet/settings.json
mkdir -p "$WORK/data/purrlin-pet"
printf '{"scale":1.0,"alwaysOnTop":true,"clickThroughLocked":false,"showKeyBubbles":true,"soundEnabled":false,"language":"en-US","renderMode":"2d","liveCaptureEnabled":true,"liveHidePet":true,"liveChromaColor":"blue"}' \
  >"$SETTINGS"
start_app

LIVE=$(wait_window --onlyvisible --name '^Purrlin Live$')
eventually sh -c '! xdotool search --onlyvisible --name "^Purrlin\$" >/dev/null' ||
  fail "the pet is shown beside the live window"
g=$(xwininfo -id "$LIVE")
X=$(awk '/Absolute upper-left X:/{print $4}' <<<"$g"); Y=$(awk '/Absolute upper-left Y:/{print $4}' <<<"$g")
W=$(awk '/Width:/{print $2}' <<<"$g"); H=$(awk '/Height:/{print $2}' <<<"$g")
echo "live window: $W x $H at $X,$Y"
[ "$W" -ge 240 ] && [ "$H" -ge 170 ] || fail "smaller than its minimum: $W x $H"

# Most of the window is the blue chroma colour, and the cat covers a good part of the rest.
blue_share() { $XWD stats "$FB" "$X" "$Y" "$W" "$H" 0 71 255 24; }
mostly_blue_with_cat() {
  python3 -c "import sys; s=float(sys.argv[1]); sys.exit(0 if 0.3 < s < 0.97 else 1)" "$(blue_share)"
}
wait_for "no chroma colour with a cat over it (blue share $(blue_share))" mostly_blue_with_cat
echo "blue share with the cat: $(blue_share)"

# Closed the way a window manager's close button does it (_NET_CLOSE_WINDOW): both options go off.
python3 - "$LIVE" <<'PY'
import ctypes, sys
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
class Ev(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5), ("pad", ctypes.c_long * 24)]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
d = x.XOpenDisplay(None)
e = Ev(type=33, send_event=1, display=d, window=int(sys.argv[1]),
       message_type=x.XInternAtom(d, b"_NET_CLOSE_WINDOW", 0), format=32)
e.l[0], e.l[1] = 0, 2
x.XSendEvent(d, x.XDefaultRootWindow(d), 0, (1 << 19) | (1 << 20), ctypes.byref(e))
x.XFlush.argtypes = [ctypes.c_void_p]
x.XFlush(d)
PY
eventually sh -c '! xdotool search --onlyvisible --name "^Purrlin Live\$" >/dev/null' ||
  fail "the live window is still there"
options_off() {
  python3 -c 'import json,sys; s=json.load(open(sys.argv[1])); sys.exit(0 if not s["liveCaptureEnabled"] and not s["liveHidePet"] else 1)' "$SETTINGS"
}
wait_for "the live options stayed on: $(cat "$SETTINGS")" options_off
wait_window --onlyvisible --name '^Purrlin$' >/dev/null
echo "ok - live window opened on its colour with the cat, and closing it brought the pet back"
