// The live capture window: a borderless window "live" showing the overlay page in its in-app mode
// on a chroma colour, for streaming programs that capture a window.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "platform/window_host.h"

namespace purrlin::overlay {

inline constexpr std::string_view LIVE_LABEL = "live";
inline constexpr std::string_view LIVE_URL = "obs.html?live=1";
inline constexpr std::string_view LIVE_TITLE = "Purrlin Live";

struct LiveWindowHooks {
  std::function<bool()> quitting;
  // The keyboard layout while liveCaptureEnabled is on, nothing while it is off.
  std::function<std::optional<std::string>()> wanted_layout;
  // The pet's base size for a layout at scale 1.
  std::function<std::pair<int, int>(const std::string& layout)> size_for_layout;
  // The user closed the window: the settings follow.
  std::function<void()> closed_by_user;
  // After the window opened or closed (for the pet's visibility).
  std::function<void(bool open)> open_changed;
};

class LiveWindow {
 public:
  // `open` is the flag the input threads read.
  LiveWindow(platform::WindowHost& windows, std::atomic<bool>& open, LiveWindowHooks hooks);
  ~LiveWindow();

  // Brings the window in line with the setting; never waits for the window to be built.
  void sync(bool enabled, const std::string& layout);
  bool is_open() const { return open_.load(); }
  // Waits for a build in progress (the app's exit, tests).
  void join();

 private:
  void build(const std::string& layout);
  void set_open(bool open);
  platform::WindowHost& windows_;
  std::atomic<bool>& open_;
  LiveWindowHooks hooks_;
  std::atomic<bool> busy_{false};
  std::atomic<int> builders_{0};
};

}  // namespace purrlin::overlay
