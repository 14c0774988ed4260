// Carrying a whole new settings record over to the running app.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>

#include "settings/store.h"

namespace purrlin::settings {

// What the rest of the app does when settings change. Each piece of the app that owns an effect
// overrides its hook; a hook nobody owns yet does nothing.
class SettingsEffects {
 public:
  virtual ~SettingsEffects() = default;
  virtual void abort_handover_stage() {}
  virtual void restore_base_window_width() {}
  virtual std::expected<void, std::string> set_autostart_plist(bool) { return {}; }
  virtual void set_mcp_enabled(bool) {}
  virtual void start_obs_server(bool /*enabled*/, uint16_t /*port*/) {}
  virtual bool pause_guard_on() { return false; }
  virtual void set_pet_visibility(bool) {}
  virtual void apply_always_on_top(bool /*on_top*/, bool /*yield_on_fullscreen*/) {}
  // Resizes the main window when it exists; its new position when it has one.
  virtual std::optional<std::pair<int32_t, int32_t>> apply_pet_scale(double, const std::string&) {
    return std::nullopt;
  }
  // Re-applies the wardrobe to a changed cat or render mode; true when "nilo-wardrobe" is due.
  virtual bool sync_wardrobe(const AppSettings& /*now*/, bool /*breed_changed*/) { return false; }
  virtual void emit_wardrobe_changed() {}
  virtual bool live_window_exists() { return false; }
  virtual void sync_live_capture_window(bool /*enabled*/, const std::string& /*layout*/) {}
  virtual void emit_settings(const AppSettings&) {}
  virtual void refresh_tray_tooltip() {}
  // Moves the visible menu (unless it is anchored at the tray) and wardrobe beside the new pet.
  virtual void reposition_popups() {}
};

// The body of update_settings: normalises `incoming`, keeps what belongs to the pet window,
// stores and saves it, applies every difference and announces it. Returns the stored record.
AppSettings apply_settings_patch(SettingsCell& cell, SettingsEffects& fx, AppSettings incoming);

}  // namespace purrlin::settings
