#include "app/overlay_wiring.h"

#include <filesystem>
#include <memory>

#include "agent/hook_config.h"
#include "app/dispatcher.h"
#include "app/i18n.h"
#include "app/settings_effects.h"
#include "assets/asset_request.h"
#include "assets/frontend_assets.h"
#include "cats/cat_store.h"
#include "core/event_names.h"
#include "core/files.h"
#include "core/process.h"
#include "input/flags.h"
#include "overlay/live_window.h"
#include "overlay/obs_http.h"
#include "overlay/server.h"
#include "platform/main_thread.h"
#include "wardrobe/files.h"
#include "wardrobe/state.h"
#include "window/pet_window.h"

namespace purrlin::app {

namespace {

constexpr size_t WHALE_MAX = 25165824;

json::Value parse_or(std::string_view text, json::Value fallback) {
  auto v = json::Value::parse(text, nullptr, false);
  if (v.is_discarded()) return fallback;
  return v;
}

std::optional<std::string> whale_model() {
  auto exe = std::filesystem::path(agent::running_executable_path());
  auto bytes = files::read_file(exe.parent_path() / "models" / "blue-fat-fish.glb", WHALE_MAX);
  if (!bytes) return std::nullopt;
  return *bytes;
}

overlay::ObsSources sources(App& app) {
  overlay::ObsSources s;
  s.snapshot = [&app] {
    overlay::SnapshotParts p;
    auto settings = app.state.settings.get();
    auto wardrobe = app.state.wardrobe.get();
    p.settings = settings::settings_to_json_value(settings);
    p.wardrobe = json::Value::parse(wardrobe::wardrobe_json_compact(wardrobe));
    p.cats = parse_or(cats::cat_list_json(cats::load_all_cats()), json::Value::array());
    p.resolved_locale = resolve_locale(settings.language);
    return p;
  };
  s.file = [](std::string_view path) -> std::optional<overlay::ServedFile> {
    static const assets::FrontendAssets store = assets::FrontendAssets::embedded();
    std::string key = "/" + std::string(path);
    auto bytes = store.get(key);
    if (!bytes) return std::nullopt;
    std::string type(assets::content_type_for(std::string_view(key).substr(1), *bytes));
    return overlay::ServedFile{std::string(bytes->begin(), bytes->end()), std::move(type)};
  };
  s.skin_assets = [](const std::string& id) {
    return json::write_compact(wardrobe::load_skin_assets(id));
  };
  s.accessory_spec = [](const std::string& id) -> std::optional<std::string> {
    auto spec = wardrobe::load_wardrobe_accessory_spec(id);
    if (spec.is_null()) return std::nullopt;
    return json::write_compact(spec);
  };
  s.whale_model = whale_model;
  return s;
}

// The pages hear of a change of the server's state with the settings, which they read again.
void follow_server_status(App& app, overlay::ObsServer& server) {
  server.on_status([&app](const overlay::ObsStatus& st) {
    app.windows.overlay_listening = st.running;
    apply_overlay_pet_visibility(app);
    emit_settings(app, app.state.settings.get());
  });
}

// Both live options go off; the settings' subscribers close the window and show the pet.
void turn_live_off(App& app) {
  (void)app.state.settings.apply(
      [](settings::AppSettings& s) -> std::expected<void, std::string> {
        s.liveCaptureEnabled = false;
        s.liveHidePet = false;
        return {};
      },
      settings::Origin::App);
}

// The user closed the live window: after the window's own event, the options follow.
void live_closed_by_user(App& app) {
  app.shell().post([&app] { turn_live_off(app); });
}

overlay::LiveWindowHooks live_hooks(App& app) {
  overlay::LiveWindowHooks h;
  h.quitting = [&app] { return app.state.quit_requested.load(); };
  h.wanted_layout = [&app]() -> std::optional<std::string> {
    return app.state.settings.read([](const settings::AppSettings& s) {
      return s.liveCaptureEnabled ? std::optional(s.keyboardLayout) : std::nullopt;
    });
  };
  h.size_for_layout = [](const std::string& layout) { return window::size_for_scale(layout, 1.0); };
  h.closed_by_user = [&app] { live_closed_by_user(app); };
  h.open_changed = [&app](bool open) {
    app.windows.live_window_shown = open;
    apply_overlay_pet_visibility(app);
  };
  return h;
}

void register_forwarders(App& app) {
  auto& shell = app.shell();
  auto b = app.overlay.broadcaster;
  shell.listen(events::SETTINGS, [b](std::string_view p) { b->forward_settings(p); });
  shell.listen(events::CATS, [b](std::string_view p) { b->forward_cats(p); });
  shell.listen(events::PRIVACY, [b](std::string_view p) { b->forward_privacy(p); });
  shell.listen(events::GAME_ACTIVE, [b](std::string_view p) { b->forward_game_active(p); });
  shell.listen(events::TABLET_ACTIVE, [b](std::string_view p) { b->forward_tablet_active(p); });
  shell.listen(events::GAMEPAD, [b](std::string_view p) { b->forward_gamepad(p); });
  shell.listen(events::WARDROBE, [b](std::string_view p) { b->forward_wardrobe(p); });
}

}  // namespace

void mirror_pet_interaction(App& app, std::string_view payload_json) {
  auto& b = *app.overlay.broadcaster;
  if (b.streams() > 0) b.broadcast("petInteraction", payload_json);
}

namespace {

constexpr std::string_view OBS_TOGGLE = "obs_toggle";
constexpr std::string_view OBS_HIDE_PET = "obs_hide_pet";
constexpr std::string_view OBS_OPEN_BROWSER = "obs_open_browser";
constexpr std::string_view LIVE_TOGGLE = "live_capture_toggle";
constexpr std::string_view LIVE_HIDE_PET = "live_hide_pet";

std::vector<platform::TrayItem> overlay_tray_items(const settings::AppSettings& s) {
  auto t = [&s](std::string_view key) { return translate(s.language, key); };
  uint16_t port = s.obsPort == 0 ? overlay::DEFAULT_OBS_PORT : s.obsPort;
  return {
      {std::string(OBS_TOGGLE),
       translate_with_params(s.language, "tray.obs_toggle", {{"port", std::to_string(port)}}),
       s.obsEnabled},
      {std::string(OBS_HIDE_PET), t("tray.obs_hide_pet"), s.obsHidePet},
      {std::string(OBS_OPEN_BROWSER), t("tray.obs_open_browser"), std::nullopt},
      {std::string(LIVE_TOGGLE), t("tray.live_capture_toggle"), s.liveCaptureEnabled},
      {std::string(LIVE_HIDE_PET), t("tray.live_hide_pet"), s.liveHidePet},
  };
}

void refresh_overlay_tray_menu(App& app) {
  platform::run_on_main(app.shell(), [&app] {
    std::string tray = app.windows.tray_id.get();
    if (tray.empty()) return;
    app.shell().set_tray_submenu(tray, OVERLAY_TRAY_SUBMENU,
                                 overlay_tray_items(app.state.settings.get()));
  });
}

void change(App& app, void (*edit)(settings::AppSettings&)) {
  (void)app.state.settings.apply(
      [edit](settings::AppSettings& s) -> std::expected<void, std::string> {
        edit(s);
        return {};
      },
      settings::Origin::App);
}

// The overlay comes on (its port 0 read as the default) and the browser opens its page.
void open_overlay_in_browser(App& app) {
  uint16_t port = overlay::DEFAULT_OBS_PORT;
  (void)app.state.settings.apply(
      [&port](settings::AppSettings& s) -> std::expected<void, std::string> {
        if (s.obsPort == 0) s.obsPort = overlay::DEFAULT_OBS_PORT;
        s.obsEnabled = true;
        port = s.obsPort;
        return {};
      },
      settings::Origin::App);
  process::open_external(overlay::format_obs_url(port));
}

}  // namespace

void follow_overlay_tray_menu(App& app) {
  app.state.settings.subscribe(
      {"obsEnabled", "obsPort", "obsHidePet", "liveCaptureEnabled", "liveHidePet", "language"},
      [&app](const settings::AppSettings&, const settings::AppSettings&, settings::Origin) {
        refresh_overlay_tray_menu(app);
      });
  refresh_overlay_tray_menu(app);
}

bool on_overlay_tray_item(App& app, std::string_view id) {
  if (id == OBS_TOGGLE) {
    change(app, [](settings::AppSettings& s) { s.obsEnabled = !s.obsEnabled; });
  } else if (id == OBS_HIDE_PET) {
    change(app, [](settings::AppSettings& s) { s.obsHidePet = !s.obsHidePet; });
  } else if (id == OBS_OPEN_BROWSER) {
    open_overlay_in_browser(app);
  } else if (id == LIVE_TOGGLE) {
    change(app, [](settings::AppSettings& s) { s.liveCaptureEnabled = !s.liveCaptureEnabled; });
  } else if (id == LIVE_HIDE_PET) {
    change(app, [](settings::AppSettings& s) { s.liveHidePet = !s.liveHidePet; });
  } else {
    return false;
  }
  return true;
}

void prepare_overlay(App& app, Dispatcher& d) {
  d.set_body("get_obs_status", [&app](const Args&) {
    auto& server = app.overlay.server;
    overlay::ObsStatus st = server ? server->status() : overlay::ObsStatus{};
    json::Value v;
    v["running"] = st.running;
    v["port"] = st.port;
    v["problem"] = st.problem;
    return Outcome(JsonReply{json::write_compact(v)});
  });
  d.set_body("close_live_capture_window", [&app](const Args&) {
    turn_live_off(app);
    if (app.shell().has_window(overlay::LIVE_LABEL))
      app.shell().destroy_window(overlay::LIVE_LABEL);
    return reply_null();
  });
  d.set_body("load_local_whale_avatar", [](const Args&) -> Outcome {
    auto bytes = whale_model();
    if (!bytes || !overlay::is_glb_v2(*bytes))
      return std::unexpected(std::string("whale model not found"));
    return BytesReply{std::move(*bytes)};
  });

  // Built now, started by setup; the settings are followed from the start.
  auto& o = app.overlay;
  o.server = std::make_unique<overlay::ObsServer>(o.broadcaster, sources(app));
  follow_server_status(app, *o.server);
  o.live = std::make_unique<overlay::LiveWindow>(
      app.shell(), app.state.input_flags.overlay.live_window_open, live_hooks(app));
  auto& store = app.state.settings;
  store.subscribe({"obsEnabled", "obsPort"},
                  [&o](const settings::AppSettings&, const settings::AppSettings& now,
                       settings::Origin) { o.server->start(now.obsEnabled, now.obsPort); });
  store.subscribe({}, [&app, &o](const settings::AppSettings& old, const settings::AppSettings& now,
                                 settings::Origin) {
    if (old.liveCaptureEnabled != now.liveCaptureEnabled)
      o.live->sync(now.liveCaptureEnabled, now.keyboardLayout);
    else if (now.liveCaptureEnabled && (old.keyboardLayout != now.keyboardLayout ||
                                        !app.shell().has_window(overlay::LIVE_LABEL)))
      o.live->sync(true, now.keyboardLayout);
  });
}

void start_overlay(App& app) {
  auto& o = app.overlay;
  register_forwarders(app);
  auto s = app.state.settings.get();
  o.server->start(s.obsEnabled, s.obsPort);
  if (s.liveCaptureEnabled) o.live->sync(true, s.keyboardLayout);
}

void stop_overlay(App& app) {
  auto& o = app.overlay;
  if (!o.server) return;
  o.server->on_status({});
  o.server->stop();
}

}  // namespace purrlin::app
