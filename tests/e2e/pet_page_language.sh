#!/usr/bin/env bash
# The built pet page in headless Chromium on a stand-in bridge: it boots, a language change
# through update_settings comes back as "nilo-settings", and the page's texts follow it.
set -euo pipefail
root="${PURRLIN_ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}"
[[ -f "$root/frontend/index.html" ]] || { echo "FAIL: no front-end pages in $root/frontend"; exit 1; }
for d in frontend tests/e2e/node; do
  [[ -d "$root/$d/node_modules" ]] || { echo "FAIL: $d has no packages: run scripts/setup.sh"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$root/frontend" && npx vite build --logLevel error --outDir "$work/dist")
node "$root/tests/e2e/node/pet_page_language.mjs" "$work/dist"
