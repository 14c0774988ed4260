# shellcheck shell=bash
# Waiting for conditions. A busy machine stretches every delay, so the scripts wait for what they
# need to see; the bound only ends a run that would never get there.
WAIT_LIMIT=${E2E_WAIT_LIMIT:-120}
declare -F fail >/dev/null || fail() { echo "FAIL: $*" >&2; exit 1; }

# eventually COMMAND...: runs COMMAND until it succeeds; status 1 when the bound passes first.
eventually() {
  local end=$((SECONDS + WAIT_LIMIT))
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.05
  done
}

# wait_for WHAT COMMAND...: as eventually, but fails the script with WHAT.
wait_for() {
  local what=$1
  shift
  eventually "$@" || fail "$what"
}

# file_has FILE PATTERN: FILE exists and has a line matching the grep PATTERN.
file_has() { grep -q -- "$2" "$1" 2>/dev/null; }

# lines_at_least N FILE PATTERN: FILE has at least N lines matching PATTERN.
lines_at_least() {
  local n
  n=$(grep -c -- "$3" "$2" 2>/dev/null)
  [ "${n:-0}" -ge "$1" ]
}
