// The --hook mode: one coding-agent hook call forwarded to the running app, and the reply the
// agent expects on standard output. It never waits for the app and never fails the agent.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "agent/dispatch.h"
#include "agent/hook_payload.h"
#include "core/json.h"

namespace purrlin::agent {

inline constexpr uint16_t DEFAULT_MCP_PORT = 27420;
inline constexpr size_t MAX_HOOK_STDIN = 524288;
// The agent waits on the bridge: standard input is read for at most this long, so that input left
// open (or trickled) never holds it.
inline constexpr std::chrono::milliseconds HOOK_STDIN_DEADLINE{300};

inline constexpr std::string_view LEGACY_HOOK_REPLY =
    "{\"decision\":\"ask\",\"reason\":\"Purrlin: legacy PreToolUse hook detected. Please remove "
    "PreToolUse from hooks.json (Purrlin will not auto-allow tools).\"}";
inline constexpr std::string_view CONTINUE_REPLY = "{\"continue\":true}";
inline constexpr std::string_view EMPTY_REPLY = "{}";

struct HookOptions {
  std::optional<std::string> source;
  std::optional<std::string> session;
  std::optional<std::string> event;  // --event or --status
  std::optional<std::string> text;   // --text or --message
  std::optional<uint16_t> port;      // only when the last --port parsed
  std::optional<std::string> json_argument;
};

// Reads the options from the whole argument list (index 0 is the program and is skipped).
HookOptions parse_hook_options(std::span<const std::string> args);

// The payload: the JSON argument, else standard input (at most 512 KiB, until a whole object or
// array has come, the input ends or HOOK_STDIN_DEADLINE passes) unless an event was given or it is
// a terminal; an empty object whenever nothing usable was read.
json::Node read_hook_payload(const HookOptions& options, int stdin_fd);

// {"continue":true} for Cursor's prompt hook, the legacy answer for an old PreToolUse hook, else
// {}.
std::string_view hook_reply_text(const std::optional<std::string>& source,
                                 const json::Node& payload);

// Posts the event's JSON to "/agent/event" on 127.0.0.1 at `port` (0 stands for 27420): 200 ms to
// connect, 250 ms each to write and read, one try, every failure ignored.
void send_agent_event(uint16_t port, const json::Value& event_json);

// What the bridge needs of the settings.
struct BridgeSettings {
  bool mcp_enabled = true;
  uint16_t mcp_port = DEFAULT_MCP_PORT;
};
using BridgeSettingsLoader = std::function<BridgeSettings()>;

// The sink of the headless MCP mode: each event goes to the running app at the settings' port.
AgentEventSink mcp_event_sink(BridgeSettingsLoader load);

// The whole mode. Returns the exit status (always 0).
int run_hook_bridge(std::span<const std::string> args, const BridgeSettingsLoader& load,
                    int stdin_fd = 0, int stdout_fd = 1);

}  // namespace purrlin::agent
