#!/usr/bin/env bash
# The app's tray under Xvfb: with no tray host (no session bus at all, or a bus without a host) the
# app starts, runs and quits cleanly; with a tray host of our own on a private session bus the icon
# registers with its id, icon and tooltip, its item follows the language of an edited
# settings.json, the overlay submenu's switch starts the overlay on the port it names, and a middle
# click and the item open and close the menu window.
set -euo pipefail
# The test build logs page loads; the tools lie beside the shipped binary.
BIN=${PURRLIN_TEST_BIN:?}
bin="$(dirname "${PURRLIN_BIN:?}")"
source "$(dirname "$0")/lib/xsession.sh"

start_x_session --no-wm --no-compositor
export HOME="$WORK" XDG_RUNTIME_DIR="$WORK" LANG=C.UTF-8
unset LC_ALL LC_MESSAGES

# Starts the app with its data in $1, waits for the pet page, lets it run, then quits it with
# SIGTERM and expects status 0.
run_and_quit() {
  local data="$1" log="$1.log"
  XDG_DATA_HOME="$data" "$BIN" >"$log" 2>&1 &
  local app=$!
  wait_page_loaded "$log" "$2"
  sleep 1.5
  kill -0 "$app" 2>/dev/null || { cat "$log" >&2; fail "$2: the app ended on its own"; }
  kill -TERM "$app"
  wait "$app" || { cat "$log" >&2; fail "$2: status $? on quit"; }
  ! grep -E "CRITICAL|tray" "$log" || fail "$2: complaints on standard error"
}

(unset DBUS_SESSION_BUS_ADDRESS; run_and_quit "$WORK/nobus" "no session bus")
export -f run_and_quit fail wait_page_loaded need_test_build eventually file_has
export WAIT_LIMIT
BIN="$BIN" dbus-run-session -- bash -c 'run_and_quit "$0" "no tray host"' "$WORK/nohost" \
  >/dev/null 2>"$WORK/nohost.session" || { grep -v dbus-daemon "$WORK/nohost.session" >&2; exit 1; }

cat >"$WORK/host.sh" <<'INNER'
set -euo pipefail
BIN="$1"; s="$2"; bin="$3"
fail() { echo "tray: $*" >&2; cat "$s/app.log" >&2; exit 1; }
source "$E2E_LIB/wait.sh"
"$bin/sni_watcher" >"$s/watcher.out" &
watcher=$!
wait_for "the tray host never started" file_has "$s/watcher.out" "watcher ready"
export XDG_DATA_HOME="$s/data" PURRLIN_INPUT_TRACE=1
"$BIN" >"$s/app.log" 2>&1 &
app=$!
wait_for "no item registered" file_has "$s/watcher.out" '^item'
read -r _ svc path < <(grep '^item' "$s/watcher.out")
prop() {
  gdbus call --session --dest "$svc" --object-path "$path" \
    --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem "$1"
}
label() {
  gdbus call --session --dest "$svc" --object-path "$path/Menu" \
    --method com.canonical.dbusmenu.GetLayout -- 0 -1 '[]'
}
menu_viewable() {
  local w
  w=$(xdotool search --name '^Purrlin Menu$' 2>/dev/null | head -1) || return 1
  [ -n "$w" ] && xwininfo -id "$w" | grep -q IsViewable
}

[ "$(prop Id)" = "(<'nilo-tray'>,)" ] || fail "id $(prop Id)"
[ "$(prop Title)" = "(<'Purrlin'>,)" ] || fail "tooltip $(prop Title)"
icon_dir="$(prop IconThemePath | sed -E "s/^\(<'(.*)'>,\)$/\1/")"
cmp -s "$icon_dir/nilo-tray.png" "$bin/src/app/tray_icon.png" || fail "icon file in $icon_dir"
label | grep -q "Open Menu" || fail "menu item $(label)"

# An external edit of the language reaches the item's label (the tooltip is the same in German).
wait_for "the pet page never loaded" file_has "$s/app.log" "page main loaded"
python3 - "$XDG_DATA_HOME/purrlin-pet/settings.json" <<'PY'
import json, os, sys
p = sys.argv[1]
s = json.load(open(p))
s["language"] = "de-DE"
s["obsPort"] = int(os.environ["OBS_PORT"])
open(p + ".tmp", "w").write(json.dumps(s))
os.replace(p + ".tmp", p)
PY
want="$(python3 -c "import json,sys; print(json.load(open(sys.argv[1]))['tray']['open_menu'])" \
  "$PURRLIN_ROOT/frontend/src/i18n/locales/de-DE.json")"
