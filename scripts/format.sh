#!/usr/bin/env bash
# Checks that the C++ (clang-format) and the front end's TypeScript (prettier) are formatted;
# with --fix, formats them instead.
set -euo pipefail
cd "$(dirname "$0")/.."
fix=
[ "${1:-}" = --fix ] && fix=1

mapfile -t cxx < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'src/*.cc' 'tests/*.cpp' 'tests/*.h' 'tests/*.cc' \
  'bench/*.cpp' 'bench/*.h' 'tools/*.cpp' 'tools/*.h')
mapfile -t ts < <(git ls-files -- 'frontend/*.ts' 'tests/frontend/*.ts' 'tools/*.mjs' 'bench/*.mjs' 'cmake/*.mjs')
prettier=frontend/node_modules/.bin/prettier
[ -x "$prettier" ] || { echo "format: $prettier is missing (run scripts/setup.sh)" >&2; exit 1; }

if [ -n "$fix" ]; then
  clang-format -i "${cxx[@]}"
  "$prettier" --log-level warn --write "${ts[@]}"
else
  clang-format --dry-run --Werror "${cxx[@]}"
  "$prettier" --log-level warn --check "${ts[@]}"
fi
