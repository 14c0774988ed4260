# shellcheck shell=bash
# Sourced by the end-to-end and bench scripts that need a private X server. Gives WORK, a temporary
# directory, and PIDS, the processes to end on exit; both go when the script exits.
WORK=$(mktemp -d)
PIDS=()
xsession_cleanup() {
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap xsession_cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Reads and compares screens taken from FB.
XWD="python3 ${BASH_SOURCE[0]%/*}/xwd.py"

# start_x_session [--no-wm] [--no-compositor]: Xvfb on a free display (DISPLAY exported, its screen
# readable at FB), then openbox and picom unless told not to.
start_x_session() {
  local wm=1 compositor=1 n xvfb a
  for a in "$@"; do
    case $a in
      --no-wm) wm= ;;
      --no-compositor) compositor= ;;
      *) fail "start_x_session: unknown option $a" ;;
    esac
  done
  mkdir -p "$WORK/fb"
  FB=$WORK/fb/Xvfb_screen0
  # A random start keeps sessions of scripts run side by side apart.
  n=$((100 + RANDOM % 400))
  for _ in 1 2 3; do
    while [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ]; do n=$((n + 1)); done
    export DISPLAY=:$n
    Xvfb "$DISPLAY" -noreset -screen 0 1280x800x24 -fbdir "$WORK/fb" >/dev/null 2>&1 & xvfb=$!; PIDS+=($xvfb)
    for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
    # Ours has ended if another server took the number first.
    kill -0 "$xvfb" 2>/dev/null && xdpyinfo >/dev/null 2>&1 && break
    n=$((n + 1))
  done
  kill -0 "$xvfb" 2>/dev/null && xdpyinfo >/dev/null 2>&1 || fail "no X server on $DISPLAY"
  [ -z "$wm" ] || { openbox >/dev/null 2>&1 & PIDS+=($!); }
  [ -z "$compositor" ] || { picom --backend xrender >/dev/null 2>&1 & PIDS+=($!); }
  [ -z "$wm$compositor" ] || sleep 0.5
}

# wait_window XDOTOOL-SEARCH-ARGS...: prints the first matching window, waiting up to 5 s for it.
wait_window() {
  local w
  for _ in $(seq 100); do
    w=$(xdotool search "$@" 2>/dev/null | head -1) && [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.05
  done
  fail "no window for: $*"
}

# start_app: $BIN in the background with its data in $WORK/data (XDG_DATA_HOME stays exported) and
# its output in $WORK/app.log; APP is its pid.
start_app() {
  export XDG_DATA_HOME=$WORK/data
  "$BIN" >"$WORK/app.log" 2>&1 & APP=$!; PIDS+=($APP)
}

# The page-load log and the page eval hook are in the test build only (PURRLIN_TEST_BIN).
need_test_build() {
  [ -z "${PURRLIN_TEST_BIN:-}" ] || [ "${BIN:-}" = "$PURRLIN_TEST_BIN" ] ||
    fail "this script looks inside the app: run the test build, BIN=\$PURRLIN_TEST_BIN"
}

# wait_page_loaded [LOG] [WHAT]: waits up to 15 s for the pet page; fails with the log if it never loads.
wait_page_loaded() {
  need_test_build
  local log=${1:-$WORK/app.log}
  for _ in $(seq 300); do grep -q "page main loaded" "$log" && return 0; sleep 0.05; done
  cat "$log" >&2
  fail "${2:+$2: }the pet page never loaded"
}

# pet_geometry: the pet window in WIN, its place and size in X Y W H.
pet_geometry() {
  local g
  WIN=$(xdotool search --name '^Purrlin$' | tail -1)
  [ -n "$WIN" ] || fail "no pet window"
  g=$(xwininfo -id "$WIN")
  X=$(awk '/Absolute upper-left X:/{print $4}' <<<"$g"); Y=$(awk '/Absolute upper-left Y:/{print $4}' <<<"$g")
  W=$(awk '/Width:/{print $2}' <<<"$g"); H=$(awk '/Height:/{print $2}' <<<"$g")
}

# The test build's hook (PURRLIN_TEST_BIN): scripts dropped into $WORK/eval run in a page.
enable_page_eval() {
  need_test_build
  mkdir -p "$WORK/eval"
  export PURRLIN_TEST_EVAL_DIR=$WORK/eval
}

# Runs a script in the pet page (an async function body) and prints its JSON value; waits up to
# $2 seconds (5 by default). $3 names another window than the pet's.
page() {
  local tries=$(( ${2:-5} * 40 )) file=eval.js
  [ -z "${3:-}" ] || file=$3.eval.js
  rm -f "$WORK/eval/result.json"
  printf '%s' "$1" >"$WORK/eval/$file.part" && mv "$WORK/eval/$file.part" "$WORK/eval/$file"
  for _ in $(seq $tries); do [ -f "$WORK/eval/result.json" ] && break; sleep 0.025; done
  [ -f "$WORK/eval/result.json" ] || fail "no answer from the page to: $1"
  python3 -c 'import json,sys; r=json.load(open(sys.argv[1])); print(json.dumps(r["value"], ensure_ascii=False)) if "value" in r else sys.exit("page error: " + r["error"])' \
    "$WORK/eval/result.json"
}

# Waits until a page expression is true.
until_page() {
  for _ in $(seq 100); do [ "$(page "return !!($1)")" = true ] && return 0; sleep 0.05; done
  fail "never true in the page: $1"
}
