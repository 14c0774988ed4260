#!/usr/bin/env bash
# The password-field guard on a real accessibility bus: while the keyboard focus is in a GTK
# password field, the pet page hears "nilo-privacy" true and keys reach it as private typing
# only; moving the focus to a plain field lowers the guard and keys come through again. A plain
# field whose placeholder says Password raises it too, and another program's window in front
# lowers it.
set -euo pipefail
BIN=${PURRLIN_TEST_BIN:?} # the test build runs scripts in the page
TOOLS="$(dirname "${PURRLIN_BIN:?}")"
LAUNCHER=/usr/libexec/at-spi-bus-launcher
[ -x "$LAUNCHER" ] || { echo "FAIL: no $LAUNCHER (at-spi2-core, run scripts/setup.sh)" >&2; exit 1; }
[ -x "$TOOLS/password_form" ] || { echo "FAIL: no test form at $TOOLS/password_form" >&2; exit 1; }
# A session bus of its own, on which the accessibility bus is started.
if [ -z "${PRIVACY_E2E_BUS:-}" ]; then
  PRIVACY_E2E_BUS=1 exec dbus-run-session -- bash "$0" "$@" 2> >(grep -v dbus-daemon >&2)
fi
source "$(dirname "$0")/lib/xsession.sh"
need_tools dbus-run-session gdbus xdotool

start_x_session
"$LAUNCHER" --launch-immediately >/dev/null 2>&1 & PIDS+=($!)
a11y_bus() { gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
  --method org.a11y.Bus.GetAddress >/dev/null 2>&1; }
wait_for "the accessibility bus never started" a11y_bus

mkdir -p "$WORK/data/purrlin-pet"
printf '{"scale":1.0,"showKeyBubbles":true,"alwaysOnTop":true,"clickThroughLocked":false,"language":"en-US","renderMode":"2d","soundEnabled":false,"mcpEnabled":false,"privacyPasswordGuard":true}' \
  >"$WORK/data/purrlin-pet/settings.json"
enable_page_eval
start_app
wait_page_loaded
until_page "typeof window.__niloDispatchInput === 'function'"
page 'window.__privacy = []; window.__kinds = [];
      await window.__purrlinIpc.listen("nilo-privacy", (e) => window.__privacy.push(e.payload));
      const f = window.__niloDispatchInput;
      window.__niloDispatchInput = (r) => { window.__kinds.push(r.kind); return f(r); };
      return 0' >/dev/null

# open_form FIELD: a fresh test form with FIELD focused, its standard input on descriptor 3 (closing it
# ends the form); FORM is its window, made active.
FORMS=0
open_form() {
  FORMS=$((FORMS + 1))
  mkfifo "$WORK/form$FORMS.in"
  "$TOOLS/password_form" "$1" <"$WORK/form$FORMS.in" >/dev/null 2>&1 & PIDS+=($!)
  exec 3>"$WORK/form$FORMS.in"
  FORM=$(wait_window --all --pid "$!" --name '^Password form$')
  eventually activate || fail "the form never became active"
}
active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$FORM" ]; }
activate() { xdotool windowactivate --sync "$FORM" >/dev/null 2>&1 || true; active; }
# The user's click, on the form's title bar: the guard asks the tree again after input (an idle
# user's focus is not asked about).
click_title() {
  local fx fy
  fx=$(xwininfo -id "$FORM" | awk '/Absolute upper-left X:/{print $4}')
  fy=$(xwininfo -id "$FORM" | awk '/Absolute upper-left Y:/{print $4}')
  xdotool mousemove $((fx + 60)) $((fy - 8)) click 1
}
# The form moves its focus when it reads the line, which can come after the click the guard asked
# the tree for: the user clicks again until the guard shows the state.
guard_after_click() { click_title; page_true "window.__privacy.at(-1) === $1"; }
# raise_guard FIELD: a form with FIELD focused raises the guard. The guard leaves an application
# alone for a quarter of an hour once it answered slowly without a password field, which a loaded
# machine can make of a form asked before its focus event arrived: a try that stays low for long
# starts a fresh form.
raise_guard() {
  local try WAIT_LIMIT=40
  for try in 1 2 3; do
    exec 3>&-
    open_form "$1"
    eventually guard_after_click true && return
    echo "the guard stayed low on form $FORMS; trying a fresh form"
  done
  fail "the guard never became true for the $1 field"
}

raise_guard password
page 'window.__kinds.length = 0; return 0' >/dev/null
xdotool type --delay 60 secret
until_page 'window.__kinds.filter((k) => k === "privacyTyping").length >= 6'
[ "$(page 'return window.__kinds.filter((k) => k === "keyDown" || k === "keyUp").length')" = 0 ] ||
  fail "keys typed into the password field reached the page: $(page 'return window.__kinds')"
echo "ok - a focused password field raises the guard and keys arrive as private typing only"

echo name >&3
wait_for "the guard never became false" guard_after_click false
page 'window.__kinds.length = 0; return 0' >/dev/null
xdotool type --delay 60 ab
until_page 'window.__kinds.filter((k) => k === "keyDown").length >= 2'
echo "ok - a plain field lowers the guard and keys come through again"

# A plain field that asks for a password in its placeholder, as a web login form's may.
raise_guard login
echo "ok - a field whose placeholder says Password raises the guard"

# Another window in front, of a program the accessibility bus does not know: the field has lost the
# keyboard focus with its window, and keys typed there come through again.
xlogo -geometry 200x150+700+100 >/dev/null 2>&1 & PIDS+=($!)
LOGO=$(wait_window --class xlogo)
logo_active() { xdotool windowactivate --sync "$LOGO" >/dev/null 2>&1 || true; [ "$(xdotool getactivewindow 2>/dev/null)" = "$LOGO" ]; }
eventually logo_active || fail "the other window never became active"
xdotool mousemove 780 160 click 1
until_page 'window.__privacy.at(-1) === false'
page 'window.__kinds.length = 0; return 0' >/dev/null
xdotool type --delay 60 ab
until_page 'window.__kinds.filter((k) => k === "keyDown").length >= 2'
echo "ok - a window of another program in front lowers the guard"

kill -TERM "$APP"; wait "$APP" || fail "app ended with status $?"
echo "ok"
