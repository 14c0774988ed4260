# shellcheck shell=bash
# Sourced by the end-to-end and bench scripts that need a private X server. Gives WORK, a temporary
# directory, and PIDS, the processes to end on exit; both go when the script exits. A script that
# fails shows the last APP_LOG_TAIL lines of the app's log first.
WORK=$(mktemp -d)
PIDS=()
APP_LOG_TAIL=20
# The scripts run python3 hundreds of times: the interpreter itself, found once, comes first on
# PATH, as a version manager's shim on PATH spends up to a second a call on a busy machine.
mkdir -p "$WORK/python"
ln -s "$(python3 -c 'import sys; print(sys.executable)')" "$WORK/python/python3"
export PATH=$WORK/python:$PATH
xsession_cleanup() {
  local rc=$?
  [ "$rc" -eq 0 ] || tail -"$APP_LOG_TAIL" "$WORK/app.log" >&2 2>/dev/null || true
  # Only what is still our own child is ended: a pid that has ended (an app the script already
  # waited for) may belong to another test's process by now, as pids wrap within minutes on a
  # busy machine.
  for p in "${PIDS[@]}"; do
    [ "$(ps -o ppid= -p "$p" 2>/dev/null | tr -d ' ')" != "$$" ] || kill "$p" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  # The web view's helper processes are not ours to wait for and may still write for a moment.
  local _
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    rm -rf "$WORK" 2>/dev/null && return 0
    sleep 0.3
  done
  echo "note: $WORK left behind" >&2
}
trap xsession_cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
source "${BASH_SOURCE[0]%/*}/wait.sh"

