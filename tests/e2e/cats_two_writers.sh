#!/usr/bin/env bash
# Two processes upserting different cats into the same cats.json lose none of them.
set -euo pipefail
tool="$(dirname "$PURRLIN_BIN")/cats_tool"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export XDG_DATA_HOME="$scratch"

"$tool" upsert left 200 &
left=$!
"$tool" upsert right 200 &
right=$!
wait "$left"
wait "$right"

"$tool" check left 200
"$tool" check right 200
if ls "$scratch/purrlin-pet" | grep -q '\.tmp$'; then
  echo "temporary files left behind" >&2
  exit 1
fi
echo "cats two writers: ok"
