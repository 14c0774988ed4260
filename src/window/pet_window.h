// The pet window "main" as a desktop object: its size, level and workspace behaviour, showing and
// hiding, and the settings that act on the live window.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/desktop.h"
#include "window/pet_placement.h"
#include "window/windows.h"

namespace purrlin::window {

inline constexpr std::string_view PET_LABEL = "main";

// ---- pure rules ----
std::pair<int, int> base_size_for_layout(std::string_view layout);
std::pair<int, int> size_for_scale(std::string_view layout, double scale);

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

// The pet window's configuration as the app creates it at start.
platform::WindowConfig pet_window_config();

// The pet window's frame in device pixels, its scale and whether it shows (main thread).
std::optional<PetFrame> read_pet_frame(Windows& w);
// The frame through the cache when it is good for `max_age`, else read on the main thread (waiting
// up to 500 ms) and cached. `cache` false skips the cache (while a drag moves the window).
std::optional<PetFrame> pet_frame_for_loop(Windows& w, std::chrono::milliseconds max_age,
                                           bool cache);
// Follows the pet window's moves into the frame cache; a change of screen scale takes the bubble
// room back. Registered once by setup.
void watch_pet_window(Windows& w);

// Marks the pet window as prepared by start-up; the observers act on it only then.
void cache_pet_window(Windows& w);
bool pet_window_cached(const Windows& w);

// ---- operations (any thread unless said) ----
void apply_window_level(Windows& w, LevelMode mode);
void reapply_pet_window_level(Windows& w);
void apply_pet_window_behaviour(Windows& w, bool always_on_top, bool yield_on_fullscreen);
void set_pet_window_flags(Windows& w, bool always_on_top, bool yield_on_fullscreen);
void raise_open_popups(Windows& w);
// Popups stay above everything on every workspace; showing one drops the pet a level (main thread).
void configure_popup_window(Windows& w, std::string_view label);
void show_popup_window(Windows& w, std::string_view label);
void set_pet_visibility(Windows& w, bool visible);
// Whether the pet window takes the keyboard when the user clicks it, as a panel does (while the
// pet's game runs); otherwise it never takes the keyboard from the user's work. It never takes
// the keyboard by itself either way.
void set_pet_keyboard_on_click(Windows& w, bool on);
// Whether the overlay's or the live window's hide option hides the pet now: the option is on and
// that output is really running.
bool overlay_hides_pet(Windows& w);
void apply_always_on_top(Windows& w, bool always_on_top, bool yield_on_fullscreen);
// Resizes the pet for the layout and scale, keeping the edge it peeks from (else its right and
// bottom edges) and keeping it on screen.
std::optional<PlacementResult> apply_pet_scale(Windows& w, std::string_view layout, double scale);

}  // namespace purrlin::window
