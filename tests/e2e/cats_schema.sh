#!/usr/bin/env bash
# The cat list and the schema document, checked with a real JSON Schema validator.
set -euo pipefail
tool="$(dirname "$PURRLIN_BIN")/cats_tool"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
XDG_DATA_HOME="$scratch" node "$PURRLIN_ROOT/tests/e2e/node/cats_schema.mjs" "$tool"
