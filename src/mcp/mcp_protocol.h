// MCP over JSON-RPC 2.0: one request in, one response or silence out. Stateless, so the loopback
// server's connection threads and the `--mcp` loop share it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "mcp/mcp_tools.h"

namespace purrlin::mcp {

inline constexpr std::string_view MCP_SERVER_NAME = "purrlin";
inline constexpr std::string_view MCP_INSTRUCTIONS =
    "Use get_cat_schema to inspect the custom cat skin format (including faceShape, "
    "jawSquareness, earShape, eyeSquint, and spots[]), upsert_cat or patch_cat to customize the "
    "live desktop pet in 2D & 3D, and set_agent_status / trigger_action to animate the pet as a "
    "real-time AI coding companion.";

inline constexpr int PARSE_ERROR = -32700;
inline constexpr int METHOD_NOT_FOUND = -32601;
inline constexpr int INVALID_REQUEST = -32600;
inline constexpr int INTERNAL_ERROR = -32603;

// The answer to one request, or nothing for a notification (no "id", or a "notifications/"
// method). Non-objects have no id and are never answered.
std::optional<json::Value> handle_mcp_request(const json::Value& request, const ToolHooks& hooks);

// An error answer with `id`.
json::Value rpc_error(const json::Value& id, int code, std::string message);
// The error answer to `request`, or nothing when the request gets no answer (a notification).
std::optional<json::Value> request_error(const json::Value& request, int code, std::string message);

// `response` written compact, its id exactly as `request` wrote it: a number that no double holds
// (an integer past 2^64, say) comes back digit for digit.
std::string write_answer(const json::Value& response, const json::Node& request);

// handle_mcp_request's answer written by write_answer, or nothing.
std::optional<std::string> answer_mcp_request(const json::Value& request, const json::Node& written,
                                              const ToolHooks& hooks);

// {"error":{"code":-32700,"message":"Parse error: <why>"},"id":null,"jsonrpc":"2.0"}
json::Value parse_error_response(std::string_view why);

}  // namespace purrlin::mcp
