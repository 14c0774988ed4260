#include "app/activity_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <future>

#include "app/dispatcher.h"
#include "input/activity_stats.h"
#include "temp_dir.h"

using namespace purrlin;
using namespace purrlin::input;
namespace fs = std::filesystem;

namespace {

struct Answer {
  bool ok;
  std::string body;
};

Answer call(app::Dispatcher& d, TaskRuntime& rt, const std::string& name, const char* args) {
  std::promise<Answer> p;
  auto f = p.get_future();
  app::Call c{name, json::Value::parse(args), "", "skill-host",
              app::ReplyHandle([&p](bool ok, const app::Reply& r) {
                p.set_value({ok, std::get<app::JsonReply>(r).json});
              })};
  EXPECT_TRUE(d.invoke_handler(std::move(c)));
  rt.drain();
  return f.get();
}

}  // namespace

TEST(ActivityCommands, AnswerJsonAndTheirErrorTexts) {
  TempDir tmp;
  const fs::path& dir = tmp.path();
  ActivityClock clock;
  clock.local = [] { return LocalTime{2025, 3, 10, 9, 30}; };
  clock.wall_ms = [] { return int64_t{0}; };
  ActivityStore s(dir / "activity_stats.json", clock);
  s.load();
  TaskRuntime rt;
  app::Dispatcher d(rt);
  app::register_activity_commands(d, s);
  std::vector<std::string> ticks;
  s.set_tick_emitter([&](const std::string& j) { ticks.push_back(j); });

  auto day = call(d, rt, "activity_get_day", R"({"date":null})");
  EXPECT_TRUE(day.ok);
  EXPECT_TRUE(day.body.starts_with(R"({"date":"2025-03-10","totalKeys":0)")) << day.body;
  EXPECT_TRUE(day.body.ends_with(R"("streakDays":0,"trackingEnabled":false})")) << day.body;
  EXPECT_EQ(call(d, rt, "activity_get_history", R"({"limit":0})").body, "[]");
  EXPECT_EQ(call(d, rt, "activity_get_workday_config", "{}").body,
            R"({"enabled":false,"clockOutTime":"18:00","autoOpen":false})");

  auto out = call(d, rt, "activity_clock_out", "{}");
  EXPECT_TRUE(out.ok);
  EXPECT_NE(out.body.find(R"("clockOutAt":"09:30")"), std::string::npos);
  EXPECT_EQ(ticks.size(), 1u);
  EXPECT_EQ(ticks[0], out.body);
  EXPECT_NE(call(d, rt, "activity_clear_clock_out", "{}").body.find(R"("clockOutAt":null)"),
            std::string::npos);

  auto set = call(d, rt, "activity_set_workday_config", R"({"config":{"clockOutTime":" 9:45"}})");
  EXPECT_EQ(set.body, R"({"enabled":false,"clockOutTime":"09:45","autoOpen":false})");
  auto bad = call(d, rt, "activity_set_workday_config", R"({"config":{"clockOutTime":"25:00"}})");
  EXPECT_FALSE(bad.ok);
  EXPECT_EQ(bad.body, "无效的下班时间格式，请使用 HH:MM（例如 18:00）");
  auto wrong = call(d, rt, "activity_set_workday_config", R"({"config":{"enabled":"yes"}})");
  EXPECT_FALSE(wrong.ok);
  EXPECT_NE(wrong.body.find("config"), std::string::npos) << wrong.body;
}
