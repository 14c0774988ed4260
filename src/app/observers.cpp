#include "app/observers.h"

#include <shared_mutex>

#include "input/flags.h"

namespace purrlin::app {

namespace {
std::shared_mutex frontmost_mu;
FrontmostApp frontmost_record;
std::atomic<int32_t> frontmost_pid_cell{0};
std::atomic<uint64_t> last_space_reshow_ms{0};

DisplaySleepState& sleep_state() {
  static DisplaySleepState s;
  return s;
}
}  // namespace

void record_frontmost_app(const std::optional<FrontmostApp>& app) {
  if (!app) return;
  frontmost_pid_cell.store(app->pid);
  std::unique_lock lock(frontmost_mu);
  frontmost_record = *app;
}

FrontmostApp frontmost_app_snapshot() {
  std::shared_lock lock(frontmost_mu);
  return frontmost_record;
}

int32_t frontmost_pid() {
  return frontmost_pid_cell.load();
}

std::optional<bool> DisplaySleepState::apply(SleepNotice n) {
  std::lock_guard lock(mu_);
  auto away = [&] {
    return screen_locked_ || screens_asleep_ || system_sleeping_ || session_inactive_;
  };
  bool before = away();
  switch (n) {
    case SleepNotice::Locked:
      screen_locked_ = true;
      break;
    case SleepNotice::ScreensAsleep:
      screens_asleep_ = true;
      break;
    case SleepNotice::SystemSleeping:
      system_sleeping_ = true;
      break;
    case SleepNotice::SessionInactive:
      session_inactive_ = true;
      break;
    case SleepNotice::ScreensAwake:
      screens_asleep_ = false;
      break;
    case SleepNotice::SystemAwake:
      screens_asleep_ = system_sleeping_ = false;
      break;
    case SleepNotice::SessionActive:
      screens_asleep_ = system_sleeping_ = session_inactive_ = false;
      break;
    case SleepNotice::Unlocked:
      screen_locked_ = screens_asleep_ = system_sleeping_ = session_inactive_ = false;
      break;
  }
  bool after = away();
  if (after == before) return std::nullopt;
  return after;
}

bool DisplaySleepState::away() const {
  std::lock_guard lock(mu_);
  return screen_locked_ || screens_asleep_ || system_sleeping_ || session_inactive_;
}

// The input consumer's flag: one value, so a sleeping display also lets go of held keys.
std::atomic<bool>& display_asleep() {
  return input::flags().display_asleep;
}

void on_sleep_notice(SleepNotice n, const SleepEffects& fx) {
  on_sleep_notice(sleep_state(), n, fx);
}

void on_sleep_notice(DisplaySleepState& state, SleepNotice n, const SleepEffects& fx) {
  auto changed = state.apply(n);
  if (!changed) return;
  display_asleep().store(*changed);
  if (fx.emit_display_sleep) fx.emit_display_sleep(*changed);
  if (*changed && fx.forced_trim) fx.forced_trim();
}

bool on_space_changed(const SpaceView& v, const SpaceActions& act) {
  if (!v.pet_shown || v.away || !v.always_on_top || v.yield_on_fullscreen || !v.window_known ||
      v.paused || v.dragging)
    return false;
  if (act.on_active_space()) return false;
  act.reapply_and_raise();
  if (act.on_active_space()) return false;
  uint64_t now = act.wall_ms();
  uint64_t last = last_space_reshow_ms.load();
  uint64_t gap = now > last ? now - last : 0;
  if (gap < SPACE_RESHOW_GAP_MS) return false;
  last_space_reshow_ms.store(now);
  act.hide();
  act.reapply_and_raise();
  return true;
}

}  // namespace purrlin::app
