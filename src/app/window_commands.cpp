#include "app/window_commands.h"

#include "core/event_names.h"
#include "core/json.h"
#include "core/text.h"
#include "platform/main_thread.h"
#include "settings/normalize.h"
#include "settings/settings.h"
#include "window/handover_stage.h"
#include "window/menu_window.h"
#include "window/pet_placement.h"
#include "window/pet_window.h"

namespace purrlin::app {

namespace {

// The selector's answer from the main thread, or from the settings when it does not answer.
Outcome selector_state(window::Windows& w, std::function<void()> before) {
  auto r = platform::run_on_main_and_wait<std::string>(
      w.shell, std::function<std::string()>([&w, before = std::move(before)] {
        if (before) before();
        return window::display_selector_state(w);
      }));
  return JsonReply{r ? *r : window::display_selector_fallback(w)};
}

}  // namespace

void register_window_commands(App& app, Dispatcher& d) {
  auto& w = app.windows;
  d.set_body("save_window_pos", [&w](const Args&) {
    w.shell.post([&w] { window::save_pet_position(w); });
    return reply_null();
  });
  d.set_body("reset_position", [&app](const Args&) {
    window::abort_handover_stage(app.windows, app.stage);
    window::reset_pet_position(app.windows);
    return reply_null();
  });
  d.set_body("get_display_selector_state", [&w](const Args&) { return selector_state(w, {}); });
  d.set_body("select_display_from_menu", [&w, &app](const Args& a) {
    // A blank id is no choice: the pet goes back to free placement.
    std::optional<std::string> id;
    if (auto given = a.opt_text("displayId"); given && !text::trim(*given).empty())
      id = std::string(text::trim(*given));
    window::abort_handover_stage(w, app.stage);
    return selector_state(w, [&w, id] { window::select_display(w, id); });
  });
  d.set_body("begin_handover_stage", [&app](const Args& a) -> Outcome {
    auto r = window::begin_handover_stage(
        app.windows, app.stage, a.uint("stageId"),
        {.dragging = app.state.dragging, .fishing = app.state.fishing_active});
    if (!r) return std::unexpected(r.error());
    return JsonReply{window::stage_bounds_json(*r)};
  });
  d.set_body("end_handover_stage", [&app](const Args& a) -> Outcome {
    auto r = window::end_handover_stage_on_main(app.windows, app.stage, a.uint("stageId"), false);
    if (!r) return std::unexpected(r.error());
    return reply_null();
  });

  d.set_body("open_context_menu", [&app](const Args& a) -> Outcome {
    std::optional<window::VisualBounds> bounds;
    if (a.has("visualBounds"))
      bounds = window::visual_bounds_from_json(json::write_compact(a.value("visualBounds")));
    auto r = window::show_menu_window(
        app.windows, {.bounds = bounds, .fishing = app.state.fishing_active.load()});
    if (!r) return std::unexpected(r.error());
    return reply_null();
  });
  d.set_body("close_context_menu", [&w](const Args&) {
    window::hide_menu_window(w);
    return reply_null();
  });
  d.set_body("open_tail_picker_from_menu", [&w](const Args&) {
    window::hide_menu_window(w);
    window::set_pet_visibility(w, true);
    w.shell.emit("", events::OPEN_TAIL_PICKER, "null");
    return reply_null();
  });
  d.set_body("save_tail_picker_selection", [&app](const Args& a) -> Outcome {
    auto ids = settings::normalize_tail_key_ids(a.texts("keyIds"));
    auto r = app.state.settings.apply(
        [&](settings::AppSettings& s) -> std::expected<void, std::string> {
          s.tailKeyMode = "custom";
          s.tailKeyIds = ids;
          return {};
        },
        settings::Origin::Page, settings::Store::Unsaved::Refuse);
    if (!r) return std::unexpected("保存自定义尾巴按键失败: " + r.error());
    return JsonReply{settings::serialize_settings_compact(r->now)};
  });
}

}  // namespace purrlin::app
