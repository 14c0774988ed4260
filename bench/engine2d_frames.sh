#!/usr/bin/env bash
# Frame time of the 2D engine under typing, and its idle frame rate and CPU, in headless Chromium.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
"$ROOT/frontend/node_modules/.bin/esbuild" "$ROOT/tests/e2e/engine2d/harness.ts" --bundle --format=esm --minify \
  --log-level=warning --outfile="$WORK/site/harness.js"
cp "$ROOT/tests/e2e/engine2d/harness.html" "$WORK/site/"
PURRLIN_ROOT="$ROOT" node "$ROOT/bench/engine2d_frames.mjs" "$WORK/site"
