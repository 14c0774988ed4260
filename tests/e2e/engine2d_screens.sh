#!/usr/bin/env bash
# The 2D cat engine in headless Chromium: idle, mid-keystroke and tail-key scenes, every built-in
# cat, and sheets of the custom cat's options and eye states,
# compared with the committed goldens (UPDATE_GOLDEN=1 rewrites them).
set -euo pipefail
ROOT="${PURRLIN_ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}"
[ -f "$ROOT/frontend/package.json" ] || { echo "FAIL: no front-end project in $ROOT/frontend"; exit 1; }
ESBUILD="$ROOT/frontend/node_modules/.bin/esbuild"
[ -x "$ESBUILD" ] || { echo "esbuild missing: run scripts/setup.sh"; exit 1; }
[ -d "$ROOT/tests/e2e/node/node_modules/playwright-core" ] || { echo "playwright-core missing: run scripts/setup.sh"; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
"$ESBUILD" "$ROOT/tests/e2e/engine2d/harness.ts" --bundle --format=esm --log-level=warning --outfile="$WORK/site/harness.js"
"$ESBUILD" "$ROOT/tests/e2e/engine2d/sheet.ts" --bundle --format=esm --log-level=warning --outfile="$WORK/site/sheet.js"
cp "$ROOT/tests/e2e/engine2d/harness.html" "$ROOT/tests/e2e/engine2d/sheet.html" "$WORK/site/"
# The whale's portraits, made by the front-end build, beside the page as the engine asks for them.
[ -f "$ROOT/frontend/assets/fintoro/notail_idle.webp" ] || { echo "FAIL: no whale portraits: build the front end first"; exit 1; }
mkdir -p "$WORK/site/assets"
cp -r "$ROOT/frontend/assets/fintoro" "$WORK/site/assets/"
DIFFS="${E2D_DIFF_DIR:-$WORK/diff}"
PURRLIN_ROOT="$ROOT" node "$ROOT/tests/e2e/engine2d/compare.mjs" "$WORK/site" "$ROOT/tests/e2e/golden" "$DIFFS"
