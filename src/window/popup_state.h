// What the subsystem keeps about one popup window (the menu, the wardrobe): whether the page and
// the native window are open, the build in progress, the focus, and when it last opened. Page,
// cursor and timer threads read it while the main thread changes it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string_view>

#include "core/guarded.h"

namespace purrlin::window {

using Instant = std::chrono::steady_clock::time_point;

inline constexpr std::string_view MENU_LABEL = "menu";
inline constexpr std::string_view WARDROBE_LABEL = "wardrobe";

// Ten seconds before now: a start-up time that no grace or repeat guard takes for a recent one.
inline Instant long_ago() {
  return std::chrono::steady_clock::now() - std::chrono::seconds(10);
}

struct PopupState {
  explicit PopupState(std::string_view label) : label(label) {}
  PopupState(const PopupState&) = delete;
  PopupState& operator=(const PopupState&) = delete;

  const std::string_view label;
  std::atomic<bool> open{false};          // as the page sees it
  std::atomic<bool> window_shown{false};  // the native window shows
  std::atomic<bool> window_creating{false};
  std::atomic<bool> focused{false};
  // Bumped on every opening and hiding: a release timer acts only when nothing happened since.
  std::atomic<uint64_t> generation{0};
  Guarded<Instant> opened_at{long_ago()};
};

struct MenuState : PopupState {
  MenuState() : PopupState(MENU_LABEL) {}
  // Opened from the tray icon, and when it was last hidden: a tray click just after a hide
  // is the click that hid it.
  std::atomic<bool> from_tray{false};
  Guarded<Instant> hidden_at{long_ago()};
};

struct WardrobeState : PopupState {
  WardrobeState() : PopupState(WARDROBE_LABEL) {}
  // The wardrobe page, or the menu's wardrobe strip, keeps its popup open while the focus leaves
  // for a moment (a file dialog).
  std::atomic<bool> keep_open{false};
};

}  // namespace purrlin::window
