#include "agent/dispatch.h"

#include <memory>

namespace purrlin::agent {

void dispatch_agent_event(const AgentEventOutlets& outlets, const AgentCompanionEvent& event) {
  std::string text = agent_event_json_text(event);
  if (outlets.emit_to_windows) outlets.emit_to_windows(AGENT_EVENT_NAME, text);
  if (outlets.obs_broadcast) outlets.obs_broadcast(OBS_AGENT_EVENT_KIND, text);
}

AgentEventSink dispatching_sink(AgentEventOutlets outlets) {
  auto shared = std::make_shared<const AgentEventOutlets>(std::move(outlets));
  return [shared](const AgentCompanionEvent& e) { dispatch_agent_event(*shared, e); };
}

}  // namespace purrlin::agent
