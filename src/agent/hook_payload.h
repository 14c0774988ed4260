// Turns a coding agent's hook payload, with the hints its caller knows better, into one agent
// event, or decides that it is not worth a bubble.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "agent/agent_event.h"
#include "core/json.h"

namespace purrlin::agent {

struct HookHints {
  std::optional<std::string> source;
  std::optional<std::string> session;
  std::optional<std::string> status;  // a status word, not an event name
  std::optional<std::string> text;
};

// classify_hook_payload, then the payload's usage attached.
std::optional<AgentCompanionEvent> agent_event_from_hook(const json::Node& payload,
                                                         const HookHints& hints);
std::optional<AgentCompanionEvent> classify_hook_payload(const json::Node& payload,
                                                         const HookHints& hints);

// The payload's permission mode or approval policy lets the agent go on without asking.
bool permission_mode_auto_approves(const json::Node& payload);
// The tool asks the user something (so the agent waits for them).
bool is_ask_user_tool(std::string_view name);
// The bubble text for an agent using this tool.
std::string tool_status_text(std::string_view name);

}  // namespace purrlin::agent
