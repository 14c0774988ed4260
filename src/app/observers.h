// Keeping the app in step with the desktop around it: the application in front, whether the
// user's session is away (locked, asleep, switched out), and the pet left behind on another
// workspace. All handlers run on the main thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace purrlin::app {

// ---- the application in front ----
struct FrontmostApp {
  int32_t pid = 0;
  std::string bundle_id;  // the desktop's closest thing: the window class
  std::string name;
  bool operator==(const FrontmostApp&) const = default;
};

// ---- session away ----
enum class SleepNotice {
  Locked,
  ScreensAsleep,
  SystemSleeping,
  SessionInactive,
  ScreensAwake,
  SystemAwake,
  SessionActive,
  Unlocked
};

class DisplaySleepState {
 public:
  // The new away value when this notice changed it.
  std::optional<bool> apply(SleepNotice n);
  bool away() const;

 private:
  mutable std::mutex mu_;
  bool screen_locked_ = false, screens_asleep_ = false, system_sleeping_ = false,
       session_inactive_ = false;
};

struct SleepEffects {
  std::function<void(bool asleep)> emit_display_sleep;  // events::DISPLAY_SLEEP to "main"
  std::function<void()> forced_trim;
};
// Feeds one notice to `state`; on a change publishes it in `published` (read by idle loops without
// a lock), tells the pet page and, when the session went away, trims memory at once.
void on_sleep_notice(DisplaySleepState& state, std::atomic<bool>& published, SleepNotice n,
                     const SleepEffects& fx);

// ---- the pet left on another workspace ----
struct SpaceView {
  bool pet_shown;
  bool away;
  bool always_on_top;
  bool yield_on_fullscreen;
  bool window_known;
  bool paused;
  bool dragging;
};
struct SpaceActions {
  std::function<bool()> on_active_space;
  // Re-applies the always-on-top behaviour and raises the window.
  std::function<void()> reapply_and_raise;
  std::function<void()> hide;
  std::function<uint64_t()> wall_ms;
};
inline constexpr uint64_t SPACE_RESHOW_GAP_MS = 1000;
// Brings the pet back when the user switched workspaces and left it behind; a hide-and-show
// cycle at most once a second (`last_reshow_ms` holds the last one). Returns whether the window
// was hidden and shown again.
bool on_space_changed(const SpaceView& v, const SpaceActions& act,
                      std::atomic<uint64_t>& last_space_reshow_ms);

// What the observers keep of the desktop around the app; the app owns one for its whole run.
class DesktopWatch {
 public:
  // Nothing leaves the record as it was.
  void record_frontmost(const std::optional<FrontmostApp>& app);
  FrontmostApp frontmost() const;

  DisplaySleepState sleep;
  std::atomic<uint64_t> last_space_reshow_ms{0};
  // The desktop's events are subscribed to once.
  std::atomic<bool> installed{false};

 private:
  mutable std::mutex mu_;
  FrontmostApp frontmost_;
};

}  // namespace purrlin::app
