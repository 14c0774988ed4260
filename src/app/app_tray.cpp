#include "app/app_tray.h"

#include <system_error>
#include <thread>

#include "app/activity_commands.h"
#include "app/i18n.h"
#include "app/input_wiring.h"
#include "app/overlay_wiring.h"
#include "app/update_commands.h"
#include "assets/app_version.h"
#include "cats/cat_store.h"
#include "core/log.h"
#include "platform/main_thread.h"
#include "window/handover_stage.h"
#include "window/menu_window.h"
#include "window/pet_placement.h"

namespace purrlin::app {

namespace {

std::string item_label(std::string_view language) {
  return translate(language, "tray.open_menu");
}

constexpr std::string_view RESET_ITEM = "reset_pos";
constexpr std::string_view CHECK_UPDATE_ITEM = "check_update";
constexpr std::string_view FEED_TREAT_ITEM = "feed_treat";
constexpr std::string_view RECONNECT_INPUT_ITEM = "reconnect_input";
constexpr std::string_view DIAGNOSE_INPUT_ITEM = "diagnose_input";

// Reopening the input sources and the diagnosis dialog block: each gets a thread of its own.
void run_detached(void (*work)(App&), App& app) {
  try {
    std::thread([work, &app] { work(app); }).detach();
  } catch (const std::system_error&) {
    fatal("failed to spawn thread");
  }
}

// The entries the tray is made with, labelled in `language`: items, then submenu heads.
std::vector<platform::TrayItem> tray_items(std::string_view language) {
  return {
      {std::string(FEED_TREAT_ITEM), translate(language, "tray.feed_treat"), std::nullopt},
      {std::string(RESET_ITEM), translate(language, "tray.reset_pos"), std::nullopt},
      {std::string(CHECK_UPDATE_ITEM),
       translate_with_params(language, "tray.check_update", {{"ver", APP_VERSION}}), std::nullopt},
      {std::string(RECONNECT_INPUT_ITEM), translate(language, "tray.mac_reconnect"), std::nullopt},
      {std::string(DIAGNOSE_INPUT_ITEM), translate(language, "tray.mac_diag"), std::nullopt}};
}
std::vector<platform::TrayItem> tray_submenus(std::string_view language) {
  return {{std::string(window::DISPLAY_SUBMENU), translate(language, "menu.section_display"),
           std::nullopt},
          {std::string(OVERLAY_TRAY_SUBMENU), translate(language, "tray.obs_menu"), std::nullopt}};
}

void on_tray_item(App& app, const std::string& id) {
  auto& w = app.windows;
  window::abort_handover_stage(w, app.stage);
  if (id == RESET_ITEM) {
    window::reset_pet_position(w);
  } else if (id == CHECK_UPDATE_ITEM) {
    run_tray_update_check(app);
  } else if (id == FEED_TREAT_ITEM) {
    start_treat_feed(app, std::nullopt);
  } else if (id == RECONNECT_INPUT_ITEM) {
    run_detached(reconnect_input, app);
  } else if (id == DIAGNOSE_INPUT_ITEM) {
    run_detached(show_input_diagnosis, app);
  } else if (id == window::DISPLAY_ITEM_FREE) {
    platform::run_on_main(app.shell(), [&w] { window::select_display(w, std::nullopt); });
  } else if (id.starts_with(window::DISPLAY_ITEM_PREFIX)) {
    std::string display = id.substr(window::DISPLAY_ITEM_PREFIX.size());
    platform::run_on_main(app.shell(), [&w, display] { window::select_display(w, display); });
  } else {
    on_overlay_tray_item(app, id);
  }
}

}  // namespace

std::expected<void, std::string> build_tray_icon(App& app, std::string_view language) {
  platform::TrayConfig c;
  c.id = std::string(TRAY_ID);
  c.png = std::string(tray_icon_png());
  c.tooltip = tray_tooltip_text(language, false);
  c.item_label = item_label(language);
  c.on_click = [&app](platform::Point click) {
    run_menu_task_toggle(app, tray_click_anchor(app.desktop().screens(), click));
  };
  c.items = tray_items(language);
  c.submenus = tray_submenus(language);
  c.on_item = [&app](const std::string& id) { on_tray_item(app, id); };
  app.shell().listen(cats::CATS_EVENT, [&app](std::string_view) { refresh_tray_tooltip(app); });
  if (auto r = app.shell().create_tray(std::move(c)); !r) return r;
  app.windows.tray_id.set(std::string(TRAY_ID));
  platform::run_on_main(app.shell(), [&app] { window::refresh_display_menu_items(app.windows); });
  follow_overlay_tray_menu(app);
  return {};
}

void refresh_tray_tooltip(App& app) {
  auto language = app.state.settings.get().language;
  auto& shell = app.shell();
  shell.set_tray_tooltip(TRAY_ID, tray_tooltip_text(language, app.state.paused.load()));
  shell.set_tray_item_label(TRAY_ID, item_label(language));
  for (const auto& list : {tray_items(language), tray_submenus(language)})
    for (const auto& t : list) shell.set_tray_entry_label(TRAY_ID, t.id, t.label);
}

std::optional<Anchor> tray_click_anchor(const std::vector<platform::Screen>& screens,
                                        platform::Point click) {
  AnchorInputs in;
  const platform::Screen* at = nullptr;
  for (auto& s : screens) {
    double x = click.x / s.scale, y = click.y / s.scale;
    if (x >= s.frame.x && x < s.frame.x + s.frame.width && y >= s.frame.y &&
        y < s.frame.y + s.frame.height) {
      at = &s;
      break;
    }
  }
  double k = at ? at->scale : 1.0;
  if (at) in.scale = at->scale;
  if (!screens.empty()) in.main_height = screens.front().frame.height;
  in.mouse_x = click.x / k;
  in.mouse_y = in.main_height.value_or(TRAY_FALLBACK_SCREEN_HEIGHT) - click.y / k;
  return tray_anchor(in);
}

void run_menu_task_toggle(App& app, std::optional<Anchor> anchor) {
  auto& st = app.windows;
  MenuToggleView v{st.menu.open.load(), st.menu.from_tray.load(),
                   std::chrono::steady_clock::now() - st.menu.hidden_at.get()};
  switch (decide_menu_toggle(v)) {
    case MenuToggle::Hide:
      window::hide_menu_window(app.windows);
      break;
    case MenuToggle::Ignore:
      break;
    case MenuToggle::Show:
      (void)window::show_menu_window(
          app.windows,
          {.tray = true, .anchor = anchor, .fishing = app.state.fishing_active.load()});
      break;
  }
}

}  // namespace purrlin::app
