#!/usr/bin/env bash
# The app's idle CPU and memory with the 3D cat and with the 2D cat, beside a blank WebKitGTK
# window (the anchor), each fresh under a private Xvfb: 20 s after the page loaded (the unused
# engine is gone by then), CPU over the next 20 s and the memory (RSS and PSS) of the process and
# its web processes. Where the CPU went follows each line: the busiest threads of those processes
# (numbered workers such as llvmpipe-0..7 summed under one name), and the X server's and
# compositor's own CPU, which the figure leaves out. Last, "bare canvas": the 2D page with its
# frame loop stopped and one plain rectangle moved on the canvas at the idle rate (66 ms), the
# cost of a frame to the web view's compositing alone, whatever the cat draws; and "uncomposited":
# the same without WebKit's accelerated compositing (WEBKIT_DISABLE_COMPOSITING_MODE), the mode
# the app cannot use on its transparent windows with this WebKitGTK (docs/ARCHITECTURE.md).
# Usage: bench/engine_app_idle.sh [build-dir]
set -euo pipefail
BUILD=${1:-build}
BIN=$BUILD/test-build/purrlin
[ -x "$BIN" ] || BIN=$BUILD/purrlin
[ -x "$BUILD/bench_blank_webview" ] || { echo "missing $BUILD/bench_blank_webview" >&2; exit 1; }
source "$(dirname "$0")/../tests/e2e/lib/xsession.sh"
start_x_session
HZ=$(getconf CLK_TCK)

ticks() {
  local t=0 p
  for p in $APP $(pgrep -P "$APP"); do t=$((t + $(awk '{print $14 + $15}' /proc/"$p"/stat 2>/dev/null || echo 0))); done
  echo $t
}
# The threads of the app, its web processes and the X session's servers, with the time taken:
# a first line "at SECONDS", then "process thread ticks" (names without spaces).
thread_ticks() {
  python3 - $APP $(pgrep -P "$APP") $(pgrep -P $$ -x Xvfb) $(pgrep -P $$ -x picom) <<'PY'
import glob, sys, time
print("at", time.monotonic())
for pid in sys.argv[1:]:
    try:
        proc = open(f"/proc/{pid}/comm").read().strip().replace(" ", "_")
    except OSError:
        continue
    for task in glob.glob(f"/proc/{pid}/task/*"):
        try:
            stat = open(f"{task}/stat").read()
            name = open(f"{task}/comm").read().strip().replace(" ", "_")
        except OSError:
            continue
        f = stat[stat.rindex(")") + 2:].split()
        print(proc, name, int(f[11]) + int(f[12]))
PY
}
mem_mb() {  # $1: a field of smaps_rollup (Rss, Pss, Private_Dirty...)
  local t=0 p
  for p in $APP $(pgrep -P "$APP"); do t=$((t + $(awk -v k="^$1:" '$0 ~ k {s+=$2} END{print s+0}' /proc/"$p"/smaps_rollup 2>/dev/null || echo 0))); done
  echo $((t / 1024))
}
# The busiest threads between two thread_ticks files, as % of one core.
breakdown() {
  awk -v hz="$HZ" '
    $1 == "at" { at[FILENAME] = $2; next }
    { k = $1 " " $2; sub(/-[0-9]+$/, "-*", k) }
    FILENAME == ARGV[1] { before[k] += $3; next }
    { after[k] += $3 }
    END { secs = at[ARGV[2]] - at[ARGV[1]]
          for (k in after) { d = after[k] - before[k]; if (d > 0) printf "%8.2f %s\n", d / hz / secs * 100, k } }' "$1" "$2" |
    sort -rn | head -8 | awk '{printf "               %7s %%  %s %s\n", $1, $2, $3}'
}
# Waits 20 s, measures over the next 20 s and prints one line; sets CPU, PSS, USS and ANON. USS (the
# private memory) and PSS both move with the library pages that other programs on the machine
# happen to touch too (another web process's code pages make ours shared), by tens of MB between
# runs on a busy machine; ANON (the anonymous memory: heaps, JIT code, buffers) does not.
measure() {
  sleep 20
  local t0 t1
  thread_ticks >"$WORK/threads0"
  t0=$(ticks); sleep 20; t1=$(ticks)
  thread_ticks >"$WORK/threads1"
  CPU=$(python3 -c "print(f'{($t1 - $t0) / $HZ / 20 * 100:.2f}')")
  PSS=$(mem_mb Pss)
  USS=$(($(mem_mb Private_Clean) + $(mem_mb Private_Dirty)))
  ANON=$(mem_mb Anonymous)
  printf '%-14s idle CPU %6s %% of one core, RSS %4d MB, PSS %4d MB, USS %4d MB, anon %4d MB\n' "$1" "$CPU" "$(mem_mb Rss)" "$PSS" "$USS" "$ANON"
  breakdown "$WORK/threads0" "$WORK/threads1"
}

"$BUILD/bench_blank_webview" >"$WORK/blank.log" 2>&1 & APP=$!
wait_for "the blank window never loaded" grep -q loaded "$WORK/blank.log"
measure "blank window"
ANCHOR_CPU=$CPU ANCHOR_PSS=$PSS ANCHOR_USS=$USS ANCHOR_ANON=$ANON
kill -TERM "$APP"; wait "$APP" || true

for mode in 3d 2d bare uncomposited; do
  rm -rf "$WORK/data"
  mkdir -p "$WORK/data/purrlin-pet"
  render=2d
  [ "$mode" = 3d ] && render=3d
  printf '{"scale":1.0,"alwaysOnTop":true,"clickThroughLocked":false,"showKeyBubbles":true,"soundEnabled":true,"language":"en-US","mcpEnabled":false,"renderMode":"%s"}' "$render" \
    >"$WORK/data/purrlin-pet/settings.json"
  [ "$mode" = uncomposited ] && export WEBKIT_DISABLE_COMPOSITING_MODE=1
  case $mode in bare | uncomposited) enable_page_eval ;; esac
  start_app
  wait_page_loaded
  if [ "$mode" = bare ] || [ "$mode" = uncomposited ]; then
    until_page 'document.getElementById("pet-canvas")'
    page 'window.requestAnimationFrame = () => 0;
      const cv = document.getElementById("pet-canvas"), c = cv.getContext("2d");
      let i = 0;
      setInterval(() => { c.clearRect(0, 0, cv.width, cv.height); c.fillStyle = "#c84";
        c.fillRect(100 + (i++ % 50), 100, 200, 200); }, 66);
      return 0' >/dev/null
    measure "${mode/bare/bare canvas}"
  else
    measure "$mode cat"
  fi
  echo "               against the blank window: CPU +$(python3 -c "print(f'{$CPU - $ANCHOR_CPU:.2f}')") points, PSS +$((PSS - ANCHOR_PSS)) MB, USS +$((USS - ANCHOR_USS)) MB, anon +$((ANON - ANCHOR_ANON)) MB"
  kill -TERM "$APP"; wait "$APP" || true
done
