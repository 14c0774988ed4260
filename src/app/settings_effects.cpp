#include "app/settings_effects.h"

#include "app/app_tray.h"
#include "app/wardrobe_commands.h"
#include "cats/cat_store.h"
#include "core/event_names.h"
#include "settings/hotkey.h"
#include "window/handover_stage.h"
#include "window/menu_window.h"
#include "window/pet_window.h"

namespace purrlin::app {

using settings::AppSettings;
using settings::Origin;

void emit_settings(App& app, const AppSettings& s) {
  app.shell().emit("", events::SETTINGS, settings::serialize_settings_compact(s));
}

namespace {
CatsAnnouncer::Emit cats_to_pages(App& app) {
  return [&app](std::string_view list) { app.shell().emit("", cats::CATS_EVENT, list); };
}
}  // namespace

void emit_cats_changed(App& app) {
  app.state.cats.announce(cats_to_pages(app));
}

void emit_cats_file_changed(App& app, std::optional<FileStamp> stamp) {
  app.state.cats.file_changed(stamp, cats_to_pages(app));
}

void apply_overlay_pet_visibility(App& app) {
  bool hides = window::overlay_hides_pet(app.windows);
  if (app.windows.overlay_hid_pet.exchange(hides) == hides) return;
  if (!app.state.paused.load()) window::set_pet_visibility(app.windows, !hides);
}

void follow_settings(App& app) {
  auto& store = app.state.settings;
  follow_wardrobe(app);
  store.subscribe({"mcpEnabled"}, [&app](const AppSettings&, const AppSettings& now, Origin) {
    app.state.mcp_enabled = now.mcpEnabled;
  });
  store.subscribe({"expressionHotkeys"},
                  [&app](const AppSettings&, const AppSettings& now, Origin) {
                    app.state.hotkeys.set_expressions(now.expressionHotkeys);
                  });
  store.subscribe({"pauseHotkey"}, [&app](const AppSettings&, const AppSettings& now, Origin) {
    app.state.hotkeys.set_pause(now.pauseHotkey);
  });
  // While the pause guard is on the pet stays hidden whatever the overlay options say.
  store.subscribe({"obsEnabled", "obsHidePet", "liveCaptureEnabled", "liveHidePet"},
                  [&app](const AppSettings&, const AppSettings&, Origin) {
                    apply_overlay_pet_visibility(app);
                  });
  store.subscribe({"alwaysOnTop", "yieldOnFullscreen"}, [&app](const AppSettings&,
                                                               const AppSettings& now, Origin) {
    window::apply_always_on_top(app.windows, now.alwaysOnTop, now.yieldOnFullscreen);
  });
  // The resized pet's origin is kept; a pet on no pinned display also keeps its new position.
  // The popups open beside the pet follow it.
  store.subscribe({"scale", "keyboardLayout"},
                  [&app](const AppSettings& old, const AppSettings& now, Origin origin) {
                    if (!settings::resize_needed(old, now, origin)) return;
                    window::abort_handover_stage(app.windows, app.stage);
                    auto r = window::apply_pet_scale(app.windows, now.keyboardLayout, now.scale);
                    if (r) {
                      (void)app.state.settings.apply(
                          [&](AppSettings& s) -> std::expected<void, std::string> {
                            s.macOriginX = r->origin.x;
                            s.macOriginY = r->origin.y;
                            if (!s.displayId) {
                              s.x = r->x;
                              s.y = r->y;
                            }
                            return {};
                          },
                          Origin::App);
                    }
                    window::move_popups_with_pet(app.windows, app.state.fishing_active.load());
                  });
  // Two changes on two threads may finish in either order: the event carries the latest record.
  store.subscribe({}, [&app](const AppSettings&, const AppSettings&, Origin) {
    emit_settings(app, app.state.settings.get());
  });
  store.subscribe(
      {"language", "pauseHotkey", "renderMode"},
      [&app](const AppSettings&, const AppSettings&, Origin) { refresh_tray_tooltip(app); });
  // A change the user made in a page or through a tool ends a stage made for the old settings (a
  // plain switch of cat is what the film's stage is for), and a window left too wide narrows back.
  // A change of size resized the window itself (above): narrowing it from the old size it still
  // reports would undo that resize.
  store.subscribe({}, [&app](const AppSettings& old, const AppSettings& now, Origin origin) {
    if (origin != Origin::Page && origin != Origin::Tool) return;
    if (settings::ends_handover_stage(old, now))
      window::abort_handover_stage(app.windows, app.stage);
    if (old.scale == now.scale && old.keyboardLayout == now.keyboardLayout)
      window::restore_base_window_width(app.windows, app.stage);
  });
}

}  // namespace purrlin::app
