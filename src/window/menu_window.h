// The menu window "menu" (the settings page) as the tray opens and closes it: built on first use,
// shown beside the pet, hidden again when it loses the focus.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>

#include "platform/shell.h"
#include "window/windows.h"

namespace purrlin::window {

inline constexpr std::string_view MENU_LABEL = "menu";
inline constexpr int MENU_WIDTH = 298;
inline constexpr int MENU_HEIGHT = 608;
// A focus loss this soon after opening is the opening click itself, not the user leaving.
inline constexpr std::chrono::milliseconds MENU_BLUR_GRACE{360};
inline constexpr double MENU_GAP = 10;

platform::WindowConfig menu_window_config();

// Physical top-left of the menu window: left of the pet when it fits on the screen, else right of
// it, its top at the pet's top; always kept inside the screen's usable area.
platform::Point menu_window_position(const platform::Rect& pet, const platform::Size& menu,
                                     const platform::Rect& screen);

// Opens the menu window (reusing it when it exists). `anchor` is the tray's point when the tray
// opened it; it marks the opening as the tray's.
std::expected<void, std::string> show_menu_window(
    Windows& w, std::optional<std::pair<int32_t, int32_t>> anchor);
void hide_menu_window(Windows& w);

}  // namespace purrlin::window
