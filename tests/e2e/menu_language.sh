#!/usr/bin/env bash
# The built menu page in headless Chromium on a stand-in bridge, with a browser that prefers
# Chinese: "auto" shows the language the native side resolved, each of the nine languages matches
# its golden screen (UPDATE_GOLDEN=1 rewrites them), and the Chinese, Japanese and Korean texts
# draw real glyphs, not empty boxes.
set -euo pipefail
root="${PURRLIN_ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}"
if [[ ! -f "$root/frontend/menu.html" || ! -d "$root/frontend/node_modules" ]]; then
  echo "FAIL: the front-end pages or packages are missing (run scripts/setup.sh)" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$root/frontend" && npx vite build --logLevel error --outDir "$work/dist")
(cd "$root/tests/e2e/node" && [[ -d node_modules ]] || npm ci --silent --no-audit --no-fund)
node "$root/tests/e2e/node/menu_language.mjs" "$work/dist" "$root/tests/e2e/golden" "${MENU_DIFF_DIR:-$work/diff}"
