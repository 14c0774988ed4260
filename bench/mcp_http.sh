#!/usr/bin/env bash
# MCP over HTTP beside the official TypeScript SDK's stateless Streamable HTTP server (the anchor,
# from tests/e2e/node's packages): requests per second and latency of tools/call get_settings and
# tools/list with 1 and 8 clients, each request on its own connection, and our ratio to the SDK.
# Usage: bench/mcp_http.sh [build-dir] [seconds per run]   (MCP_SERVE picks another server binary)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$ROOT/build}
SECS=${2:-3}
SERVE=${MCP_SERVE:-$build/bench_mcp_serve}
MODULES=$ROOT/tests/e2e/node/node_modules
[ -f "$MODULES/@modelcontextprotocol/sdk/package.json" ] || { echo "no MCP SDK: run npm ci in tests/e2e/node" >&2; exit 1; }
for b in "$SERVE" "$build/bench_mcp_load"; do [ -x "$b" ] || { echo "missing $b" >&2; exit 1; }; done
WORK=$(mktemp -d)
PIDS=()
trap 'kill "${PIDS[@]}" 2>/dev/null || true; rm -rf "$WORK"' EXIT

XDG_DATA_HOME=$WORK "$SERVE" >"$WORK/ours.port" & PIDS+=($!)
for _ in $(seq 100); do [ -s "$WORK/ours.port" ] && break; sleep 0.05; done
OURS=$(cat "$WORK/ours.port")
ask() { curl -sf -H 'Content-Type: application/json' -H 'Accept: application/json, text/event-stream' \
  --data "$2" "http://127.0.0.1:$1/mcp"; }
ask "$OURS" '{"jsonrpc":"2.0","id":1,"method":"tools/list"}' >"$WORK/list.json"
ask "$OURS" '{"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"get_settings","arguments":{}}}' >"$WORK/call.json"
python3 - "$WORK" <<'PY'
import json, sys
w = sys.argv[1]
tools = json.load(open(f"{w}/list.json"))["result"]["tools"]
call = json.load(open(f"{w}/call.json"))["result"]
json.dump({"tools": tools, "getSettings": call}, open(f"{w}/dump.json", "w"))
PY
node "$ROOT/bench/mcp_sdk_server.mjs" "$MODULES" "$WORK/dump.json" >"$WORK/sdk.port" & PIDS+=($!)
for _ in $(seq 200); do [ -s "$WORK/sdk.port" ] && break; sleep 0.05; done
SDK=$(cat "$WORK/sdk.port")

echo "MCP over HTTP, ${SECS} s per run, a new connection per request"
for method in call list; do
  for clients in 1 8; do
    # The SDK's first, then ours, then the SDK's again: the anchor is the better of its two runs.
    a=$("$build/bench_mcp_load" "$SDK" $method $clients "$SECS")
    o=$("$build/bench_mcp_load" "$OURS" $method $clients "$SECS")
    b=$("$build/bench_mcp_load" "$SDK" $method $clients "$SECS")
    python3 - "$method" "$clients" "$a" "$o" "$b" <<'PY'
import sys
name = {"call": "tools/call get_settings", "list": "tools/list"}[sys.argv[1]]
rate = lambda s: float(s.split()[0])
a, o, b = sys.argv[3:6]
sdk = a if rate(a) >= rate(b) else b
print(f"{name:24} {sys.argv[2]} client(s): purrlin {o}\n{'':24} SDK anchor {sdk}\n{'':24} ratio {rate(o) / rate(sdk):.1f} x")
PY
  done
done
