// The ten MCP tools: each changes the settings through the settings store and the cats through the
// cat store, and answers with one text result.
#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agent/dispatch.h"
#include "cats/cat_skin.h"
#include "core/json.h"
#include "settings/store.h"

namespace purrlin::mcp {

// {"content":[{"text":T,"type":"text"}],"isError":B}
struct McpToolResult {
  std::string text;
  bool is_error = false;
  json::Value to_json() const;
  bool operator==(const McpToolResult&) const = default;
};

// The value as pretty JSON (keys sorted).
McpToolResult tool_text_result(const json::Value& value);
McpToolResult tool_error_result(std::string message);

// What differs between the app and the `--mcp` process.
struct ToolHooks {
  // The running app's store, or in the `--mcp` process one over the file as it stands (whose
  // changes the app's watcher takes in); none: each call makes its own over the file.
  settings::Store* settings = nullptr;
  std::function<void()> cats_changed;  // after "cats.json" was written; may be empty
  agent::AgentEventSink sink;          // receives each agent event; may be empty
};

// Never fails: every failure is a result with is_error set.
McpToolResult call_mcp_tool(std::string_view name, const json::Value& arguments,
                            const ToolHooks& hooks);

// The cat `id` (built-in or custom) with the members of `patch` laid over it, except `id` and
// `builtin`, validated and stored as a custom cat.
std::expected<cats::CatSkinConfig, std::string> merge_cat_patch(std::string_view id,
                                                                const json::Value& patch);

// The settings keys MCP may not change that are members of `arguments`, in their fixed order.
std::vector<std::string_view> find_blocked_setting_keys(const json::Value& arguments);

}  // namespace purrlin::mcp
