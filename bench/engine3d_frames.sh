#!/usr/bin/env bash
# Frame time of the 3D engine under typing, and its idle frame rate and CPU, in headless Chromium;
# then the same for the 2D engine, for comparison.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
"$ROOT/frontend/node_modules/.bin/esbuild" "$ROOT/tests/e2e/engine3d/harness.ts" --bundle --format=esm --minify \
  --log-level=warning --outfile="$WORK/site/harness.js"
cp "$ROOT/tests/e2e/engine2d/harness.html" "$WORK/site/"
PURRLIN_ROOT="$ROOT" node "$ROOT/bench/engine3d_frames.mjs" "$WORK/site"
echo "--- 2D engine"
"$ROOT/bench/engine2d_frames.sh"
