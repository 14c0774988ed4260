// The window subsystem's handle: the desktop it works on, the settings it follows, and the state
// it owns (which popups are open and since when, and what was last applied to the pet window).
// The app builds one at start; it lives until the process ends, so threads may keep a reference.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/guarded.h"
#include "platform/desktop.h"
#include "platform/shell.h"
#include "settings/store.h"
#include "window/popup_state.h"
#include "window/stage_state.h"

namespace purrlin::window {

inline constexpr int LEVEL_NORMAL = 0;
inline constexpr int LEVEL_FLOATING = 3;
inline constexpr int LEVEL_STATUS = 25;

// Delayed work of the subsystem (popup release timers) runs on its own threads; closing the gate
// cancels what still waits and lets running work finish first.
class TimerGate {
 public:
  // Waits `delay` and then runs `work`, unless the gate closes first. False when it was closed.
  bool after(std::chrono::milliseconds delay, const std::function<void()>& work);
  void close();

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool closed_ = false;
  int busy_ = 0;
};

// The pet window's frame as the cursor loop needs it, kept between window events so the loop need
// not ask the main thread on every look. Programmatic moves mark it stale; the pet window's events
// refresh it; hiding and showing the pet set `visible`.
struct PetFrame {
  platform::Rect frame;  // device pixels: position and size
  double scale = 1;
  bool visible = false;
};
class PetFrameCache {
 public:
  using Clock = std::chrono::steady_clock;
  void store(const PetFrame& f, Clock::time_point now);
  // Updates a valid entry only: an invalidated one waits for the next full read.
  void refresh(const PetFrame& f, Clock::time_point now);
  void invalidate();
  void set_visible(bool visible);
  // The entry when valid and not older than `max_age`.
  std::optional<PetFrame> fresh(Clock::time_point now, std::chrono::milliseconds max_age) const;

 private:
  mutable std::mutex m_;
  std::optional<PetFrame> entry_;
  Clock::time_point at_{};
};

struct Windows {
  Windows(platform::Shell& shell, platform::Desktop& desktop, settings::Store& settings,
          BubbleHeadroom& headroom, HandoverStage& stage);
  ~Windows();
  Windows(const Windows&) = delete;
  Windows& operator=(const Windows&) = delete;

  platform::Shell& shell;
  platform::Desktop& desktop;
  settings::Store& settings;
  // Room for the speech bubbles: moves, resizes and drags of the pet take it back first.
  BubbleHeadroom& headroom;
  // The hand-over stage: while it widens the window, the popups still stand beside the cat.
  HandoverStage& stage;
  PetFrameCache frame_cache;

  // The popups, and both of them for what is done alike to each.
  MenuState menu;
  WardrobeState wardrobe;
  std::array<PopupState*, 2> popups() { return {&menu, &wardrobe}; }

  // The pet window: set once start-up has prepared it, and what was last applied to it.
  std::atomic<bool> pet_prepared{false};
  std::atomic<bool> pet_always_on_top{true};
  std::atomic<bool> pet_yield_on_fullscreen{false};
  std::atomic<bool> fullscreen_yield_active{false};
  std::atomic<bool> pet_visible{false};
  // The overlay server listens and the live window is open: only then may their options hide
  // the pet.
  std::atomic<bool> overlay_listening{false};
  std::atomic<bool> live_window_shown{false};
  std::atomic<bool> overlay_hid_pet{false};  // what the two last asked of the pet
  std::atomic<int> pet_level{LEVEL_STATUS};
  std::atomic<uint64_t> pet_behaviour{0};

  // A drag loop runs; the last drag from a press already settled the peek edge.
  std::atomic<bool> native_drag_active{false};
  std::atomic<bool> native_drag_settled{false};
  // The edge the pet peeks from ("left", "right" or "none"), and the one a drag previews.
  Guarded<std::string> peek_edge{"none"};
  Guarded<std::string> peek_preview{"none"};
  // The tray whose display submenu follows the displays; empty until the tray exists.
  Guarded<std::string> tray_id;

  std::shared_ptr<TimerGate> timers = std::make_shared<TimerGate>();
};

}  // namespace purrlin::window
