#!/usr/bin/env bash
# The permission table in every window of the running app: a built-in operation the table refuses
# for a window is rejected with the table's text and changes nothing, one it grants works, and the
# program's own commands are not filtered; and the app's children start with no signal blocked.
# The menu window opens from the tray, so the app runs on a private session bus with a tray host of
# our own.
set -euo pipefail
if [ -z "${PURRLIN_ON_PRIVATE_BUS:-}" ]; then
  PURRLIN_ON_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
BIN=${PURRLIN_TEST_BIN:?}  # the test build runs scripts in the pages
TOOLS=$(dirname "${PURRLIN_BIN:?}")
source "$(dirname "$0")/lib/xsession.sh"

start_x_session
export HOME="$WORK" XDG_RUNTIME_DIR="$WORK" LANG=C.UTF-8
xmessage -name other -geometry 300x100+50+50 "other" >/dev/null 2>&1 & PIDS+=($!)
OTHER=$(wait_window --name '^other$')
"$TOOLS/sni_watcher" >"$WORK/watcher.out" & PIDS+=($!)
wait_for "the tray host never started" file_has "$WORK/watcher.out" "watcher ready"

enable_page_eval
start_app
wait_page_loaded

# Calls a built-in operation or a command from a window's page; prints its value or its rejection.
call() {
  page "try { return await window.__purrlinIpc.invoke('$1', {}); }
        catch (e) { return 'rejected: ' + String(e); }" 5 "${2:-}"
}
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
unmapped() { ! viewable "$1"; }
until_viewable() { eventually viewable "$1"; }
until_unmapped() { eventually unmapped "$1"; }

# check_window LABEL WIN: hide (granted) unmaps it; set_focus (refused) is rejected with the text
# and the window stays hidden and unfocused (granted, it would show and raise it); show (granted)
# maps it again; a command answers.
check_window() {
  local label=$1 win=$2 pagewin="" got
  [ "$label" = main ] || pagewin=$label
  [ "$(call 'plugin:window|hide' "$pagewin")" = null ] || fail "$label: hide refused"
  until_unmapped "$win" || fail "$label: hide left the window on screen"
  xdotool windowactivate --sync "$OTHER" >/dev/null 2>&1 || true
  got=$(call 'plugin:window|set_focus' "$pagewin")
  [ "$got" = '"rejected: Command plugin:window|set_focus not allowed by ACL"' ] ||
    fail "$label: set_focus answered $got"
  [ "$(call 'plugin:window|is_visible' "$pagewin")" = false ] || fail "$label: the refused call showed the window"
  [ "$(xdotool getactivewindow)" = "$OTHER" ] || fail "$label: the refused call moved the focus"
  viewable "$win" && fail "$label: the refused call mapped the window"
  [ "$(call 'plugin:window|show' "$pagewin")" = null ] || fail "$label: show refused"
  until_viewable "$win" || fail "$label: show left the window hidden"
  [ "$(call get_app_version "$pagewin")" = '"5.2.3"' ] || fail "$label: a command was filtered"
  echo "$label: refused and granted operations as the table says"
}

PET=$(xdotool search --name '^Purrlin$' | tail -1)
check_window main "$PET"

# The menu window, opened as a middle click on the tray icon opens it.
eventually file_has "$WORK/watcher.out" '^item' || true
read -r _ svc path < <(grep '^item' "$WORK/watcher.out") || fail "no tray item"
gdbus call --session --dest "$svc" --object-path "$path" \
  --method org.kde.StatusNotifierItem.SecondaryActivate 0 0 >/dev/null
MENU=$(wait_window --name '^Purrlin Menu$')
wait_for "the menu page never loaded" file_has "$WORK/app.log" "page menu loaded"
check_window menu "$MENU"

# The app's children (its web processes) start with no signal blocked, so they can be stopped.
CHILDREN=$(pgrep -P "$APP" || true)
[ -n "$CHILDREN" ] || fail "the app started no child process"
for c in $CHILDREN; do
  blk=$(awk '/^SigBlk:/{print $2}' "/proc/$c/status" 2>/dev/null) || continue
  [ -z "$blk" ] || [ "$blk" = 0000000000000000 ] ||
    fail "child $c ($(cat "/proc/$c/comm")) starts with signals blocked: $blk"
done

echo "window permissions: ok"
