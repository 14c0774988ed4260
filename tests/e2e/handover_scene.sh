#!/usr/bin/env bash
# The hand-over film's actors in headless Chromium: the leaving cat sits, startles and slides off
# to the left, the arriving cat walks in from the right and ends exactly in the seated picture.
set -euo pipefail
ROOT="${PURRLIN_ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}"
[ -f "$ROOT/frontend/package.json" ] || { echo "FAIL: no front-end project in $ROOT/frontend"; exit 1; }
[ -d "$ROOT/frontend/node_modules/vite" ] || { echo "FAIL: vite missing: run scripts/setup.sh"; exit 1; }
[ -d "$ROOT/tests/e2e/node/node_modules/playwright-core" ] || { echo "FAIL: playwright-core missing: run scripts/setup.sh"; exit 1; }
[ -f "$ROOT/frontend/assets/handover/seats/black.webp" ] || { echo "FAIL: no hand-over art: build the front end first"; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
PURRLIN_ROOT="$ROOT" node "$ROOT/tests/e2e/handover/driver.mjs" "$WORK" ${HANDOVER_SHOTS:+"$HANDOVER_SHOTS"}
