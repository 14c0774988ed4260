// Agent events inside the app: every event made there ends up in the windows and with the overlay
// clients through one dispatcher.
#pragma once

#include <functional>
#include <string_view>

#include "agent/agent_event.h"
#include "core/event_names.h"

namespace purrlin::agent {

inline constexpr std::string_view AGENT_EVENT_NAME = events::AGENT_EVENT;
inline constexpr std::string_view OBS_AGENT_EVENT_KIND = "agentEvent";

// What the app wires in: the shell's emit-to-every-window and the overlay broadcast. Both may be
// called from any thread; either may be left empty (no windows yet, no overlay).
struct AgentEventOutlets {
  std::function<void(std::string_view event_name, std::string_view payload_json)> emit_to_windows;
  std::function<void(std::string_view kind, std::string_view payload_json)> obs_broadcast;
};

// Receives each event a server route or a tool makes (the event is the receiver's).
using AgentEventSink = std::function<void(AgentCompanionEvent)>;

// "nilo-agent-event" to every window and "agentEvent" to overlay clients, each with the event's
// declared-order JSON text.
void dispatch_agent_event(const AgentEventOutlets& outlets, const AgentCompanionEvent& event);

// A sink that dispatches through these outlets.
AgentEventSink dispatching_sink(AgentEventOutlets outlets);

}  // namespace purrlin::agent
