#!/usr/bin/env bash
# What the pet costs, each figure as a ratio to its floor measured in the same run, under a private
# Xvfb with a window manager and a compositor (no GPU: Mesa's software GL):
#   idle2d idle3d      CPU of the whole process tree of the idle cat against a transparent WebKit
#                      window of the pet's size redrawing a 2D canvas (a WebGL triangle for 3D) at
#                      the frame rate the cat drew meanwhile: the tiers' rate, which an idle act
#                      raises (an idle 3D cat is "active" while it yawns or grooms)
#   typing2d typing3d  the same while 8 keys a second are typed into another window
#   keys2d keys3d      key press to the changed pixels on the screen, median and p99, against the
#                      floor window redrawing at once on a key
#   sleep3d sleep2d    the long-sleeping cat after its deep-sleep freeze against a blank page; the
#                      page's clock is moved on by ten minutes once the cat is in deep sleep
# Every CPU figure has the frames drawn per second beside it: the app's counted in the page (the
# animation frames in which its canvas was drawn on), the floor's by the floor itself.
# Usage: bench/pet_cost.sh [--long] [build-dir] [figure...]   (default: every figure)
#   --long measures 60 s per figure after a 40 s settle instead of 20 s after 15 s.
set -euo pipefail
MEASURE=20 SETTLE=15 KEYS=60
if [ "${1:-}" = --long ]; then MEASURE=60 SETTLE=40 KEYS=300; shift; fi
BUILD=$(cd "${1:-build}" && pwd)
shift || true
FIGURES=${*:-idle2d idle3d typing2d typing3d keys2d keys3d sleep3d}
BIN=$BUILD/test-build/purrlin  # the test build runs scripts in the page (frame counts, the clock)
for t in bench_floor_window bench_key_to_screen; do
  [ -x "$BUILD/$t" ] || { echo "missing $BUILD/$t (cmake --build build --target $t)" >&2; exit 1; }
done
source "$(dirname "$0")/../tests/e2e/lib/xsession.sh"
need_tools xmessage xdotool
start_x_session
HZ=$(getconf CLK_TCK)
# The keys go to another window, as a user's typing does.
xmessage -name other -geometry 300x100+700+50 "type here" >/dev/null 2>&1 & PIDS+=($!)
OTHER=$(wait_window --name '^other$')

# snapshot PID: the monotonic time, the CPU ticks of PID's process tree, then "process/thread ticks"
# for each of its threads (numbered workers such as llvmpipe-0..7 summed under one name), in one
# quick pass: a walk spawning a tool per thread took seconds on a busy machine, seconds that went
# uncounted.
snapshot() {
  python3 - "$1" <<'PY'
import os, re, sys, time
kids = {}
for d in os.listdir('/proc'):
    if d.isdigit():
        try:
            with open(f'/proc/{d}/stat') as f:
                st = f.read()
            kids.setdefault(int(st[st.rindex(')') + 2:].split()[1]), []).append(int(d))
        except OSError:
            pass
tree, todo = [], [int(sys.argv[1])]
while todo:
    p = todo.pop()
    tree.append(p)
    todo += kids.get(p, [])
when = time.monotonic()
out, total = {}, 0
for p in tree:
    try:
        with open(f'/proc/{p}/stat') as f:
            st = f.read()
        v = st[st.rindex(')') + 2:].split()
        total += int(v[11]) + int(v[12])
        with open(f'/proc/{p}/comm') as f:
            proc = f.read().strip().replace(' ', '_')
        for t in os.listdir(f'/proc/{p}/task'):
            with open(f'/proc/{p}/task/{t}/comm') as f:
                name = re.sub(r'-[0-9]+$', '-*', f.read().strip().replace(' ', '_'))
            with open(f'/proc/{p}/task/{t}/stat') as f:
                st = f.read()
            v = st[st.rindex(')') + 2:].split()
            k = f'{proc}/{name}'
            out[k] = out.get(k, 0) + int(v[11]) + int(v[12])
    except OSError:
        pass
print(f'{when:.3f}')
print(total)
for k in sorted(out):
    print(k, out[k])
PY
}
pct() { python3 -c "print(f'{($2 - $1) / $HZ / $3 * 100:.2f}')"; }
ratio() { python3 -c "print(f'{$1 / $2:.2f}' if $2 > 0 else 'inf')"; }
per_s() { python3 -c "print(f'{($2 - $1) / $3:.1f}')"; }

