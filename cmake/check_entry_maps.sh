#!/usr/bin/env bash
# What the entry has mapped once a hook is done, looked at in the running process: the ELF check
# sees the libraries it names, this one also sees any a static C library opens at run time
# (name services, character sets). The entry is held at its last step, the reply, by a full pipe.
# Usage: check_entry_maps.sh <entry> <allowed shared-object name pattern (grep -E)>
set -euo pipefail
EXE=$1 ALLOWED=$2
WORK=$(mktemp -d)
PID=
trap '[ -z "$PID" ] || kill "$PID" 2>/dev/null || true; rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkfifo "$WORK/out"
exec 3<>"$WORK/out"
head -c 65536 /dev/zero >&3  # a pipe's whole buffer: the entry's reply waits until it is read
# A settings file and a port nothing listens on: the entry reads one and posts to the other.
mkdir -p "$WORK/data/purrlin-pet"
echo '{"mcpEnabled":true,"mcpPort":1}' >"$WORK/data/purrlin-pet/settings.json"
echo '{"hook_event_name":"Stop","session_id":"maps"}' >"$WORK/payload"
HOME=$WORK XDG_DATA_HOME=$WORK/data "$EXE" --hook --source Claude <"$WORK/payload" >&3 &
PID=$!
# Blocked writing the reply once the kernel names the pipe as what it waits on.
for _ in $(seq 600); do
  grep -q pipe_write "/proc/$PID/wchan" 2>/dev/null && break
  kill -0 "$PID" 2>/dev/null || fail "the entry exited before writing its reply"
  sleep 0.05
done
grep -q pipe_write "/proc/$PID/wchan" || fail "the entry never reached its reply"
maps=$(awk '$6 ~ /^\// { print $6 }' "/proc/$PID/maps" | sort -u)
head -c 65536 <&3 >/dev/null
IFS= read -r reply <&3
wait "$PID" || fail "the entry exited with status $?"
PID=
[ "$reply" = '{}' ] || fail "the entry replied [$reply]"

exe=$(readlink -f "$EXE")
echo "mapped files:"
echo "$maps"
while IFS= read -r f; do
  [ "$(readlink -f "$f")" = "$exe" ] && continue
  basename "$f" | grep -Eq "$ALLOWED" || fail "the entry mapped $f"
done <<<"$maps"
echo "entry maps: ok"
