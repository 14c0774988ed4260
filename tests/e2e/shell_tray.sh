#!/usr/bin/env bash
# The tray icon under Xvfb: with no tray host it is built and runs on unseen; with a tray host of
# our own on a private session bus it registers, shows the tooltip, follows the pause state, and a
# middle click or its menu item toggle the menu window.
set -euo pipefail
bin="$(dirname "$PURRLIN_BIN")"
scratch="$(mktemp -d)"
xvfb=""
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

for n in $(seq 90 140); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display=":$n"; break; }
done
Xvfb "$display" -noreset -screen 0 800x600x24 >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
export DISPLAY="$display" HOME="$scratch" XDG_RUNTIME_DIR="$scratch" LANG=en_US.UTF-8
unset LC_ALL LC_MESSAGES

# No tray host: the icon is built and the program keeps running until told to stop.
(sleep 1.5) | dbus-run-session -- "$bin/tray_probe" >"$scratch/alone.out" 2>"$scratch/alone.err"
grep -qx "tray ready" "$scratch/alone.out" || { cat "$scratch/alone.err" >&2; exit 1; }

# With a tray host.
cat >"$scratch/host.sh" <<'INNER'
set -euo pipefail
bin="$1"; s="$2"
"$bin/sni_watcher" >"$s/watcher.out" &
watcher=$!
for _ in $(seq 50); do grep -q "watcher ready" "$s/watcher.out" && break; sleep 0.1; done
mkfifo "$s/probe.in"
"$bin/tray_probe" <"$s/probe.in" >"$s/probe.out" 2>"$s/probe.err" &
probe=$!
exec 3>"$s/probe.in"
for _ in $(seq 50); do grep -q '^item' "$s/watcher.out" && break; sleep 0.1; done
read -r _ svc path < <(grep '^item' "$s/watcher.out")
prop() {
  gdbus call --session --dest "$svc" --object-path "$path" \
    --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem "$1"
}
fail() { echo "tray: $*" >&2; cat "$s/probe.err" >&2; exit 1; }

[ "$(prop Id)" = "(<'nilo-tray'>,)" ] || fail "id $(prop Id)"
title="$(prop Title)"
case "$title" in "(<'Purrlin'>,)"|"(<'tray.tooltip'>,)") ;; *) fail "tooltip $title" ;; esac
icon_dir="$(prop IconThemePath | sed -E "s/^\(<'(.*)'>,\)$/\1/")"
cmp -s "$icon_dir/nilo-tray.png" "$bin/src/app/tray_icon.png" || fail "icon file in $icon_dir"

echo paused >&3
for _ in $(seq 30); do [[ "$(prop Title)" == "(<'Purrlin ("* ]] && break; sleep 0.1; done
[[ "$(prop Title)" == "(<'Purrlin ("* ]] || fail "paused tooltip $(prop Title)"

gdbus call --session --dest "$svc" --object-path "$path" \
  --method org.kde.StatusNotifierItem.SecondaryActivate 0 0 >/dev/null
layout="$(gdbus call --session --dest "$svc" --object-path "$path/Menu" \
  --method com.canonical.dbusmenu.GetLayout -- 0 -1 '[]')"
item="$(sed -nE 's/.*\[<\(([0-9]+), .*/\1/p' <<<"$layout")"
[ -n "$item" ] || fail "menu layout $layout"
gdbus call --session --dest "$svc" --object-path "$path/Menu" \
  --method com.canonical.dbusmenu.Event "$item" clicked '<"">' 0 >/dev/null
for _ in $(seq 30); do [ "$(grep -c activated "$s/probe.out")" = 2 ] && break; sleep 0.1; done
[ "$(grep -c activated "$s/probe.out")" = 2 ] || fail "activations: $(cat "$s/probe.out")"

exec 3>&-
wait "$probe"
kill "$watcher"
INNER
dbus-run-session -- bash "$scratch/host.sh" "$bin" "$scratch" 2>"$scratch/session.err" ||
  { grep -v dbus-daemon "$scratch/session.err" >&2; exit 1; }
echo "shell tray: ok"
