#include "app/observers.h"

namespace purrlin::app {

void DesktopWatch::record_frontmost(const std::optional<FrontmostApp>& app) {
  if (!app) return;
  std::lock_guard lock(mu_);
  frontmost_ = *app;
}

FrontmostApp DesktopWatch::frontmost() const {
  std::lock_guard lock(mu_);
  return frontmost_;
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

void on_sleep_notice(DisplaySleepState& state, std::atomic<bool>& published, SleepNotice n,
                     const SleepEffects& fx) {
  auto changed = state.apply(n);
  if (!changed) return;
  published.store(*changed);
  if (fx.emit_display_sleep) fx.emit_display_sleep(*changed);
  if (*changed && fx.forced_trim) fx.forced_trim();
}

bool on_space_changed(const SpaceView& v, const SpaceActions& act,
                      std::atomic<uint64_t>& last_space_reshow_ms) {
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
