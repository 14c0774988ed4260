#include "app/app_effects.h"

#include "app/app_tray.h"
#include "app/run_events.h"
#include "cats/cat_store.h"
#include "settings/autostart.h"
#include "window/pet_window.h"

namespace purrlin::app {

void emit_settings(App& app, const settings::AppSettings& s) {
  app.shell().emit("", "nilo-settings", settings::serialize_settings_compact(s));
}

std::expected<void, std::string> AppEffects::set_autostart_plist(bool on) {
  return settings::set_autostart_plist(on);
}
void AppEffects::set_mcp_enabled(bool on) {
  app_.state.mcp_enabled = on;
}
bool AppEffects::pause_guard_on() {
  return app_.state.paused.load();
}
void AppEffects::set_pet_visibility(bool visible) {
  window::set_pet_visibility(app_, visible);
}
void AppEffects::apply_always_on_top(bool on_top, bool yield) {
  window::apply_always_on_top(app_, on_top, yield);
}
std::optional<std::pair<int32_t, int32_t>> AppEffects::apply_pet_scale(double scale,
                                                                       const std::string& layout) {
  return window::apply_pet_scale(app_, layout, scale);
}
void AppEffects::emit_settings(const settings::AppSettings& s) {
  app::emit_settings(app_, s);
}
void AppEffects::refresh_tray_tooltip() {
  app::refresh_tray_tooltip(app_);
}
std::string AppEffects::load_cats_payload() {
  return cats::cat_list_json(cats::load_all_cats());
}
void AppEffects::emit_cats_changed(const std::string& payload) {
  app_.shell().emit("", cats::CATS_EVENT, payload);
}
void AppEffects::wake_pet() {
  wake_pet_task(app_);
}

}  // namespace purrlin::app
