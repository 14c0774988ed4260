#!/usr/bin/env bash
# The executable and desktop module that `make run` uses carry none of the test build's hooks; the
# test build's module does carry them, so the search looks for the right texts.
set -euo pipefail
BIN=${PURRLIN_BIN:?}
TEST_BIN=${PURRLIN_TEST_BIN:?}
HOOKS=(PURRLIN_TEST_EVAL_DIR PURRLIN_TEST_DEVICE_DIR PURRLIN_INPUT_TRACE PURRLIN_TRACE purrlin-input-trace "loaded at unix-ms"
  eval.js)
has() { grep -qF -- "$2" <(strings -a "$1"); }

# The entry, the app it starts and the desktop module.
for f in "$BIN" "$(dirname "$BIN")/purrlin-app" "$(dirname "$BIN")/libpurrlin_desktop.so"; do
  [ -f "$f" ] || { echo "FAIL: no $f"; exit 1; }
  for h in "${HOOKS[@]}"; do
    ! has "$f" "$h" || { echo "FAIL: $f contains the test hook text \"$h\""; exit 1; }
  done
done
for h in PURRLIN_TEST_EVAL_DIR PURRLIN_TEST_DEVICE_DIR PURRLIN_INPUT_TRACE purrlin-input-trace "loaded at unix-ms"; do
  has "$(dirname "$TEST_BIN")/libpurrlin_desktop.so" "$h" || { echo "FAIL: the test build lacks \"$h\""; exit 1; }
done
echo "no test hooks in the shipped build: ok"
