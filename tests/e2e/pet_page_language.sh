#!/usr/bin/env bash
# The built pet page in headless Chromium on a stand-in bridge: it boots, a language change
# through update_settings comes back as "nilo-settings", and the page's texts follow it.
set -euo pipefail
root="${PURRLIN_ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}"
if [[ ! -f "$root/frontend/index.html" || ! -d "$root/frontend/node_modules" ]]; then
  echo "pet_page_language: SKIP (front-end pages or packages not installed)"
  exit 0
fi
(cd "$root/frontend" && npx vite build --logLevel error --outDir "${TMPDIR:-/tmp}/pet-page-e2e-dist")
(cd "$root/tests/e2e/node" && [[ -d node_modules ]] || npm ci --silent --no-audit --no-fund)
node "$root/tests/e2e/node/pet_page_language.mjs" "${TMPDIR:-/tmp}/pet-page-e2e-dist"
