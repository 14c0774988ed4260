// What a settings change, a reload or a tool call does to the running app.
#pragma once

#include "app/app.h"
#include "app/settings_watcher.h"

namespace purrlin::app {

class AppEffects : public ReloadEffects {
 public:
  explicit AppEffects(App& app) : app_(app) {}
  std::expected<void, std::string> set_autostart_plist(bool on) override;
  void set_mcp_enabled(bool on) override;
  bool pause_guard_on() override;
  void set_pet_visibility(bool visible) override;
  void apply_always_on_top(bool on_top, bool yield) override;
  std::optional<std::pair<int32_t, int32_t>> apply_pet_scale(double scale,
                                                             const std::string& layout) override;
  void emit_settings(const settings::AppSettings& s) override;
  void refresh_tray_tooltip() override;
  std::string load_cats_payload() override;
  void emit_cats_changed(const std::string& payload) override;
  void wake_pet() override;

 private:
  App& app_;
};

// Sends "nilo-settings" with the record to every window and native listener.
void emit_settings(App& app, const settings::AppSettings& s);

}  // namespace purrlin::app
