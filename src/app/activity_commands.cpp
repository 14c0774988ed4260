#include "app/activity_commands.h"

#include <cstdint>
#include <limits>

#include "app/app.h"
#include "app/dispatcher.h"
#include "cats/cat_id.h"
#include "core/event_names.h"
#include "input/activity_stats.h"
#include "settings/normalize.h"
#include "settings/settings.h"
#include "skills/progress.h"
#include "window/handover_stage.h"
#include "window/menu_window.h"
#include "window/pet_window.h"

namespace purrlin::app {

using input::ActivityStore;
using input::DailyActivitySnapshot;
using input::serialize_snapshot;

void register_activity_commands(Dispatcher& d, ActivityStore& store) {
  auto snapshot_reply = [](const std::expected<DailyActivitySnapshot, std::string>& r) -> Outcome {
    if (!r) return std::unexpected(r.error());
    return JsonReply{serialize_snapshot(*r)};
  };
  d.set_body("activity_get_day", [&store](const Args& a) -> Outcome {
    return JsonReply{serialize_snapshot(store.snapshot_for_date(a.opt_text("date")))};
  });
  d.set_body("activity_get_history", [&store](const Args& a) -> Outcome {
    return JsonReply{input::serialize_history(store.history(a.opt_uint("limit")))};
  });
  d.set_body("activity_clock_out",
             [&store, snapshot_reply](const Args&) { return snapshot_reply(store.clock_out()); });
  d.set_body("activity_clear_clock_out", [&store, snapshot_reply](const Args&) {
    return snapshot_reply(store.clear_clock_out());
  });
  d.set_body("activity_get_workday_config", [&store](const Args&) -> Outcome {
    return JsonReply{input::serialize_workday_config(store.workday_config())};
  });
  d.set_body("activity_set_workday_config", [&store](const Args& a) -> Outcome {
    auto config = input::parse_workday_config(json::write_compact(a.value("config")));
    if (!config) return std::unexpected(arg_error(a.command, "config", config.error()));
    auto stored = store.set_workday_config(*config);
    if (!stored) return std::unexpected(stored.error());
    return JsonReply{input::serialize_workday_config(*stored)};
  });
}

}  // namespace purrlin::app

namespace purrlin::app {

namespace {

using skills::Activity;

Guarded<std::optional<json::Value>>& slot(App& app, Activity a) {
  return a == Activity::Fishing ? app.state.fishing_snapshot : app.state.knitting_snapshot;
}

bool running(const json::Value& snapshot) {
  if (!snapshot.is_object()) return false;
  auto it = snapshot.find("active");
  return it != snapshot.end() && it->is_boolean() && it->get<bool>();
}

// Shows the pet when it is hidden and ends the hand-over film: an activity that starts wants the
// pet in sight and to itself.
void show_pet_for_activity(App& app) {
  if (!app.windows.pet_visible.load()) window::set_pet_visibility(app.windows, true);
  window::abort_handover_stage(app.windows, app.stage);
}

void register_progress(App& app, Dispatcher& d, Activity a, std::string_view sync_name,
                       std::string_view get_name, std::string_view event) {
  d.set_body(sync_name, [&app, a, event](const Args& args) -> Outcome {
    const json::Value& incoming = args.value("snapshot");
    auto merged = app.state.progress.sync(a, incoming);
    // The last good snapshot stays in memory and nothing is announced.
    if (!merged) return std::unexpected(merged.error());
    // The file always says the game is not running; the copy kept here and announced says
    // whether the pet page runs it now, which is how the menu learns of it.
    if (a == Activity::Fishing) (*merged)["active"] = running(incoming);
    slot(app, a).set(*merged);
    std::string text = json::write_compact(*merged);
    app.shell().emit("", event, text);
    return JsonReply{std::move(text)};
  });
  d.set_body(get_name, [&app, a](const Args&) -> Outcome {
    auto kept = slot(app, a).with([&](std::optional<json::Value>& v) {
      if (!v) v = app.state.progress.load(a);
      return v;
    });
    return JsonReply{kept ? json::write_compact(*kept) : "null"};
  });
}

}  // namespace

void set_fishing_active(App& app, bool active) {
  app.state.fishing_active = active;
  window::set_pet_keyboard_on_click(app.windows, active);
}

void start_treat_feed(App& app, const std::optional<std::string>& flavor) {
  window::hide_menu_window(app.windows);
  if (cats::is_special_breed(app.state.settings.read([](const auto& s) { return s.catBreed; }))) {
    app.state.treat_active = false;
    return;
  }
  if (flavor) {
    (void)app.state.settings.apply(
        [&](settings::AppSettings& s) -> std::expected<void, std::string> {
          s.treatFlavor = settings::normalize_treat_flavor(*flavor);
          return {};
        },
        settings::Origin::App);
  }
  std::string chosen = app.state.settings.read([](const auto& s) { return s.treatFlavor; });
  show_pet_for_activity(app);
  app.state.treat_active = true;
  app.shell().emit("", events::TREAT_FEED,
                   json::write_compact(json::Value{{"action", "start"}, {"flavor", chosen}}));
}

void register_pet_activity_commands(App& app, Dispatcher& d) {
  register_progress(app, d, Activity::Fishing, "sync_fishing_state", "get_fishing_state",
                    events::FISHING_STATE);
  register_progress(app, d, Activity::Knitting, "sync_knitting_state", "get_knitting_state",
                    events::KNITTING_STATE);

  d.set_body("record_treat_fed", [&app](const Args& a) -> Outcome {
    auto flavor = a.opt_text("flavor");
    auto change = app.state.settings.apply(
        [&](settings::AppSettings& s) -> std::expected<void, std::string> {
          if (flavor) s.treatFlavor = settings::normalize_treat_flavor(*flavor);
          if (s.treatFedCount < std::numeric_limits<uint32_t>::max()) ++s.treatFedCount;
          return {};
        },
        settings::Origin::App);
    if (!change) return std::unexpected(change.error());
    return JsonReply{settings::serialize_settings_compact(change->now)};
  });
  d.set_body("start_treat_feed_from_menu", [&app](const Args& a) {
    start_treat_feed(app, a.opt_text("flavor"));
    return reply_null();
  });
  d.set_body("fishing_command_from_menu", [&app](const Args& a) {
    const json::Value& cmd = a.value("cmd");
    std::string action;
    if (cmd.is_object() && cmd.contains("action") && cmd["action"].is_string())
      action = cmd["action"].get<std::string>();
    if (action == "start" || action == "feed-treat" || action == "summon-test") {
      window::hide_menu_window(app.windows);
      show_pet_for_activity(app);
    }
    if (action == "start" || action == "stop") set_fishing_active(app, action == "start");
    app.shell().emit("", events::FISHING_CMD, json::write_compact(cmd));
    return reply_null();
  });
}

}  // namespace purrlin::app
