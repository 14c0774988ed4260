#!/usr/bin/env bash
# The 3D cat engine in headless Chromium (WebGL through SwiftShader): the eight built-in cats idle
# and mid-keystroke compared with the committed goldens (UPDATE_GOLDEN=1 rewrites them). With the
# argument "features": the black and calico cats in each reaction instead; with "props": in each
# accessory and desk device; with "rivad": the rivad character idle, typing and laughing.
set -euo pipefail
ROOT="${PURRLIN_ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}"
ESBUILD="$ROOT/frontend/node_modules/.bin/esbuild"
[ -x "$ESBUILD" ] || { echo "esbuild missing: run scripts/setup.sh"; exit 1; }
[ -d "$ROOT/tests/e2e/node/node_modules/playwright-core" ] || { echo "playwright-core missing: run scripts/setup.sh"; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
"$ESBUILD" "$ROOT/tests/e2e/engine3d/harness.ts" --bundle --format=esm --log-level=warning --outfile="$WORK/site/harness.js"
cp "$ROOT/tests/e2e/engine2d/harness.html" "$WORK/site/"
# rivad's model and pictures, written by the front-end build.
[ -f "$ROOT/frontend/assets/models/rivad.glb" ] || { echo "rivad model missing: build the front end"; exit 1; }
mkdir -p "$WORK/site/assets" && cp -r "$ROOT/frontend/assets/models" "$WORK/site/assets/"
PURRLIN_ROOT="$ROOT" node "$ROOT/tests/e2e/engine3d/compare.mjs" "$WORK/site" "$ROOT/tests/e2e/golden" "${E3D_DIFF_DIR:-$WORK/diff}" "${1:-cats}"
