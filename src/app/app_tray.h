// The tray icon of the running app: built once at setup, its texts following the language and the
// pause, a click opening or closing the menu window.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "app/tray.h"
#include "platform/desktop.h"

namespace purrlin::app {

// Builds "nilo-tray" and keeps its tooltip in step with changes of the cats.
std::expected<void, std::string> build_tray_icon(App& app, std::string_view language);

// Sets the tooltip and the labels of the menu's entries from the current settings and pause flag;
// does nothing before the icon exists.
void refresh_tray_tooltip(App& app);

// The anchor of a click at the physical pointer position `click` (top-left origin of the primary
// screen), in the window code's points (bottom-left origin, y up).
std::optional<Anchor> tray_click_anchor(const std::vector<platform::Screen>& screens,
                                        platform::Point click);

// Opens or closes the menu window as a click on the icon asks.
void run_menu_task_toggle(App& app, std::optional<Anchor> anchor);

}  // namespace purrlin::app
