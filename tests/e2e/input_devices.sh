#!/usr/bin/env bash
# Input devices in the running app, fed from recorded input_event streams through the test build's
# device folder: a gamepad plugged, moved and pulled out with a button held reaches the pet page's
# __niloDispatchGamepad and get_gamepad_active; a touchpad's two fingers reach __niloDispatchInput
# as "trackpad" records, and trackpad_unavailable tells when there is no surface to read; the input
# diagnosis opens its dialog. The 2D desk shows the gamepad while it is in use.
set -euo pipefail
BIN=${PURRLIN_TEST_BIN:?}  # the device folder and the page-call trace are in the test build only
source "$(dirname "$0")/lib/xsession.sh"
RECORD="python3 $(dirname "$0")/tools/evdev_record.py"

start_x_session
export PURRLIN_INPUT_TRACE=1
export PURRLIN_TEST_DEVICE_DIR=$WORK/devices
mkdir -p "$PURRLIN_TEST_DEVICE_DIR" "$WORK/staging" "$WORK/data/purrlin-pet"
printf '{"scale":1.0,"alwaysOnTop":true,"clickThroughLocked":false,"showKeyBubbles":true,"soundEnabled":true,"language":"auto","mcpEnabled":true,"renderMode":"2d","gamepadMode":"auto","trackpadEnabled":false}' >"$WORK/data/purrlin-pet/settings.json"
# The settings are taken as written (a file the app cannot read is set aside).
until_settings() { page_true "(await window.__purrlinIpc.invoke('get_settings')).renderMode === '2d'"; }
enable_page_eval
start_app
wait_page_loaded
until_page "typeof window.__niloDispatchGamepad === 'function'"
wait_for "the app did not take the settings file" until_settings

invoke() { page "return await window.__purrlinIpc.invoke($1)"; }
traced() { grep -c -F -- "$1" "$WORK/app.log" || true; }
has_trace() { [ "$(traced "$1")" -ge 1 ]; }

# plug NAME KIND FD: the device appears in the folder with its header already in the pipe; the
# test keeps the writing end open as FD.
plug() {
  mkfifo "$WORK/staging/$1"
  eval "exec $3<>\"$WORK/staging/$1\""
  $RECORD header "$2" >&"$3"
  mv "$WORK/staging/$1" "$PURRLIN_TEST_DEVICE_DIR/$1"
}

# The 2D desk draws the gamepad in place of the keyboard while it is in use: its green A button
# is the mark.
pet_geometry
# shellcheck disable=SC2086
green_share() { cp "$FB" "$WORK/now"; $XWD stats "$WORK/now" "$X" "$Y" "$W" "$H" 34 197 94 40; }
pad_drawn() { python3 -c "import sys; sys.exit(0 if $(green_share) > 0.0002 else 1)"; }
pad_not_drawn() { python3 -c "import sys; sys.exit(0 if $(green_share) < 0.0001 else 1)"; }
wait_for "something green on the desk before any gamepad" pad_not_drawn

# The gamepad: full right on the left stick with the cross (A) held.
[ "$(invoke "'get_gamepad_active'")" = false ] || fail "a gamepad is active before one was plugged"
plug gamepad-1 gamepad 5
$RECORD events EV_ABS:ABS_X:255 EV_KEY:BTN_SOUTH:1 EV_SYN:SYN_REPORT:0 >&5
wait_for "the page never got the moving gamepad" has_trace '__niloDispatchGamepad({\"active\":true,\"lx\":1.0,\"ly\":0.0,\"rx\":0.0,\"ry\":0.0,\"lt\":0.0,\"rt\":0.0,\"buttons\":1})'
[ "$(invoke "'get_gamepad_active'")" = true ] || fail "get_gamepad_active is not true while the pad moves"
wait_for "the 2D desk never showed the gamepad" pad_drawn
# Pulled out with the button still held: one neutral snapshot.
exec 5>&-
wait_for "no neutral snapshot after the pad was pulled out" has_trace '__niloDispatchGamepad({\"active\":false,\"lx\":0.0,\"ly\":0.0,\"rx\":0.0,\"ry\":0.0,\"lt\":0.0,\"rt\":0.0,\"buttons\":0})'
until_page "await window.__purrlinIpc.invoke('get_gamepad_active') === false"
wait_for "the gamepad stayed on the desk after it was pulled out" pad_not_drawn

# The trackpad switched on with no surface: unavailable; switched off: available again.
set_trackpad() {
  invoke "'update_settings', { patch: { ...(await window.__purrlinIpc.invoke('get_settings')), trackpadEnabled: $1 } }" >/dev/null
}
set_trackpad true
until_page "await window.__purrlinIpc.invoke('trackpad_unavailable') === true"
set_trackpad false
until_page "await window.__purrlinIpc.invoke('trackpad_unavailable') === false"

# A touchpad: two fingers down, then lifted.
plug touchpad-1 touchpad 6
set_trackpad true
$RECORD events EV_ABS:ABS_MT_SLOT:0 EV_ABS:ABS_MT_TRACKING_ID:21 EV_ABS:ABS_MT_POSITION_X:250 \
  EV_ABS:ABS_MT_POSITION_Y:150 EV_ABS:ABS_MT_SLOT:1 EV_ABS:ABS_MT_TRACKING_ID:22 \
  EV_ABS:ABS_MT_POSITION_X:750 EV_ABS:ABS_MT_POSITION_Y:450 EV_SYN:SYN_REPORT:0 >&6
wait_for "the page never got the two fingers" has_trace '{\"kind\":\"trackpad\",\"points\":[{\"id\":21,\"x\":0.25,\"y\":0.25},{\"id\":22,\"x\":0.75,\"y\":0.75}]}'
[ "$(invoke "'trackpad_unavailable'")" = false ] || fail "trackpad_unavailable with a touchpad plugged"
$RECORD events EV_ABS:ABS_MT_SLOT:0 EV_ABS:ABS_MT_TRACKING_ID:-1 EV_ABS:ABS_MT_SLOT:1 \
  EV_ABS:ABS_MT_TRACKING_ID:-1 EV_SYN:SYN_REPORT:0 >&6
wait_for "the page never saw the fingers lift" has_trace '{\"kind\":\"trackpad\",\"points\":[]}'
exec 6>&-

# The diagnosis: a dialog with its title, closed with its one button.
[ "$(invoke "'diagnose_macos_input'")" = null ] || fail "diagnose_macos_input does not answer null"
DIALOG=$(wait_window --name '^Purrlin 键盘监听诊断$')
xdotool windowactivate --sync "$DIALOG" key Return >/dev/null 2>&1 || true
dialog_gone() { ! xdotool search --name '^Purrlin 键盘监听诊断$' >/dev/null 2>&1; }
wait_for "the diagnosis dialog did not close with its button" dialog_gone
kill -0 "$APP" || fail "the app ended"
echo "input devices: ok"