# need_tools TOOL...: fails at once when one of the tools is not installed.
need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || fail "$tool is missing (run scripts/setup.sh)"
  done
}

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
    # Ours has ended if another server took the number first.
    eventually x_up_or_gone "$xvfb" || fail "the X server on $DISPLAY never answered"
    kill -0 "$xvfb" 2>/dev/null && break
    n=$((n + 1))
  done
  kill -0 "$xvfb" 2>/dev/null && xdpyinfo >/dev/null 2>&1 || fail "no X server on $DISPLAY"
  if [ -n "$wm" ]; then
    openbox >/dev/null 2>&1 & PIDS+=($!)
    wait_for "the window manager never took the screen" python3 "$XOWNER" WM_S0
  fi
  if [ -n "$compositor" ]; then
    picom --backend xrender >/dev/null 2>&1 & PIDS+=($!)
    wait_for "the compositor never took the screen" python3 "$XOWNER" _NET_WM_CM_S0
  fi
}
XOWNER=${BASH_SOURCE[0]%/*}/xowner.py
x_up_or_gone() { xdpyinfo >/dev/null 2>&1 || ! kill -0 "$1" 2>/dev/null; }

# wait_window XDOTOOL-SEARCH-ARGS...: prints the first matching window once there is one.
wait_window() {
  local w=""
  # shellcheck disable=SC2317
  found() { w=$(xdotool search "$@" 2>/dev/null | head -1) && [ -n "$w" ]; }
  eventually found "$@" || fail "no window for: $*"
  echo "$w"
}

# start_app [ARGS...]: $BIN with ARGS in the background with its data in $WORK/data
# (XDG_DATA_HOME stays exported) and its output in $WORK/app.log; APP is its pid.
start_app() {
  export XDG_DATA_HOME=$WORK/data
  # Left alone for ten seconds the 3D cat takes up its knitting, however far the script has got
  # on a busy machine; a script that wants it writes its own knitting.json first.
  mkdir -p "$XDG_DATA_HOME/purrlin-pet"
  [ -e "$XDG_DATA_HOME/purrlin-pet/knitting.json" ] ||
    printf '{"enabled":false,"totalSeconds":0,"sessionsCount":0}' >"$XDG_DATA_HOME/purrlin-pet/knitting.json"
  "$BIN" "$@" >"$WORK/app.log" 2>&1 & APP=$!; PIDS+=($APP)
}

# The page-load log and the page eval hook are in the test build only (PURRLIN_TEST_BIN).
need_test_build() {
  [ -z "${PURRLIN_TEST_BIN:-}" ] || [ "${BIN:-}" = "$PURRLIN_TEST_BIN" ] ||
    fail "this script looks inside the app: run the test build, BIN=\$PURRLIN_TEST_BIN"
}

# wait_page_loaded [LOG] [WHAT]: waits for the pet page; fails with the log if it never loads.
wait_page_loaded() {
  need_test_build
  local log=${1:-$WORK/app.log}
  eventually file_has "$log" "page main loaded" && return 0
  cat "$log" >&2
  fail "${2:+$2: }the pet page never loaded"
}

# pet_geometry: the pet window in WIN, its place and size in X Y W H, once it is mapped.
pet_geometry() {
  local g
  # A window found can be gone by the time it is read (the app may map it again): look again.
  wait_for "no pet window" pet_window_read
  g=$PET_WININFO
  X=$(awk '/Absolute upper-left X:/{print $4}' <<<"$g"); Y=$(awk '/Absolute upper-left Y:/{print $4}' <<<"$g")
  W=$(awk '/Width:/{print $2}' <<<"$g"); H=$(awk '/Height:/{print $2}' <<<"$g")
}

pet_window_read() {
  WIN=$(xdotool search --onlyvisible --name '^Purrlin$' 2>/dev/null | tail -1) && [ -n "$WIN" ] &&
    PET_WININFO=$(xwininfo -id "$WIN" 2>/dev/null)
}

# The test build's hook (PURRLIN_TEST_BIN): scripts dropped into $WORK/eval run in a page.
enable_page_eval() {
  need_test_build
  mkdir -p "$WORK/eval"
  export PURRLIN_TEST_EVAL_DIR=$WORK/eval
}

# page SCRIPT [SECONDS] [WINDOW]: runs SCRIPT (an async function body) in the pet page, or in
# WINDOW's page, and prints its JSON value. SECONDS is no longer used: every wait has the same
# bound.
# WebKit now and then cannot hand a script's value back ("Unsupported result type", even for a
# string that it returns the next time): the script is run again, a few times at most.
page() {
  local file=eval.js try out
  [ -z "${3:-}" ] || file=$3.eval.js
  for try in 1 2 3 4; do
    rm -f "$WORK/eval/result.json"
    printf '%s' "$1" >"$WORK/eval/$file.part" && mv "$WORK/eval/$file.part" "$WORK/eval/$file"
    eventually test -f "$WORK/eval/result.json" || fail "no answer from the page to: $1"
    # The waits poll for true or false and most steps return 0: those need no JSON reader (the
    # file has no line end).
    IFS= read -r out <"$WORK/eval/result.json" || true
    if [[ $out =~ ^\{\"value\":(true|false|null|-?[0-9]+)\}$ ]]; then
      printf '%s\n' "${BASH_REMATCH[1]}"
      return 0
    fi
    if out=$(python3 -c 'import json,sys; r=json.load(open(sys.argv[1])); print(json.dumps(r["value"], ensure_ascii=False)) if "value" in r else sys.exit("page error: " + r["error"])' \
      "$WORK/eval/result.json" 2>&1); then
      printf '%s\n' "$out"
      return 0
    fi
    [ "$out" = "page error: Unsupported result type" ] || break
  done
  echo "$out" >&2
  return 1
}

# page_frames N [WINDOW]: returns once the page has drawn N more animation frames: the time an
# animation needs, as a busy machine stretches it.
page_frames() {
  page "await new Promise((r) => { let n = 0; const f = () => (++n >= $1 ? r() : requestAnimationFrame(f)); requestAnimationFrame(f); }); return 0" "" "${2:-}" >/dev/null
}

# Waits until a page expression is true.
page_true() { [ "$(page "return !!($1)")" = true ]; }
until_page() { wait_for "never true in the page: $1" page_true "$1"; }

# thumb_share FILE R G B TOL: decodes a stored wardrobe thumbnail (a data URL in FILE) in the pet
# page and prints the share of its drawn pixels within TOL of the colour in every channel.
thumb_share() {
  page "const url = $(python3 -c 'import json,sys; print(json.dumps(open(sys.argv[1]).read().strip()))' "$1");
    const img = new Image(); img.src = url; await img.decode();
    const c = document.createElement('canvas'); c.width = img.width; c.height = img.height;
    const g = c.getContext('2d'); g.drawImage(img, 0, 0);
    const d = g.getImageData(0, 0, c.width, c.height).data;
    let drawn = 0, near = 0;
    for (let i = 0; i < d.length; i += 4) {
      if (d[i + 3] < 40) continue;
      drawn++;
      if (Math.abs(d[i] - $2) <= $5 && Math.abs(d[i + 1] - $3) <= $5 && Math.abs(d[i + 2] - $4) <= $5) near++;
    }
    return drawn ? near / drawn : 0"
}

# free_port: a loopback port nothing listens on at the moment.
free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# start_server_app PORT: the app, its MCP and hook server on PORT, once the server answers and the
# pet page has started; the page keeps every agent event the app gives it in window.__agentEvents.
start_server_app() {
  mkdir -p "$WORK/data/purrlin-pet"
  printf '{"scale":1.0,"alwaysOnTop":true,"clickThroughLocked":false,"showKeyBubbles":true,"soundEnabled":true,"mcpEnabled":true,"mcpPort":%s}' \
    "$1" >"$WORK/data/purrlin-pet/settings.json"
  enable_page_eval
  start_app
  wait_page_loaded
  until_page "typeof window.__niloDispatchCursor === 'function'"
  page 'window.__agentEvents = [];
        await window.__purrlinIpc.listen("nilo-agent-event", (e) => window.__agentEvents.push(e.payload));
        return 0' >/dev/null
  wait_for "no server on port $1" curl -sf --max-time 5 -o /dev/null "http://127.0.0.1:$1/health"
}

# agent_events_at_least N: the page has had N agent events.
agent_events_at_least() { page_true "window.__agentEvents.length >= $1"; }


# match_golden GOLDEN.png DUMP X Y W H MAX-SHARE: the crop of DUMP against a golden screen, with at
# most MAX-SHARE of its pixels off by more than 40 in a channel; UPDATE_GOLDEN=1 writes the golden
# instead. A failing crop is kept in E2E_DIFF_DIR (default /tmp).
match_golden() {
  local golden=$1 dump=$2 name share
  name=$(basename "$golden")
  if [ "${UPDATE_GOLDEN:-}" = 1 ]; then
    $XWD png "$dump" "$golden" "$3" "$4" "$5" "$6"
    echo "golden written: ${name%.png}"
    return
  fi
  share=$($XWD golden "$dump" "$3" "$4" "$5" "$6" "$golden" 40)
  echo "${name%.png}: $share of the pixels differ from the golden"
  python3 -c "import sys; sys.exit(0 if $share <= $7 else 1)" || {
    $XWD png "$dump" "${E2E_DIFF_DIR:-/tmp}/$name" "$3" "$4" "$5" "$6"
    fail "${name%.png} differs from its golden (shot in ${E2E_DIFF_DIR:-/tmp}/$name)"
  }
}

# wake_pet: the cat wakes as if called, which also puts off its next idle act for a few seconds.
wake_pet() {
  page "await window.__purrlinIpc.invoke('broadcast_pet_interaction',
          { payload: { kind: 'emotion', emotion: 'wake' }, excludeMain: false }); return 0" >/dev/null
}

# hook_cursor: the pet page keeps the cursor loop's last report in window.__cursor.
hook_cursor() {
  page 'const f = window.__niloDispatchCursor; window.__cursor = null;
        window.__niloDispatchCursor = (c) => { window.__cursor = c; return f(c); }; return 0' >/dev/null
}
# point_at PX PY: moves the pointer there and waits until the cursor loop has seen it (so the pet
# window takes or passes clicks as the place wants); needs hook_cursor and pet_geometry.
point_at() {
  xdotool mousemove "$1" "$2"
  until_page "window.__cursor && Math.abs(window.__cursor.relX - ($1 - $X) / $W) < 0.01 &&
              Math.abs(window.__cursor.relY - ($2 - $Y) / $H) < 0.01"
}

# program_window NAME X Y: a window at X,Y whose _NET_WM_PID names a running program called NAME (a
# copy of sleep), as a program of that name would show one; the window goes to PROGRAM_WIN.
program_window() {
  local pid
  mkdir -p "$WORK/bin"
  cp "$(command -v sleep)" "$WORK/bin/$1"
  "$WORK/bin/$1" 600 >/dev/null & pid=$!; PIDS+=("$pid")
  # The kernel keeps the first 15 characters as the command name, once the copy runs.
  wait_for "$1 never started" started_as "$pid" "${1:0:15}"
  xlogo -name "program-$pid" -geometry "300x200+$2+$3" >/dev/null 2>&1 & PIDS+=($!)
  PROGRAM_WIN=$(wait_window --classname "^program-$pid$")
  xprop -id "$PROGRAM_WIN" -f _NET_WM_PID 32c -set _NET_WM_PID "$pid"
}
started_as() { [ "$(cat "/proc/$1/comm" 2>/dev/null)" = "$2" ]; }

# match_screen GOLDEN.png OUT X Y W H MAX-SHARE: match_golden on the live screen. The page can say a
# frame is ready before the web view has painted it, so the screen is taken again (into OUT) until
# its crop matches or the wait bound passes (a frame-driven animation can take long on a busy
# machine). UPDATE_GOLDEN=1 takes it once, after a second, for a person to look at.
match_screen() {
  local golden=$1 out=$2
  shift 2
  if [ "${UPDATE_GOLDEN:-}" = 1 ] || [ ! -f "$golden" ]; then
    sleep 1
    cp "$FB" "$out"
  else
    $XWD golden-until "$FB" "$out" "$WAIT_LIMIT" "$1" "$2" "$3" "$4" "$golden" 40 "$5" >/dev/null || true
  fi
  match_golden "$golden" "$out" "$@"
}

# input_warm_up: presses Escape until the page has taken an input record (PURRLIN_INPUT_TRACE=1
# traces each), as keys typed before the input road is up reach nothing; status 1 at the bound.
input_warm_up() { eventually input_taken_or_escape; }
input_taken_or_escape() {
  lines_at_least 1 "$WORK/app.log" '^\[purrlin\] trace: input ' && return 0
  xdotool key Escape
  return 1
}
