#include "app/app_state.h"

namespace purrlin::app {

AppState::AppState(settings::Store& settings, wardrobe::WardrobeState wardrobe_state,
                   std::optional<json::Value> fishing, std::optional<json::Value> knitting)
    : settings(settings),
      wardrobe(std::move(wardrobe_state)),
      mcp_enabled(settings.get().mcpEnabled),
      fishing_snapshot(std::move(fishing)),
      knitting_snapshot(std::move(knitting)) {}

}  // namespace purrlin::app
