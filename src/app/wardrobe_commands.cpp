#include "app/wardrobe_commands.h"

#include <algorithm>

#include "app/settings_effects.h"
#include "cats/cat_id.h"
#include "core/event_names.h"
#include "core/process.h"
#include "core/text.h"
#include "settings/settings.h"
#include "wardrobe/edits.h"
#include "wardrobe/files.h"
#include "wardrobe/imports.h"
#include "wardrobe/plaza_url.h"
#include "wardrobe/repair.h"
#include "window/handover_stage.h"
#include "window/menu_window.h"

namespace purrlin::app {

namespace {

using settings::AppSettings;
using wardrobe::WardrobeState;

void emit_wardrobe(App& app, const WardrobeState& w) {
  app.shell().emit("", events::WARDROBE, wardrobe::wardrobe_json_compact(w));
}

Outcome reply_wardrobe(const WardrobeState& w) {
  return JsonReply{wardrobe::wardrobe_json_compact(w)};
}

Outcome reply_pair(const AppSettings& s, const WardrobeState& w) {
  return JsonReply{"[" + settings::serialize_settings_compact(s) + "," +
                   wardrobe::wardrobe_json_compact(w) + "]"};
}

// Changes the settings with the wardrobe's own changes already sent, so the follower stays out;
// the store sends "nilo-settings". The settings as stored.
AppSettings change_settings(App& app, const std::function<void(AppSettings&)>& edit) {
  auto r = app.state.settings.apply(
      [&](AppSettings& s) -> std::expected<void, std::string> {
        edit(s);
        return {};
      },
      settings::Origin::Wardrobe);
  return r ? r->now : app.state.settings.get();
}

// The render mode an imported skin makes the pet use, if any.
std::optional<std::string> skin_render_mode(const wardrobe::ImportedSkin& s) {
  if (s.hasSprite2D || (s.hasCustomParts2D && !s.hasCustomParts3D) || s.preferredMode == "2d")
    return "2d";
  if (s.hasProcedural3D || s.hasGlb3D || s.preferredMode == "3d") return "3d";
  return std::nullopt;
}

}  // namespace

void follow_wardrobe(App& app) {
  app.state.settings.subscribe(
      {"catBreed", "renderMode"},
      [&app](const AppSettings& old, const AppSettings& now, settings::Origin origin) {
        if (origin == settings::Origin::Wardrobe) return;
        auto copy = app.state.wardrobe.with([&](WardrobeState& w) -> std::optional<WardrobeState> {
          bool imported = std::any_of(w.importedSkins.begin(), w.importedSkins.end(),
                                      [&](const auto& s) { return s.id == now.catBreed; });
          if (old.catBreed == now.catBreed && imported) return std::nullopt;
          wardrobe::normalize_render_mode(w, now.catBreed, now.renderMode);
          (void)wardrobe::save_wardrobe_state(w);
          return w;
        });
        if (copy) emit_wardrobe(app, *copy);
      });
}

void register_wardrobe_commands(App& app, Dispatcher& d) {
  auto& store = app.state.wardrobe;

  d.set_body("get_wardrobe_state", [&store](const Args&) { return reply_wardrobe(store.get()); });
  d.set_body("get_wardrobe_skin_assets", [](const Args& a) {
    return Outcome(JsonReply{json::write_compact(wardrobe::load_skin_assets(a.text("id")))});
  });
  d.set_body("get_wardrobe_accessory_spec", [](const Args& a) {
    return Outcome(
        JsonReply{json::write_compact(wardrobe::load_wardrobe_accessory_spec(a.text("id")))});
  });
  d.set_body("open_plaza_url", [](const Args& a) -> Outcome {
    std::string url(text::trim(a.text("url")));
    if (!wardrobe::plaza_url_allowed(url))
      return std::unexpected(
          std::string("仅允许打开 http://127.0.0.1、http://localhost 或 https:// 链接"));
    process::open_external(url);
    return reply_null();
  });

  d.set_body("open_wardrobe_window", [&app](const Args& a) -> Outcome {
    std::optional<window::VisualBounds> bounds;
    if (a.has("visualBounds"))
      bounds = window::visual_bounds_from_json(json::write_compact(a.value("visualBounds")));
    auto r = window::show_wardrobe_window(app.windows, bounds);
    if (!r) return std::unexpected(r.error());
    return reply_null();
  });
  d.set_body("close_wardrobe_window", [&app](const Args&) {
    window::hide_wardrobe_window(app.windows);
    return reply_null();
  });

  d.set_body("import_wardrobe_skin", [&app, &store](const Args& a) -> Outcome {
    window::abort_handover_stage(app.windows, app.stage);
    std::optional<wardrobe::ImportedSkin> skin;
    WardrobeState copy;
    auto r = store.with([&](WardrobeState& w) -> std::expected<void, std::string> {
      auto s = wardrobe::import_skin_export_code(w, a.value("payload"));
      if (!s) return std::unexpected(s.error());
      skin = *s;
      copy = w;
      return {};
    });
    if (!r) return std::unexpected(r.error());
    emit_cats_changed(app);
    emit_wardrobe(app, copy);
    auto mode = skin_render_mode(*skin);
    change_settings(app, [&](AppSettings& s) {
      s.catBreed = skin->id;
      if (mode) s.renderMode = *mode;
    });
    return JsonReply{wardrobe::import_skin_result_json(*skin, copy)};
  });

  d.set_body("apply_wardrobe_skin", [&app, &store](const Args& a) -> Outcome {
    window::abort_handover_stage(app.windows, app.stage);
    std::string id = cats::normalize_cat_id(a.text("id"));
    if (!cats::is_known_cat_id(id)) return std::unexpected("未找到预设猫咪：" + id);
    std::string render = app.state.settings.read([](const AppSettings& s) { return s.renderMode; });
    std::optional<std::string> forced;
    WardrobeState copy = store.with([&](WardrobeState& w) {
      forced = wardrobe::normalize_render_mode(w, id, render);
      (void)wardrobe::save_wardrobe_state(w);
      return w;
    });
    emit_wardrobe(app, copy);
    AppSettings s = change_settings(app, [&](AppSettings& s) {
      s.catBreed = id;
      if (forced) s.renderMode = *forced;
    });
    return reply_pair(s, copy);
  });

  d.set_body("delete_wardrobe_skin", [&app, &store](const Args& a) -> Outcome {
    std::string id = cats::normalize_cat_id(a.text("id"));
    if (cats::is_builtin_cat_id(id)) return std::unexpected(std::string("客户端初始预设不可删除"));
    auto [selected, render] = app.state.settings.read(
        [&](const AppSettings& s) { return std::pair(s.catBreed == id, s.renderMode); });
    std::optional<WardrobeState> copy;
    auto r = store.with([&](WardrobeState& w) -> std::expected<void, std::string> {
      auto d = wardrobe::delete_wardrobe_skin(w, id, selected, render);
      if (!d) return d;
      copy = w;
      return {};
    });
    if (!r) return std::unexpected(r.error());
    emit_cats_changed(app);
    emit_wardrobe(app, *copy);
    AppSettings s = change_settings(app, [&](AppSettings& s) {
      if (s.catBreed == id) s.catBreed = "black";
    });
    return reply_pair(s, *copy);
  });

  d.set_body("set_active_wardrobe_accessories", [&app, &store](const Args& a) -> Outcome {
    auto [cat, render] = app.state.settings.read(
        [](const AppSettings& s) { return std::pair(s.catBreed, s.renderMode); });
    std::optional<WardrobeState> copy;
    auto r = store.with([&](WardrobeState& w) -> std::expected<void, std::string> {
      auto d = wardrobe::set_active_wardrobe_accessories(
          w, a.value("accessories"), a.opt_text("assetSkinId"),
          a.opt_boolean("persistToSkin").value_or(false), cat, render);
      if (!d) return d;
      copy = w;
      return {};
    });
    if (!r) return std::unexpected(r.error());
    emit_wardrobe(app, *copy);
    return reply_wardrobe(*copy);
  });

  d.set_body("import_wardrobe_accessory", [&app, &store](const Args& a) -> Outcome {
    auto [cat, render] = app.state.settings.read(
        [](const AppSettings& s) { return std::pair(s.catBreed, s.renderMode); });
    std::string result;
    auto r = store.with([&](WardrobeState& w) -> std::expected<WardrobeState, std::string> {
      auto acc = wardrobe::import_wardrobe_accessory(
          w, a.value("payload"), a.opt_boolean("equip").value_or(false), cat, render);
      if (!acc) return std::unexpected(acc.error());
      result = wardrobe::import_accessory_result_json(*acc, w);
      return w;
    });
    if (!r) return std::unexpected(r.error());
    emit_wardrobe(app, *r);
    return JsonReply{result};
  });

  d.set_body("delete_wardrobe_accessory", [&app, &store](const Args& a) -> Outcome {
    auto r = store.with([&](WardrobeState& w) -> std::expected<WardrobeState, std::string> {
      auto d = wardrobe::delete_wardrobe_accessory(w, a.text("id"));
      if (!d) return std::unexpected(d.error());
      return w;
    });
    if (!r) return std::unexpected(r.error());
    emit_wardrobe(app, *r);
    return reply_wardrobe(*r);
  });

  d.set_body("get_wardrobe_thumbs", [](const Args& a) {
    return Outcome(JsonReply{json::write_compact(wardrobe::get_wardrobe_thumbs(a.texts("keys")))});
  });
  d.set_body("save_wardrobe_thumb", [](const Args& a) -> Outcome {
    auto r = wardrobe::save_wardrobe_thumb_file(a.text("key"), a.text("dataUrl"));
    if (!r) return std::unexpected(r.error());
    return reply_null();
  });
  d.set_body("delete_wardrobe_thumb_prefix", [](const Args& a) {
    wardrobe::delete_thumbs_with_prefix(a.text("prefix"));
    return reply_null();
  });
}

}  // namespace purrlin::app
