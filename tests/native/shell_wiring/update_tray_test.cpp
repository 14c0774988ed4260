#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <thread>

#include "app/app_tray.h"
#include "app/i18n.h"
#include "core/json.h"
#include "fixture.h"

using namespace purrlin;
using namespace purrlin::app;

namespace {

std::vector<json::Value> update_events(HeadlessApp& f) {
  std::vector<json::Value> out;
  for (const auto& e : f.shell().events())
    if (e.event == "nilo-update-status") out.push_back(json::Value::parse(e.payload));
  return out;
}

// The tray's check with no release server reachable: "checking" in the user's language, then the
// last address's failure.
TEST(TrayUpdateCheck, CheckingThenTheFailure) {
  // Nothing listens on port 1 of this machine.
  ::setenv("PURRLIN_UPDATE_BASE", "https://127.0.0.1:1/x", 1);
  HeadlessApp f;
  set_settings(f, [](settings::AppSettings& s) { s.language = "de-DE"; });
  ASSERT_TRUE(build_tray_icon(f.app, "de-DE"));
  auto items = f.shell().tray(TRAY_ID)->items;
  ASSERT_GE(items.size(), 3u);
  EXPECT_EQ(items[2].id, "check_update");
  EXPECT_EQ(items[2].label, "Nach Updates suchen (v5.2.3)");

  f.shell().pick_tray_item(TRAY_ID, "check_update");
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (update_events(f).size() < 2 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  auto events = update_events(f);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]["stage"], "checking");
  EXPECT_EQ(events[0]["message"], "🔍 Suche nach Updates...");
  EXPECT_TRUE(events[0]["info"].is_null());
  EXPECT_EQ(events[1]["stage"], "error");
  EXPECT_TRUE(events[1]["message"].get<std::string>().starts_with("检查更新失败: "))
      << events[1]["message"];
  EXPECT_TRUE(events[1]["info"].is_null());
}

}  // namespace
