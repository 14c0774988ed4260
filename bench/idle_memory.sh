#!/usr/bin/env bash
# Resident memory of the app and its web processes under a private Xvfb: 10 s after start (before
# any trim), 60 s after start (after the forced trim at 12 s) and 110 s after start (after the first
# idle trim, due 90 s after the forced one and deep). Usage: bench/idle_memory.sh [build-dir]
set -euo pipefail
BIN=${1:-build}/purrlin
source "$(dirname "$0")/../tests/e2e/lib/xsession.sh"
export HOME=$WORK
start_x_session --no-compositor

start_app
t0=$(date +%s)

sum() { awk -v k="^$2:" '$0 ~ k {s+=$2} END{print s+0}' /proc/"$1"/smaps_rollup 2>/dev/null || echo 0; }
report() {
  local web_rss=0 web_pss=0 c
  for c in $(pgrep -P "$APP"); do
    web_rss=$((web_rss + $(sum "$c" Rss))); web_pss=$((web_pss + $(sum "$c" Pss)))
  done
  printf '%-28s app RSS %4d MB PSS %4d MB | web processes (%d) RSS %4d MB PSS %4d MB\n' "$1" \
    $(($(sum $APP Rss) / 1024)) $(($(sum $APP Pss) / 1024)) "$(pgrep -P "$APP" | wc -l)" \
    $((web_rss / 1024)) $((web_pss / 1024))
}
at() { sleep $(($1 - ($(date +%s) - t0))); report "$2"; }
at 10 "10 s (no trim yet)"
at 60 "60 s (forced trim at 12 s)"
at 110 "110 s (idle trim at ~102 s)"
kill -TERM $APP
wait $APP
