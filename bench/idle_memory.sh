#!/usr/bin/env bash
# Resident memory of the app and its web processes under a private Xvfb: 10 s after start (before
# any trim), 60 s after start (after the forced trim at 12 s) and 110 s after start (after the first
# idle trim, due 90 s after the forced one and deep). Usage: bench/idle_memory.sh [build-dir]
set -euo pipefail
build=${1:-build}
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
n=300
while [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ]; do n=$((n + 1)); done
export DISPLAY=:$n XDG_DATA_HOME=$work/data HOME=$work
Xvfb "$DISPLAY" -noreset -screen 0 1280x800x24 >/dev/null 2>&1 & pids+=($!)
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
openbox >/dev/null 2>&1 & pids+=($!)

"$build/purrlin" >"$work/app.log" 2>&1 & app=$!; pids+=($app)
t0=$(date +%s)

sum() { awk -v k="^$2:" '$0 ~ k {s+=$2} END{print s+0}' /proc/"$1"/smaps_rollup 2>/dev/null || echo 0; }
report() {
  local web_rss=0 web_pss=0 c
  for c in $(pgrep -P "$app"); do
    web_rss=$((web_rss + $(sum "$c" Rss))); web_pss=$((web_pss + $(sum "$c" Pss)))
  done
  printf '%-28s app RSS %4d MB PSS %4d MB | web processes (%d) RSS %4d MB PSS %4d MB\n' "$1" \
    $(($(sum $app Rss) / 1024)) $(($(sum $app Pss) / 1024)) "$(pgrep -P "$app" | wc -l)" \
    $((web_rss / 1024)) $((web_pss / 1024))
}
at() { sleep $(($1 - ($(date +%s) - t0))); report "$2"; }
at 10 "10 s (no trim yet)"
at 60 "60 s (forced trim at 12 s)"
at 110 "110 s (idle trim at ~102 s)"
kill -TERM $app
wait $app