# The floor: FLOOR is its pid, its output in $WORK/floor.log.
start_floor() {
  "$BUILD/bench_floor_window" "$@" >"$WORK/floor.log" 2>&1 & FLOOR=$!; PIDS+=($FLOOR)
  wait_for "the floor never got ready" file_has "$WORK/floor.log" ready
}
floor_frames() {
  local n
  n=$(grep -c '^frames' "$WORK/floor.log" || true)
  kill -HUP "$FLOOR"
  # shellcheck disable=SC2317
  answered() { [ "$(grep -c '^frames' "$WORK/floor.log")" -gt "$n" ]; }
  wait_for "the floor never told its frames" answered
  grep '^frames' "$WORK/floor.log" | tail -1 | awk '{print $2}'
}
stop() { kill -TERM "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }

# measure PID FRAMES-COMMAND SECONDS [DURING]: CPU of PID's process tree and the frames FRAMES-COMMAND
# counts while DURING (a command given SECONDS) runs, or for SECONDS; sets CPU FPS, and THREADS to
# the busiest threads. Each figure is divided by the time between its own two readings.
measure() {
  local f0 f1 s0 s1
  f0=$($2); s0=$(now)
  snapshot "$1" >"$WORK/threads0"
  if [ -n "${4:-}" ]; then "$4" "$3"; else sleep "$3"; fi
  snapshot "$1" >"$WORK/threads1"
  s1=$(now); f1=$($2)
  local w0 w1
  w0=$(head -1 "$WORK/threads0") w1=$(head -1 "$WORK/threads1")
  CPU=$(pct "$(total "$WORK/threads0")" "$(total "$WORK/threads1")" "$(elapsed "$w0" "$w1")")
  FPS=$(per_s "$f0" "$f1" "$(elapsed "$s0" "$s1")")
  THREADS=$(join <(tail -n +3 "$WORK/threads0") <(tail -n +3 "$WORK/threads1") |
    awk -v hz="$HZ" -v s="$(elapsed "$w0" "$w1")" '$3 > $2 {printf "%.2f %s\n", ($3 - $2) / hz / s * 100, $1}' | sort -rn | head -6 |
    awk '{if (NR > 1) printf ", "; printf "%s %s %%", $2, $1}')
}
now() { python3 -c 'import time; print(f"{time.monotonic():.3f}")'; }
elapsed() { python3 -c "print(f'{$2 - $1:.3f}')"; }
total() { sed -n 2p "$1"; }
measure_floor() { measure "$FLOOR" floor_frames "$@"; F_CPU=$CPU F_FPS=$FPS F_THREADS=$THREADS; }

# The app with ENGINE (2d or 3d), its frames counted in the page once the engine has drawn.
start_pet() {
  rm -rf "$WORK/data"
  mkdir -p "$WORK/data/purrlin-pet"
  printf '{"scale":1.0,"alwaysOnTop":true,"clickThroughLocked":false,"showKeyBubbles":true,"soundEnabled":true,"language":"en-US","mcpEnabled":false,"renderMode":"%s"}' "$1" \
    >"$WORK/data/purrlin-pet/settings.json"
  xdotool windowactivate --sync "$OTHER" >/dev/null 2>&1 || true
  enable_page_eval
  start_app
  wait_page_loaded
  until_page "document.documentElement.dataset.petEngine === '$1'"
  page_frames 5
  # An animation frame in which the pet's canvas was drawn on is a frame drawn; the clock the
  # frames see can be moved on (skew) and their spacing is kept (gaps).
  page "const id = '$1' === '3d' ? 'pet-canvas-3d' : 'pet-canvas';
    const cv = document.getElementById(id);
    const ctx = '$1' === '3d' ? cv.getContext('webgl2') || cv.getContext('webgl') : cv.getContext('2d');
    const names = '$1' === '3d'
      ? ['drawElements', 'drawArrays', 'drawElementsInstanced', 'drawArraysInstanced', 'clear']
      : ['drawImage', 'fill', 'stroke', 'fillRect', 'clearRect', 'putImageData', 'fillText'];
    const cost = (window.__cost = { frames: 0, skew: 0, last: 0, gaps: [] });
    let drew = false;
    for (const n of names) {
      const f = ctx[n];
      if (typeof f === 'function') ctx[n] = function (...a) { drew = true; return f.apply(this, a); };
    }
    const raf = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (cb) => raf((t) => {
      cost.gaps.push(t - cost.last); cost.last = t;
      if (cost.gaps.length > 20) cost.gaps.shift();
      drew = false; cb(t + cost.skew); if (drew) cost.frames++;
    });
    return 0" >/dev/null
}
app_frames() { page 'return window.__cost.frames'; }
measure_app() { measure "$APP" app_frames "$@"; A_CPU=$CPU A_FPS=$FPS A_THREADS=$THREADS; }
# typing SECONDS: 8 keys a second into the other window.
typing() {
  local end=$((SECONDS + $1)) keys=(f j d k s l a e)
  while [ $SECONDS -lt $end ]; do
    for k in "${keys[@]}"; do xdotool key --window "$OTHER" "$k"; sleep 0.125; done
  done
}
per_frame() { python3 -c "print(f'{10 * $1 / $2:.1f}' if $2 > 0 else '-')"; }
report() {  # NAME
  printf '%-9s app %6s %% of a core at %5s frames/s (%s ms a frame); floor %6s %% at %5s frames/s (%s ms a frame); ratio %s\n' \
    "$1" "$A_CPU" "$A_FPS" "$(per_frame "$A_CPU" "$A_FPS")" "$F_CPU" "$F_FPS" "$(per_frame "$F_CPU" "$F_FPS")" \
    "$(ratio "$A_CPU" "$F_CPU")"
  echo "          the app's busiest threads: $A_THREADS"
  echo "          the floor's: $F_THREADS"
}
floor_of() { [ "$1" = 3d ] && echo webgl || echo canvas2d; }

# cpu_figure ENGINE NAME [DURING]: the app, then its floor at the frame rate the app drew.
cpu_figure() {
  start_pet "$1"
  sleep "$SETTLE"
  measure_app "$MEASURE" ${3:-}
  stop "$APP"
  local fps
  fps=$(python3 -c "print(max(1, round($A_FPS)))")
  start_floor "$(floor_of "$1")" --fps "$fps"
  sleep 3
  measure_floor "$MEASURE" ${3:-}
  stop "$FLOOR"
  report "$2"
}

keys() {
  local floor app
  start_floor "$(floor_of "$1")" --fps 10 --keys
  local fw
  fw=$(wait_window --name '^floor$')
  xdotool windowactivate --sync "$fw" >/dev/null 2>&1 || true
  sleep 2
  eval "$(xdotool getwindowgeometry --shell "$fw")"
  floor=$("$BUILD/bench_key_to_screen" "$FB" "$X" "$Y" "$WIDTH" $((HEIGHT / 2)) "$KEYS" || true)
  stop "$FLOOR"
  start_pet "$1"
  pet_geometry
  sleep "$SETTLE"
  # The lower half, where the paws come down on the keys: the breathing head stays out.
  app=$("$BUILD/bench_key_to_screen" "$FB" "$X" $((Y + H / 2)) "$W" $((H / 2)) "$KEYS" || true)
  stop "$APP"
  echo "keys$1    app:   $app"
  echo "          floor: $floor"
  local p99a p99f
  p99a=$(sed -n 's/.* p99 \([0-9.]*\) ms.*/\1/p' <<<"$app")
  p99f=$(sed -n 's/.* p99 \([0-9.]*\) ms.*/\1/p' <<<"$floor")
  [ -z "$p99a" ] || [ -z "$p99f" ] || echo "          p99 ratio $(ratio "$p99a" "$p99f")"
}

# The pet asleep in deep sleep (its frames spaced 100 ms and more) has the clock moved on past the
# freeze; it is frozen once no animation frame has come for two seconds.
deep_asleep() { sleep 1; page_true 'window.__cost.gaps.length >= 10 && window.__cost.gaps.slice(-10).every((g) => g >= 90)'; }
frozen() { page_true 'performance.now() - window.__cost.last > 2000'; }
sleep_figure() {
  start_floor blank
  sleep 3
  measure_floor "$MEASURE"
  stop "$FLOOR"
  start_pet "$1"
  wait_for "the cat never fell into deep sleep" deep_asleep
  page 'window.__cost.skew = 600000; return 0' >/dev/null
  wait_for "the sleeping cat never froze" frozen
  sleep 5
  measure_app "$MEASURE"
  stop "$APP"
  report "sleep$1"
  echo "          difference $(python3 -c "print(f'{$A_CPU - $F_CPU:+.2f}')") points of a core"
}

for f in $FIGURES; do
  case $f in
    idle2d | idle3d) cpu_figure "${f#idle}" "$f" ;;
    typing2d | typing3d) cpu_figure "${f#typing}" "$f" typing ;;
    keys2d | keys3d) keys "${f#keys}" ;;
    sleep2d | sleep3d) sleep_figure "${f#sleep}" ;;
    *) fail "unknown figure $f" ;;
  esac
done
