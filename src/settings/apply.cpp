#include "settings/apply.h"

#include <cmath>

#include "cats/cat_id.h"
#include "settings/hotkey.h"
#include "settings/normalize.h"

namespace purrlin::settings {

std::atomic<bool>& expression_hotkeys_flag() {
  static std::atomic<bool> flag{true};
  return flag;
}

namespace {
bool overlay_hidden(bool obs, bool obs_hide, bool live, bool live_hide) {
  return (obs && obs_hide) || (live && live_hide);
}
}  // namespace

AppSettings apply_settings_patch(SettingsCell& cell, SettingsEffects& fx, AppSettings n) {
  normalize_incoming(n);

  // A plain switch between ordinary cats in 3D lets a running hand-over play on.
  bool abort_handover = cell.with([&](const AppSettings& stored) {
    if (stored == n) return false;
    AppSettings same_breed = n;
    same_breed.catBreed = stored.catBreed;
    bool only_breed = stored == same_breed;
    if (only_breed && n.oskelHandover && n.renderMode != "2d" &&
        !cats::is_special_breed(n.catBreed))
      return cats::is_special_breed(stored.catBreed);
    return true;
  });
  if (abort_handover) fx.abort_handover_stage();
  if (!n.oskelHandover) fx.restore_base_window_width();

  const AppSettings old = cell.get();

  // The menu cannot change the elevated autostart mode.
  n.autostartAdmin = false;
  if (old.autostartAdmin) {
    n.autostart = old.autostart;
    n.autostartAdmin = true;
  } else if (n.autostart != old.autostart && !fx.set_autostart_plist(n.autostart)) {
    n.autostart = old.autostart;
  }

  fx.set_mcp_enabled(n.mcpEnabled);
  expression_hotkeys_flag().store(n.expressionHotkeys);
  if (n.pauseHotkey != old.pauseHotkey) apply_pause_hotkey(n.pauseHotkey);
  fx.start_obs_server(n.obsEnabled, n.obsPort);

  bool hidden_now = overlay_hidden(n.obsEnabled, n.obsHidePet, n.liveCaptureEnabled, n.liveHidePet);
  bool hidden_before =
      overlay_hidden(old.obsEnabled, old.obsHidePet, old.liveCaptureEnabled, old.liveHidePet);
  if (hidden_now != hidden_before && !fx.pause_guard_on()) fx.set_pet_visibility(!hidden_now);

  bool resize = std::fabs(n.scale - old.scale) > 0.005 || n.keyboardLayout != old.keyboardLayout;
  if (n.alwaysOnTop != old.alwaysOnTop || n.yieldOnFullscreen != old.yieldOnFullscreen)
    fx.apply_always_on_top(n.alwaysOnTop, n.yieldOnFullscreen);
  std::optional<std::pair<int32_t, int32_t>> moved;
  if (resize) moved = fx.apply_pet_scale(n.scale, n.keyboardLayout);
  if (moved) {
    n.x = moved->first;
    n.y = moved->second;
  }

  AppSettings stored = cell.with([&](AppSettings& s) {
    n.displayId = s.displayId;
    n.macOriginX = s.macOriginX;
    n.macOriginY = s.macOriginY;
    if (!(resize && !s.displayId)) {
      n.x = s.x;
      n.y = s.y;
    }
    s = n;
    save_settings(s);
    return s;
  });

  bool wardrobe_due = false;
  bool breed_changed = stored.catBreed != old.catBreed;
  if (breed_changed || stored.renderMode != old.renderMode)
    wardrobe_due = fx.sync_wardrobe(stored, breed_changed);

  if (stored.liveCaptureEnabled != old.liveCaptureEnabled) {
    fx.sync_live_capture_window(stored.liveCaptureEnabled, stored.keyboardLayout);
  } else if (stored.liveCaptureEnabled &&
             (stored.keyboardLayout != old.keyboardLayout || !fx.live_window_exists())) {
    fx.sync_live_capture_window(true, stored.keyboardLayout);
  }
  if (wardrobe_due) fx.emit_wardrobe_changed();
  fx.emit_settings(stored);
  if (stored.language != old.language || stored.pauseHotkey != old.pauseHotkey ||
      stored.renderMode != old.renderMode)
    fx.refresh_tray_tooltip();
  if (resize) fx.reposition_popups();
  return stored;
}

}  // namespace purrlin::settings
