// The `--mcp` mode: an assistant starts the executable and speaks MCP to it, one JSON-RPC message
// per line on standard input, one response per line on standard output.
#pragma once

#include <cstddef>
#include <string_view>

#include "agent/hook_bridge.h"
#include "mcp/mcp_tools.h"

namespace purrlin::mcp {

inline constexpr std::string_view MCP_DISABLED_TOOL_TEXT =
    "MCP server is disabled in Purrlin settings. Enable 'MCP 扩展' in Purrlin's menu or tray.";

// A longer line is answered with an error and skipped, so one message cannot take the memory.
inline constexpr size_t MAX_STDIO_LINE = 2097152;

// Answers the lines of `in_fd` on `out_fd` until the input ends or breaks; a line that is not
// UTF-8 or not JSON gets a parse error and the next one is read. Tool calls are refused while the
// stored settings switch MCP off. Returns the exit status (0).
int run_mcp_stdio(int in_fd, int out_fd, const ToolHooks& hooks);

// The whole mode on standard input and output. The tools reload nothing (the app's file watcher
// sees the files change) and post their agent events to the running app at the port `load` names.
int run_mcp_mode(const agent::BridgeSettingsLoader& load);

}  // namespace purrlin::mcp
