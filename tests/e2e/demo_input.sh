#!/usr/bin/env bash
# "--demo": the script of input records waits for the pet page to say it has started (a page that
# loads slowly missed it when it played at a fixed time), then reaches the page.
set -euo pipefail
BIN=${PURRLIN_TEST_BIN:?}  # the test build logs the page's load
source "$(dirname "$0")/lib/xsession.sh"

start_x_session
mkdir -p "$WORK/data/purrlin-pet"
printf '{"scale":1.0,"clickThroughLocked":false,"soundEnabled":false,"renderMode":"2d","mcpEnabled":false}' \
  >"$WORK/data/purrlin-pet/settings.json"
start_app --demo
wait_page_loaded
played() { file_has "$WORK/app.log" "demo input: the pet page is ready, the script plays"; }
eventually played || { cat "$WORK/app.log" >&2; fail "the demo never started"; }
# The page said so once its start-up had run to its end.
ready_at=$(grep -n "demo input: the pet page is ready" "$WORK/app.log" | cut -d: -f1)
loaded_at=$(grep -n "trace: page main loaded" "$WORK/app.log" | head -1 | cut -d: -f1)
[ "$ready_at" -gt "$loaded_at" ] || fail "the demo started before the page had loaded"
echo "demo input e2e: ok"
