// The pet window "main" as a desktop object: its size, level and workspace behaviour, showing and
// hiding, and the settings that act on the live window.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/app.h"
#include "platform/desktop.h"

namespace purrlin::window {

inline constexpr std::string_view PET_LABEL = "main";

// ---- pure rules ----
std::pair<int, int> base_size_for_layout(std::string_view layout);
std::pair<int, int> size_for_scale(std::string_view layout, double scale);

inline constexpr int LEVEL_NORMAL = 0;
inline constexpr int LEVEL_FLOATING = 3;
inline constexpr int LEVEL_MODAL_PANEL = 8;
inline constexpr int LEVEL_STATUS = 25;

enum class LevelMode { Normal, PopupBeingShown };
int pet_window_level(bool on_top, LevelMode mode, bool menu_open, bool wardrobe_open,
                     bool fullscreen_yield_active);

// Workspace behaviour bits of the window code (the same numbers as the desktop that defined them).
namespace behaviour {
inline constexpr uint64_t CAN_JOIN_ALL_SPACES = 1, MOVE_TO_ACTIVE_SPACE = 2, MANAGED = 4,
                          TRANSIENT = 8, STATIONARY = 16, FULL_SCREEN_PRIMARY = 128,
                          FULL_SCREEN_AUXILIARY = 256, FULL_SCREEN_NONE = 512, PRIMARY = 65536,
                          AUXILIARY = 131072, CAN_JOIN_ALL_APPLICATIONS = 262144;
}
// The pet's behaviour bits from the current ones; `modern` is the newer rule set (the only one
// this desktop has).
uint64_t pet_behaviour(uint64_t current, bool yield_on_fullscreen, bool modern);
uint64_t popup_behaviour(uint64_t current, bool modern);

// ---- process-wide flags ----
extern std::atomic<bool> PET_ALWAYS_ON_TOP;
extern std::atomic<bool> PET_YIELD_ON_FULLSCREEN;
extern std::atomic<bool> FULLSCREEN_YIELD_ACTIVE;
extern std::atomic<bool> PET_VISIBLE;
// What was last applied to the pet window, for the observers and tests.
extern std::atomic<int> PET_LEVEL;
extern std::atomic<uint64_t> PET_BEHAVIOUR;

// The pet window's configuration as the app creates it at start.
platform::WindowConfig pet_window_config();

// Cached pet window record: filled once by setup; until then absent.
void cache_pet_window(std::string_view label);
bool pet_window_cached();

// ---- operations (any thread unless said) ----
void apply_window_level(app::App& app, LevelMode mode);
void reapply_pet_window_level(app::App& app);
void apply_pet_window_behaviour(app::App& app, bool always_on_top, bool yield_on_fullscreen);
void set_pet_window_flags(app::App& app, bool always_on_top, bool yield_on_fullscreen);
void raise_open_popups(app::App& app);
void set_pet_visibility(app::App& app, bool visible);
void apply_always_on_top(app::App& app, bool always_on_top, bool yield_on_fullscreen);
// Resizes the pet keeping its bottom-left corner; the new physical top-left position.
std::optional<std::pair<int32_t, int32_t>> apply_pet_scale(app::App& app, std::string_view layout,
                                                           double scale);

// Where the pet stands at start: the saved physical position when it lies on a screen, else the
// home corner of the primary screen (28 points from the right, 16 above the bottom of its usable
// area). Physical pixels, top-left origin.
platform::Point start_position(const std::vector<platform::Screen>& screens,
                               std::optional<int32_t> x, std::optional<int32_t> y, int width,
                               int height);

}  // namespace purrlin::window
