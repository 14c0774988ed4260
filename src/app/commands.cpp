#include "app/commands.h"

#include "app/run_events.h"

namespace purrlin::app {

CommandTable shell_commands() {
  CommandTable t;
  t["quit_app"] = [](App& app, platform::Call&& c) { quit_app(app, c.reply); };
  // The pet page asks for a layered-window path that only another desktop has.
  t["is_win7_ulw_mode"] = [](App&, platform::Call&& c) { c.reply.ok_json("false"); };
  t["win7_present_frame"] = [](App&, platform::Call&& c) { c.reply.ok_json("null"); };
  t["win7_sync_overlay"] = [](App&, platform::Call&& c) { c.reply.ok_json("null"); };
  return t;
}

bool invoke_handler(App& app, const CommandTable& table, platform::Call&& call) {
  auto it = table.find(call.command);
  if (it == table.end()) return false;
  it->second(app, std::move(call));
  return true;
}

}  // namespace purrlin::app
