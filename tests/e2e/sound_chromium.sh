#!/usr/bin/env bash
# The generated sounds and the sound engine in headless Chromium: every file decodes with a sane
# length and level, the purr loop and a key click render through the engine, audibly and without
# a click at the loop's seam.
set -euo pipefail
ROOT="${PURRLIN_ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}"
ESBUILD="$ROOT/frontend/node_modules/.bin/esbuild"
[ -x "$ESBUILD" ] || { echo "esbuild missing: run scripts/setup.sh"; exit 1; }
[ -d "$ROOT/tests/e2e/node/node_modules/playwright-core" ] || { echo "playwright-core missing: run scripts/setup.sh"; exit 1; }
AUDIO="$ROOT/frontend/assets/audio"
[ -f "$AUDIO/purr.mp3" ] || { echo "no generated sounds in $AUDIO: build first"; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
"$ESBUILD" "$ROOT/tests/e2e/sound/harness.ts" --bundle --format=esm --log-level=warning --outfile="$WORK/site/harness.js"
cp "$ROOT/tests/e2e/sound/harness.html" "$WORK/site/"
cp -r "$AUDIO" "$WORK/site/audio"
for f in "$WORK"/site/audio/*.mp3 "$WORK"/site/audio/typing/*.mp3; do
  [ "$(head -c 3 "$f")" = ID3 ] || { echo "FAIL - $f does not begin with an ID3 tag"; exit 1; }
done
PURRLIN_ROOT="$ROOT" node "$ROOT/tests/e2e/sound/driver.mjs" "$WORK/site"