in_german() { label | grep -qF "$want"; }
eventually in_german || fail "item not in German: $(label)"
[ "$(prop Title)" = "(<'Purrlin'>,)" ] || fail "German tooltip $(prop Title)"

# The overlay submenu: its switch names the port, turns the overlay on and shows itself checked.
obs_item() {
  label | grep -oP "\(\K[0-9]+(?=, \{[^{}]*'label': <'[^']*127\.0\.0\.1:$OBS_PORT\)'>)" | head -1
}
eventually test -n "$(obs_item)" || fail "no overlay switch for port $OBS_PORT: $(label)"
item="$(obs_item)"
gdbus call --session --dest "$svc" --object-path "$path/Menu" \
  --method com.canonical.dbusmenu.Event "$item" clicked '<"">' 0 >/dev/null
wait_for "the overlay switch did not start the overlay" \
  curl -sf --max-time 2 -o /dev/null "http://127.0.0.1:$OBS_PORT/obs"
# The submenu is rebuilt with new item ids when the settings change: the switch is found by label.
checked() {
  label | grep -oP "\([0-9]+, \{[^{}]*127\.0\.0\.1:$OBS_PORT\)'>\}" | grep -q "'toggle-state': <1>"
}
eventually checked || fail "the overlay switch is not checked: $(label)"

# A middle click opens the menu window; the item closes it again.
gdbus call --session --dest "$svc" --object-path "$path" \
  --method org.kde.StatusNotifierItem.SecondaryActivate 0 0 >/dev/null
wait_for "the menu window did not open" menu_viewable
# The item that does what a click on the icon does (the display items and the reset follow it).
item="$(label | grep -oP "\(\K[0-9]+(?=, \{[^{}]*'label': <'\Q$want\E'>)" | head -1)"
[ -n "$item" ] || fail "menu layout $(label)"
gdbus call --session --dest "$svc" --object-path "$path/Menu" \
  --method com.canonical.dbusmenu.Event "$item" clicked '<"">' 0 >/dev/null
menu_closed() { ! menu_viewable; }
wait_for "the menu window did not close" menu_closed

# The input items: the reconnect reopens the X server's input, which then still reaches the page
# (the test build traces the page's input calls); the diagnosis opens in a window of its own.
tray_click() {
  local it
  it="$(label | grep -oP "\(\K[0-9]+(?=, \{[^{}]*'label': <'\Q$1\E'>)" | head -1)"
  [ -n "$it" ] || fail "no item $1 in $(label)"
  gdbus call --session --dest "$svc" --object-path "$path/Menu" \
    --method com.canonical.dbusmenu.Event "$it" clicked '<"">' 0 >/dev/null
}
de() { python3 -c "import json,sys; print(json.load(open(sys.argv[1]))['tray'][sys.argv[2]])" \
  "$PURRLIN_ROOT/frontend/src/i18n/locales/de-DE.json" "$1"; }
inputs() { grep -c '^\[purrlin\] trace: input ' "$s/app.log" || true; }
input_grew() { [ "$(inputs)" -gt "$1" ] || { xdotool key Escape; return 1; }; }
eventually input_grew 0 || fail "no input reached the page"
tray_click "$(de mac_reconnect)"
wait_for "the input was not reopened" file_has "$s/app.log" "keyboard and mouse input reopened"
before=$(inputs)
eventually input_grew "$before" || fail "no input reached the page after the reconnect"
tray_click "$(de mac_diag)"
diagnosis_shows() { xdotool search --name '^Purrlin 键盘监听诊断$' >/dev/null 2>&1; }
wait_for "the input diagnosis did not open" diagnosis_shows

kill -TERM "$app"
wait "$app" || fail "status $? on quit"
kill "$watcher"
INNER
E2E_LIB="$(cd "$(dirname "$0")" && pwd)/lib" OBS_PORT="$(free_port)" \
PURRLIN_ROOT="${PURRLIN_ROOT:?}" dbus-run-session -- bash "$WORK/host.sh" "$BIN" "$WORK" "$bin" >/dev/null \
  2>"$WORK/session.err" || { grep -v dbus-daemon "$WORK/session.err" >&2; exit 1; }
echo "shell tray: ok"
