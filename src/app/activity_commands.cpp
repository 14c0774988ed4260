#include "app/activity_commands.h"

#include "app/dispatcher.h"
#include "input/activity_stats.h"

namespace purrlin::app {

using input::ActivityStore;
using input::DailyActivitySnapshot;
using input::serialize_snapshot;

void register_activity_commands(Dispatcher& d, ActivityStore* s) {
  ActivityStore& store = s ? *s : input::activity_store();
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
