#include "app/commands.h"

#include <cmath>
#include <thread>

#include "agent/hook_config.h"
#include "app/activity_commands.h"
#include "app/i18n.h"
#include "app/idle_trim.h"
#include "app/overlay_wiring.h"
#include "app/pause_guard.h"
#include "app/run_events.h"
#include "app/settings_effects.h"
#include "assets/app_version.h"
#include "cats/cat_store.h"
#include "core/event_names.h"
#include "core/files.h"
#include "core/process.h"
#include "core/text.h"
#include "input/flags.h"
#include "overlay/obs_http.h"
#include "platform/main_thread.h"
#include "settings/autostart.h"
#include "settings/hotkey.h"
#include "settings/normalize.h"
#include "settings/patch.h"
#include "updater/endpoints.h"
#include "window/bubble_headroom.h"
#include "window/handover_stage.h"
#include "window/pet_window.h"

namespace purrlin::app {

namespace {

// Addresses of the maker's sites that pages may open.
constexpr std::string_view SKILL_PLAZA_URL = "https://purrlin.app/skills/";

Outcome reply_settings(const settings::AppSettings& s) {
  return JsonReply{settings::serialize_settings_compact(s)};
}

Outcome reply_bool(bool b) {
  return JsonReply{b ? "true" : "false"};
}

Outcome pet_runtime_status(App& app) {
  json::Ordered o;
  o["visible"] = is_pet_window_visible(app);
  o["pausedGuard"] = app.state.paused.load();
  return JsonReply{json::write_compact(o)};
}

}  // namespace

std::string mcp_config_text(const std::string& exe) {
  json::Value doc;
  doc["mcpServers"]["purrlin"]["args"] = json::Value::array({"--mcp"});
  doc["mcpServers"]["purrlin"]["command"] = exe;
  return json::write_pretty(doc);
}

uint32_t update_banner_height(bool open, std::optional<double> height_log) {
  if (!open) return 54;
  double h = std::round(height_log.value_or(54.0));
  if (!std::isfinite(h)) h = 54;
  return static_cast<uint32_t>(std::clamp(h, 54.0, 240.0));
}

std::optional<std::string> canonical_emotion(std::string_view raw) {
  static const std::pair<std::string_view, std::string_view> TABLE[] = {
      {"happy", "happy"},     {"pet", "happy"},   {"angry", "angry"}, {"cross", "angry"},
      {"boop", "boop"},       {"sneeze", "boop"}, {"chin", "chin"},   {"heart", "chin"},
      {"hearts", "chin"},     {"dizzy", "dizzy"}, {"sleep", "sleep"}, {"nap", "sleep"},
      {"curious", "curious"}, {"wake", "wake"},   {"reset", "wake"},
  };
  auto key = text::ascii_lower(text::trim(raw));
  for (const auto& [word, emotion] : TABLE)
    if (key == word) return std::string(emotion);
  return std::nullopt;
}

std::string release_page_for(const std::optional<std::string>& url) {
  return updater::release_page_for(updater::endpoints_from_environment(), url);
}

platform::CommandHandler command_handler(Dispatcher& dispatcher) {
  return [&dispatcher](platform::Call&& pc) {
    Call call{pc.command, std::nullopt, "", pc.window,
              ReplyHandle([reply = pc.reply](bool ok, const Reply& r) {
                if (!ok) return reply.error(std::get<JsonReply>(r).json);
                if (auto* j = std::get_if<JsonReply>(&r)) return reply.ok_json(j->json);
                reply.ok_bytes(std::get<BytesReply>(r).bytes);
              })};
    if (pc.args_json) {
      // A text that is no JSON reads as an empty argument list: its keys are then missing.
      call.args = json::parse_value(*pc.args_json).value_or(json::Value::object());
    } else {
      call.bytes = pc.body.value_or("");
    }
    return dispatcher.invoke_handler(std::move(call));
  };
}

void register_shell_commands(App& app, Dispatcher& d) {
  auto& state = app.state;
  auto& shell = app.shell();

  // ---- settings ----
  d.set_body("get_settings", [&](const Args&) { return reply_settings(state.settings.get()); });
  d.set_body("update_settings", [&](const Args& a) -> Outcome {
    auto record = settings::settings_from_json_value(a.value("patch"));
    if (!record) return std::unexpected(arg_error(a.command, "patch", record.error()));
    // A page names the keys it changed, so that its copy of the rest does not undo another
    // writer's change made a moment before.
    std::optional<std::vector<std::string>> changed;
    if (a.value("changed").is_array()) changed = a.texts("changed");
    // What the change does to the windows, the subscribers do (app/settings_effects.cpp). A
    // change the store refused (the file could not be read) is the page's to hear of.
    auto applied = settings::apply_patch(
        state.settings, settings::page_patch(*record, changed ? &*changed : nullptr),
        settings::Origin::Page, settings::set_autostart_plist);
    if (!applied) return std::unexpected(applied.error());
    return reply_settings(state.settings.get());
  });
  d.set_body("set_autostart_mode", [&](const Args& a) -> Outcome {
    auto r = settings::apply_autostart_mode(state.settings, a.boolean("autostart"));
    if (!r) return std::unexpected(r.error());
    return reply_settings(*r);
  });

  // ---- status answers ----
  d.set_body("get_resolved_locale",
             [](const Args&) { return reply_text(detect_system_language()); });
  d.set_body("get_app_version", [](const Args&) { return reply_text(APP_VERSION); });
  // No administrator mode here; the input diagnosis is what the menu may offer.
  d.set_body("get_admin_status", [](const Args&) {
    json::Ordered o;
    o["supported"] = false;
    o["elevated"] = false;
    o["macInputDiag"] = true;
    o["linuxWaylandInputHint"] = false;
    return JsonReply{json::write_compact(o)};
  });
  d.set_body("get_pause_hotkey_status", [&app](const Args&) {
    return reply_text(app.state.hotkeys.pause_active() ? "active" : "disabled");
  });
  d.set_body("get_pet_runtime_status", [&](const Args&) { return pet_runtime_status(app); });
  d.set_body("toggle_pause_guard_from_menu", [&](const Args&) {
    toggle_pause_guard(app);
    return pet_runtime_status(app);
  });
  d.set_body("set_pet_visible_from_menu", [&](const Args& a) {
    bool visible = a.boolean("visible");
    if (visible) {
      if (state.paused.load()) set_pause_guard(app, false);
      if (state.settings.read([](const auto& s) { return s.obsHidePet || s.liveHidePet; })) {
        (void)state.settings.apply(
            [](settings::AppSettings& s) -> std::expected<void, std::string> {
              s.obsHidePet = false;
              s.liveHidePet = false;
              return {};
            },
            settings::Origin::App);
      }
    }
    window::set_pet_visibility(app.windows, visible);
    return pet_runtime_status(app);
  });
  d.set_body("get_mcp_config", [](const Args&) {
    return reply_text(mcp_config_text(agent::running_executable_path()));
  });
  d.set_body("get_obs_url", [&](const Args&) {
    return reply_text(
        overlay::format_obs_url(state.settings.read([](const auto& s) { return s.obsPort; })));
  });
  d.set_body("is_win7_ulw_mode", [](const Args&) { return reply_bool(false); });
  d.set_body("win7_present_frame", [](const Args&) { return reply_null(); });
  d.set_body("win7_sync_overlay", [](const Args&) { return reply_null(); });
  d.set_body("trim_idle_memory", [&](const Args& a) {
    app.trimmer.trim(a.opt_boolean("force").value_or(false));
    return reply_null();
  });
  d.set_body("quit_app", [&](const Args&) {
    quit_app(app);
    return reply_null();
  });

  // ---- flags the pages keep ----
  d.set_body("set_menu_open", [&](const Args& a) {
    app.windows.menu.open = a.boolean("open");
    return reply_null();
  });
  d.set_body("set_wardrobe_keep_open", [&](const Args& a) {
    app.windows.wardrobe.keep_open = a.boolean("keep");
    return reply_null();
  });
  d.set_body("set_treat_active", [&](const Args& a) {
    state.treat_active = a.boolean("active");
    return reply_null();
  });
  d.set_body("set_agent_bubble_headroom", [&app](const Args& a) -> Outcome {
    // A drag moves the window under the page's feet: its wish is answered as overtaken.
    if (app.state.dragging)
      return JsonReply{window::insets_log_json(window::stale_log(app.headroom))};
    double top = a.number("requestedLog");
    double side = a.opt_number("requestedHorizLog").value_or(0);
    auto epoch = a.opt_uint("expectedEpoch");
    bool stage_active = window::stage_active(app.stage);
    using Result = std::expected<window::BubbleInsetsLog, std::string>;
    auto result = platform::run_on_main_and_wait<Result>(
        app.shell(), std::function<Result()>([&app, epoch, top, side, stage_active] {
          return window::apply_bubble_headroom(app.windows, app.headroom, epoch, top, side,
                                               !stage_active);
        }));
    if (!result) return std::unexpected(std::string("Failed to apply macOS bubble headroom"));
    if (!*result) return std::unexpected((*result).error());
    return JsonReply{window::insets_log_json(**result)};
  });
  d.set_body("set_headroom_banner_open", [&](const Args& a) {
    state.headroom_banner_open = a.boolean("open");
    return reply_null();
  });
  d.set_body("set_fishing_active", [&](const Args& a) {
    bool active = a.boolean("active");
    set_fishing_active(app, active);
    if (active) window::abort_handover_stage(app.windows, app.stage);
    return reply_null();
  });
  d.set_body("set_update_banner_open", [&](const Args& a) {
    bool open = a.boolean("open");
    state.update_banner_open = open;
    state.update_banner_height = update_banner_height(open, a.opt_number("heightLog"));
    return reply_null();
  });
  d.set_body("set_tail_picker_bounds", [&](const Args& a) {
    state.tail_picker_bounds.set(a.has("bounds") ? std::optional(a.value("bounds")) : std::nullopt);
    return reply_null();
  });

  // ---- flags of other parts of the app ----
  d.set_body("get_game_active", [&](const Args&) {
    return reply_bool(state.input_flags.foreground.game_active.load());
  });
  d.set_body("get_gpu_eco_active",
             [&](const Args&) { return reply_bool(state.input_flags.foreground.game_or_gpu()); });
  d.set_body("get_tablet_active", [&](const Args&) {
    return reply_bool(state.input_flags.foreground.tablet_active.load());
  });

  // ---- pages opened on request ----
  d.set_body("open_release_page", [](const Args& a) {
    process::open_external(release_page_for(a.opt_text("url")));
    return reply_null();
  });
  d.set_body("skills_open_plaza_url", [](const Args&) {
    process::open_external(std::string(SKILL_PLAZA_URL));
    return reply_null();
  });

  // ---- reads of other stores ----
  d.set_body("get_cats", [](const Args&) {
    return Outcome(JsonReply{cats::cat_list_json(cats::load_all_cats())});
  });
  d.set_body("get_agent_hooks_config", [&](const Args&) {
    auto s = state.settings.get();
    return reply_text(agent::get_agent_hooks_config(files::app_data_dir(), s.mcpPort,
                                                    resolve_locale(s.language), APP_VERSION,
                                                    agent::running_executable_path()));
  });

  // ---- shell tasks ----
  d.set_body("preview_scale", [&](const Args& a) {
    double v = std::clamp(a.number("scale"), 0.2, 1.5);
    shell.emit("", events::SCALE_PREVIEW, json::format_f64(std::isfinite(v) ? v : 1.0));
    return reply_null();
  });
  d.set_body("preview_opacity", [&](const Args& a) {
    shell.emit("", events::OPACITY_PREVIEW,
               json::format_f64(settings::normalize_opacity(a.number("opacity"))));
    return reply_null();
  });
  d.set_body("preview_sound_volume", [&](const Args& a) {
    json::Value o;
    o["muted"] = a.boolean("muted");
    o["volume"] = settings::normalize_volume(a.number("volume"));
    shell.emit("", events::VOLUME_PREVIEW, json::write_compact(o));
    return reply_null();
  });
  d.set_body("broadcast_pet_interaction", [&](const Args& a) {
    auto payload = json::write_compact(a.value("payload"));
    if (a.opt_boolean("excludeMain").value_or(false)) {
      if (shell.has_window("live")) shell.emit("live", events::PET_INTERACTION, payload);
    } else {
      shell.emit("", events::PET_INTERACTION, payload);
    }
    mirror_pet_interaction(app, payload);
    return reply_null();
  });
  d.set_body("trigger_pet_emotion", [&](const Args& a) {
    if (auto emotion = canonical_emotion(a.text("emotion"))) {
      json::Ordered o;
      o["emotion"] = *emotion;
      o["kind"] = "emotion";
      o["source"] = "menu";
      std::string payload = json::write_compact(o);
      mirror_pet_interaction(app, payload);
      shell.emit("", events::PET_INTERACTION, payload);
    }
    return reply_null();
  });
  // Running with raised rights is another platform's mode; here there is nothing to restart.
  d.set_body("restart_as_admin", [](const Args&) { return reply_null(); });
  d.set_body("linux_grant_input_access", [](const Args&) -> Outcome {
    return std::unexpected(std::string("unsupported platform"));
  });
  d.set_body("create_desktop_shortcut", [](const Args&) {
    return reply_text("Desktop shortcut is managed via Applications on this OS");
  });
}

}  // namespace purrlin::app
