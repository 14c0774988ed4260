// Dragging the pet window: a loop on a worker thread follows the pointer while the button is held,
// keeps the window within reach of the screens, previews the screen edge it would peek from, and
// at the end settles that edge and saves the position.
#pragma once

#include <optional>
#include <string>

#include "app/app.h"
#include "app/dispatcher.h"

namespace purrlin::app {

// `press`: where the button went down (device pixels), for drags the cursor loop starts; without
// it the drag follows a press the page saw. False when the drag could not start.
bool run_native_drag(App& app, std::optional<platform::Point> press);
// Takes the previewed edge: snaps a peeking pet flush to it, stores and announces the edge.
std::string settle_peek_edge(App& app);
std::string resolve_peek_edge_after_drag(App& app);
void set_peek_edge(App& app, const std::string& edge);
void apply_dragging_flag(App& app, bool dragging);

void register_drag_commands(App& app, Dispatcher& dispatcher);

}  // namespace purrlin::app
