#include "input/activity_stats.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/files.h"
#include "no_free_descriptors.h"
#include "temp_dir.h"

using namespace purrlin;
using namespace purrlin::input;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A store in a temporary directory with a clock the test moves.
class StatsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = make_temp_dir();
    path = dir / "activity_stats.json";
  }
  void TearDown() override { fs::remove_all(dir); }

  ActivityStore& open() {
    ActivityClock c;
    c.local = [this] { return now; };
    c.monotonic = [this] { return mono; };
    c.wall_ms = [] { return int64_t{0}; };
    store = std::make_unique<ActivityStore>(path, c);
    store->load();
    return *store;
  }
  void write(const fs::path& p, std::string_view text) { std::ofstream(p) << text; }
  std::string read(const fs::path& p) { return *files::read_file(p); }
  void add(ActivityStore& s, ActivityStore::Count what, int n) {
    for (int i = 0; i < n; ++i) s.count(what);
  }
  std::vector<fs::path> set_aside() {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().find(".corrupt-") != std::string::npos)
        out.push_back(e.path());
    return out;
  }

  fs::path dir, path;
  LocalTime now{2025, 3, 10, 9, 30};
  std::chrono::steady_clock::time_point mono = std::chrono::steady_clock::time_point{} + 1h;
  std::unique_ptr<ActivityStore> store;
};

}  // namespace

TEST(ClockText, NormaliseAndParse) {
  struct Case {
    const char* in;
    std::optional<std::string> norm;
    std::optional<uint32_t> minutes;
  };
  const Case cases[] = {
      {"18:00", "18:00", 1080},
      {"7:5", "07:05", 425},
      {" 9:30 ", "09:30", 570},
      {"09 : 30", "09:30", 570},
      {"0:0", "00:00", 0},
      {"23:59", "23:59", 1439},
      {"25:00", {}, {}},
      {"12:60", {}, {}},
      {"12", {}, {}},
      {"1:2:3", {}, 62},
      {"a:00", {}, {}},
      {"-1:00", {}, {}},
      {"", {}, {}},
      {"+1:00", {}, {}},
      {"12:", {}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(normalize_clock_out_time(c.in), c.norm) << c.in;
    EXPECT_EQ(parse_clock_minutes(c.in), c.minutes) << c.in;
  }
}

TEST(DayKey, Validity) {
  struct Case {
    const char* key;
    bool ok;
  };
  const Case cases[] = {{"2024-02-31", true},  {"2000-01-01", true},
                        {"2100-12-31", true},  {"2024-2-3", false},
                        {"1999-12-31", false}, {"2101-01-01", false},
                        {"2024-13-01", false}, {"2024-00-10", false},
                        {"2024-01-00", false}, {"2024-01-32", false},
                        {"2024/01/01", false}, {"2024-01-01 ", false},
                        {"20a4-01-01", false}, {"", false}};
  for (const auto& c : cases) EXPECT_EQ(is_valid_day_key(c.key), c.ok) << c.key;
  EXPECT_EQ(format_day_key({2025, 3, 4, 5, 6}), "2025-03-04");
  EXPECT_EQ(format_clock_time({2025, 3, 4, 5, 6}), "05:06");
}

TEST_F(StatsTest, CountsPerHourRollOverToTheNextDayAndSaturate) {
  auto& s = open();
  add(s, ActivityStore::Count::Key, 3);
  add(s, ActivityStore::Count::Click, 2);
  now = {2025, 3, 10, 23, 59};
  add(s, ActivityStore::Count::Key, 1);
  now = {2025, 3, 11, 0, 0};  // midnight: a new day
  add(s, ActivityStore::Count::Key, 5);
  auto d = s.data();
  ASSERT_EQ(d.days.size(), 2u);
  EXPECT_EQ(d.days["2025-03-10"].hourly_keys[9], 3u);
  EXPECT_EQ(d.days["2025-03-10"].hourly_clicks[9], 2u);
  EXPECT_EQ(d.days["2025-03-10"].hourly_keys[23], 1u);
  EXPECT_EQ(d.days["2025-03-11"].hourly_keys[0], 5u);

  ActivityDiskData full;
  full.days["2025-03-11"].hourly_keys[0] = 4294967294u;
  ASSERT_TRUE(write_activity_stats(path, full));
  auto& s2 = open();
  add(s2, ActivityStore::Count::Key, 3);
  EXPECT_EQ(s2.data().days["2025-03-11"].hourly_keys[0], 4294967295u);
}

TEST_F(StatsTest, WritesAtMostEveryTenSecondsAndOnForcedFlush) {
  auto& s = open();
  s.set_tracking(true);
  s.count(ActivityStore::Count::Key);
  EXPECT_FALSE(fs::exists(path));  // loaded just now
  EXPECT_TRUE(s.dirty());
  mono += 10s;
  s.count(ActivityStore::Count::Key);
  ASSERT_TRUE(fs::exists(path));
  EXPECT_FALSE(s.dirty());
  mono += 3s;
  s.count(ActivityStore::Count::Key);
  s.flush(false);
  EXPECT_EQ(parse_activity_data(read(path))->days["2025-03-10"].hourly_keys[9], 2u);
  s.flush(true);
  EXPECT_EQ(parse_activity_data(read(path))->days["2025-03-10"].hourly_keys[9], 3u);
  // Switching counting off writes what was counted.
  s.count(ActivityStore::Count::Click);
  EXPECT_TRUE(s.set_tracking(false));
  EXPECT_FALSE(s.dirty());
  EXPECT_FALSE(s.set_tracking(false));
}

TEST_F(StatsTest, KeepsAtMost120DaysAndHistoryStaysWithinThem) {
  auto& s = open();
  for (int i = 0; i < 130; ++i) {
    using namespace std::chrono;
    year_month_day d{sys_days{2024y / 1 / 1} + days{i}};
    now = {int(d.year()), int(unsigned(d.month())), int(unsigned(d.day())), 10, 0};
    s.count(ActivityStore::Count::Key);
    if (i == 120) {  // the 121st day drops the first
      EXPECT_EQ(s.data().days.size(), 120u);
      EXPECT_FALSE(s.data().days.contains("2024-01-01"));
      EXPECT_TRUE(s.data().days.contains("2024-01-02"));
    }
  }
  EXPECT_EQ(s.data().days.size(), 120u);
  EXPECT_EQ(s.history(500).size(), 120u);
  EXPECT_EQ(s.history(std::nullopt).size(), 90u);
}

TEST_F(StatsTest, SnapshotRanksStreaksAndPeaks) {
  ActivityDiskData d;
  auto day = [&](const char* key, uint32_t keys, uint32_t clicks = 0, int hour = 10) {
    auto& r = d.days[key];
    r.hourly_keys[hour] = keys;
    r.hourly_clicks[hour] = clicks;
  };
  day("2025-03-01", 50);
  day("2025-03-05", 80);
  day("2025-03-06", 80);  // same total as 03-05: the newer ranks first
  day("2025-03-07", 0, 4);
  day("2025-03-08", 10);
  day("2025-03-09", 30);
  d.days["2025-03-09"].hourly_keys[14] = 30;  // a tie for the peak: the first hour wins
  d.days["2025-03-04"];                       // stored with nothing
  ASSERT_TRUE(write_activity_stats(path, d));
  auto& s = open();

  auto snap = s.snapshot_for_date("2025-03-06");
  EXPECT_EQ(snap.personal_rank, 1u);
  EXPECT_EQ(snap.best_keys, 80u);
  EXPECT_TRUE(snap.is_new_record);
  EXPECT_EQ(snap.streak_days, 2u);  // 03-06 and 03-05; 03-04 has nothing
  EXPECT_EQ(s.snapshot_for_date("2025-03-05").personal_rank, 2u);

  snap = s.snapshot_for_date("2025-03-09");
  EXPECT_EQ(snap.total_keys, 60u);
  EXPECT_EQ(snap.peak_hour, 10u);
  EXPECT_EQ(snap.personal_rank, 3u);
  EXPECT_EQ(snap.personal_rank_total_days, 6u);  // active days only
  EXPECT_FALSE(snap.is_new_record);
  EXPECT_EQ(snap.streak_days, 5u);  // 09, 08, 07 (clicks only), 06, 05

  // Today has no record yet: it ranks after the days with keys (before the older 0-key day) and
  // does not break yesterday's streak.
  snap = s.snapshot_for_date(std::nullopt);
  EXPECT_EQ(snap.date, "2025-03-10");
  EXPECT_EQ(snap.personal_rank, 6u);
  EXPECT_EQ(snap.personal_rank_total_days, 7u);
  EXPECT_EQ(snap.streak_days, 5u);
  EXPECT_EQ(snap.peak_hour, 0u);
  // A day with no record a day before the requested one breaks it.
  EXPECT_EQ(s.snapshot_for_date("2025-03-03").streak_days, 0u);
  EXPECT_EQ(s.snapshot_for_date("2025-03-02").streak_days, 1u);

  // Date checks: 02-31 is answered as its own key, 2024-2-3 as today.
  EXPECT_EQ(s.snapshot_for_date("2024-02-31").date, "2024-02-31");
  EXPECT_EQ(s.snapshot_for_date("2024-2-3").date, "2025-03-10");
  EXPECT_EQ(serialize_snapshot(s.snapshot_for_date("2025-03-07")).substr(0, 40),
            R"({"date":"2025-03-07","totalKeys":0,"tota)");
}

TEST_F(StatsTest, StreakWalksBackOverMonthEnds) {
  ActivityDiskData d;
  for (const char* k : {"2024-02-28", "2024-02-29", "2024-03-01"}) d.days[k].hourly_keys[0] = 1;
  ASSERT_TRUE(write_activity_stats(path, d));
  auto& s = open();
  EXPECT_EQ(s.snapshot_for_date("2024-03-01").streak_days, 3u);
  EXPECT_EQ(s.snapshot_for_date("2024-02-31").streak_days, 2u);
}

TEST_F(StatsTest, HistoryIsNewestFirstWithinItsLimit) {
  ActivityDiskData d;
  for (int i = 1; i <= 28; ++i) {
    std::string key = "2025-02-" + std::string(i < 10 ? "0" : "") + std::to_string(i);
    d.days[key].hourly_keys[0] = static_cast<uint32_t>(i);
  }
  d.days["2025-02-15"] = {};  // inactive: left out
  d.days["2025-02-20"].clock_out_at = "18:30";
  ASSERT_TRUE(write_activity_stats(path, d));
  auto& s = open();
  struct Case {
    std::optional<uint64_t> limit;
    size_t size;
  };
  for (auto [limit, size] : {Case{std::nullopt, 27}, {0, 1}, {3, 3}, {500, 27}}) {
    auto h = s.history(limit);
    EXPECT_EQ(h.size(), size);
    EXPECT_EQ(h.front().date, "2025-02-28");
  }
  EXPECT_TRUE(serialize_history(s.history(10))
                  .starts_with(R"([{"date":"2025-02-28","totalKeys":28,"totalClicks":0,)"
                               R"("clockOutAt":null},{"date":"2025-02-27","totalKeys":27,)"));
  EXPECT_EQ(s.history(9).back().clock_out_at, "18:30");
}

TEST_F(StatsTest, ClockOutAndClearKeepTheReminderGiven) {
  auto& s = open();
  now = {2025, 3, 10, 18, 7};
  auto snap = s.clock_out();
  ASSERT_TRUE(snap);
  EXPECT_EQ(snap->clock_out_at, "18:07");
  auto cleared = s.clear_clock_out();
  ASSERT_TRUE(cleared);
  EXPECT_EQ(cleared->clock_out_at, std::nullopt);
  auto d = parse_activity_data(read(path));
  EXPECT_TRUE(d->days["2025-03-10"].auto_reminded);
  EXPECT_EQ(d->days["2025-03-10"].clock_out_at, std::nullopt);
  // Clearing a day with no record creates none.
  now = {2025, 3, 11, 8, 0};
  ASSERT_TRUE(s.clear_clock_out());
  EXPECT_FALSE(s.data().days.contains("2025-03-11"));
}

TEST_F(StatsTest, WorkdayTimeLaterTodayLetsTheReminderFireAgain) {
  auto& s = open();
  now = {2025, 3, 10, 17, 0};
  ASSERT_TRUE(s.clock_out());
  struct Case {
    const char* time;
    bool reminded_after;
  };
  for (auto [time, reminded] : {Case{"16:00", true}, {"17:00", true}, {" 17:01", false}}) {
    ASSERT_TRUE(s.clock_out());
    WorkdayConfig c{true, time, true};
    auto stored = s.set_workday_config(c);
    ASSERT_TRUE(stored) << time;
    EXPECT_EQ(stored->clock_out_time, *normalize_clock_out_time(time));
    EXPECT_EQ(s.data().days["2025-03-10"].auto_reminded, reminded) << time;
  }
  auto bad = s.set_workday_config({false, "25:00", false});
  EXPECT_EQ(bad.error(), "无效的下班时间格式，请使用 HH:MM（例如 18:00）");
  EXPECT_EQ(s.workday_config(), (WorkdayConfig{true, "17:01", true}));
  EXPECT_EQ(parse_activity_data(read(path))->workday, (WorkdayConfig{true, "17:01", true}));
}

TEST_F(StatsTest, FileFormatIsPrettyInFixedOrderAndRoundTrips) {
  ActivityDiskData d;
  d.workday = {true, "17:30", false};
  d.days["2025-01-02"].hourly_keys[1] = 7;
  d.days["2025-01-02"].clock_out_at = "17:45";
  d.days["2025-01-01"].auto_reminded = true;
  std::string text = serialize_activity_data(d);
  EXPECT_TRUE(
      text.starts_with("{\n  \"schemaVersion\": 1,\n  \"workday\": {\n    \"enabled\": "
                       "true,\n    \"clockOutTime\": \"17:30\",\n    \"autoOpen\": false\n"
                       "  },\n  \"days\": {\n    \"2025-01-01\": {\n      \"hourlyKeys\": ["))
      << text;
  EXPECT_EQ(parse_activity_data(text), d);
}

TEST(ActivityFile, ReadingRules) {
  const std::string zeros = "[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]";
  struct Case {
    std::string text;
    bool ok;
  };
  const Case cases[] = {
      {"{}", true},
      {R"({"schemaVersion":2,"extra":[1],"days":{"2025-01-01":{}}})", true},
      {R"([1,{"enabled":true},{}])", true},
      {R"([1,{}])", false},
      {R"({"days":{"2025-01-01":{"hourlyKeys":[1,2]}}})", false},
      {R"({"days":{"2025-01-01":{"hourlyKeys":)" + zeros + R"(,"hourlyKeys":)" + zeros + "}}}",
       false},
      {R"({"workday":{"enabled":true,"enabled":false}})", false},
      {R"({"days":{"2025-01-01":{"hourlyKeys":)" + zeros.substr(0, zeros.size() - 2) + "-1]}}}",
       false},
      {R"({"schemaVersion":1} x)", false},
      {"{\"schemaVersion\":1}\n  ", true},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_activity_data(c.text).has_value(), c.ok) << c.text;
  auto d = parse_activity_data(R"({"days":{"2025-01-01":{"clockOutAt":"09:00"}}})");
  EXPECT_EQ(d->schema_version, 1u);
  EXPECT_EQ(d->days["2025-01-01"].clock_out_at, "09:00");
  EXPECT_FALSE(d->days["2025-01-01"].auto_reminded);
}

TEST_F(StatsTest, BrokenMainFileIsSetAsideAndTheBackupUsedAndKept) {
  ActivityDiskData good;
  good.days["2025-03-01"].hourly_keys[3] = 42;
  good.workday.clock_out_time = "7:5";  // normalised on load
  write(dir / "activity_stats.json.bak", serialize_activity_data(good));
  write(path, "{ broken");
  auto& s = open();
  EXPECT_EQ(s.data().days["2025-03-01"].hourly_keys[3], 42u);
  EXPECT_EQ(s.workday_config().clock_out_time, "07:05");
  auto aside = set_aside();
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(read(aside[0]), "{ broken");
  // The next write keeps a good backup, never the broken bytes.
  ASSERT_TRUE(s.clock_out());
  ASSERT_TRUE(s.clock_out());
  EXPECT_TRUE(parse_activity_data(read(dir / "activity_stats.json.bak")));
}

TEST_F(StatsTest, BothFilesUnusableStartEmptyWithDefaults) {
  write(path, "[]");
  write(dir / "activity_stats.json.bak", R"({"workday":{"clockOutTime":"99:99"},"days":7})");
  auto& s = open();
  EXPECT_EQ(s.data(), ActivityDiskData{});
  EXPECT_EQ(set_aside().size(), 2u);
  fs::remove_all(dir);
  fs::create_directories(dir);
  write(path, R"({"workday":{"clockOutTime":"99:99"}})");  // usable, with a bad time
  EXPECT_EQ(open().workday_config().clock_out_time, "18:00");
  EXPECT_TRUE(set_aside().empty());
}

// A read that fails for a reason of the moment leaves the good file and its backup alone; the
// first write reads it again and adds what was counted meanwhile.
TEST_F(StatsTest, AFailedReadNeverLetsAWriteReplaceTheFile) {
  ActivityDiskData good;
  good.days["2025-03-10"].hourly_keys[9] = 40;
  good.days["2025-01-02"].hourly_clicks[5] = 7;
  const std::string bytes = serialize_activity_data(good);
  write(path, bytes);
  write(dir / "activity_stats.json.bak", "{}");
  {
    NoFreeDescriptors none;
    auto& s = open();
    EXPECT_EQ(s.data(), ActivityDiskData{});
    add(s, ActivityStore::Count::Key, 2);
    auto r = s.clock_out();  // a forced write while the file still cannot be read
    EXPECT_FALSE(r);
  }
  EXPECT_TRUE(set_aside().empty());
  EXPECT_EQ(read(path), bytes);
  EXPECT_EQ(read(dir / "activity_stats.json.bak"), "{}");
  store->flush(true);
  auto d = *parse_activity_data(read(path));
  EXPECT_EQ(d.days["2025-03-10"].hourly_keys[9], 42u);
  EXPECT_EQ(d.days["2025-01-02"].hourly_clicks[5], 7u);
}

TEST_F(StatsTest, WriteKeepsABackupAndReportsItsStage) {
  ActivityDiskData a, b;
  b.days["2025-01-01"].hourly_keys[0] = 1;
  ASSERT_TRUE(write_activity_stats(path, a));
  ASSERT_TRUE(write_activity_stats(path, b));
  EXPECT_EQ(read(dir / "activity_stats.json.bak"), serialize_activity_data(a));
  EXPECT_EQ(read(path), serialize_activity_data(b));
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_FALSE(e.path().string().ends_with(".tmp")) << e.path();

  write(dir / "file", "x");
  auto r = write_activity_stats(dir / "file" / "sub" / "activity_stats.json", a);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("Failed to create activity dir: ")) << r.error();
}

TEST_F(StatsTest, TickIsDueAtMostOncePerSecond) {
  int64_t wall = 5000;
  ActivityClock c;
  c.wall_ms = [&] { return wall; };
  ActivityStore s(path, c);
  EXPECT_TRUE(s.tick_due());
  wall += 999;
  EXPECT_FALSE(s.tick_due());
  wall += 1;
  EXPECT_TRUE(s.tick_due());
}

TEST_F(StatsTest, WorkdayReminderFiresOnceAfterTheClockOutTimeOnAnActiveDay) {
  auto& s = open();
  ASSERT_TRUE(s.set_workday_config({true, "18:00", false}));
  now = {2025, 3, 10, 17, 59};
  EXPECT_FALSE(s.claim_workday_reminder()) << "no record for today yet";
  add(s, ActivityStore::Count::Key, 3);
  add(s, ActivityStore::Count::Click, 2);
  EXPECT_FALSE(s.claim_workday_reminder()) << "before the clock-out time";
  now = {2025, 3, 10, 18, 0};
  auto r = s.claim_workday_reminder();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->total_keys, 3u);
  EXPECT_EQ(r->total_clicks, 2u);
  EXPECT_EQ(r->clock_out_time, "18:00");
  EXPECT_FALSE(r->auto_open);
  EXPECT_FALSE(s.data().days.at("2025-03-10").clock_out_at) << "only automatic opening clocks out";
  EXPECT_TRUE(s.data().days.at("2025-03-10").auto_reminded);
  now = {2025, 3, 10, 21, 0};
  EXPECT_FALSE(s.claim_workday_reminder()) << "once a day";
}

TEST_F(StatsTest, WorkdayReminderClocksOutWhenOpeningByItself) {
  auto& s = open();
  now = {2025, 3, 10, 7, 45};
  ASSERT_TRUE(s.set_workday_config({true, "7:30", true}));
  add(s, ActivityStore::Count::Click, 1);
  auto r = s.claim_workday_reminder();
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->auto_open);
  EXPECT_EQ(r->clock_out_time, "07:30");
  EXPECT_EQ(s.data().days.at("2025-03-10").clock_out_at, "07:45");

  // A clock-out already recorded stays: moving the time later re-arms the reminder.
  ASSERT_TRUE(s.clock_out());
  ASSERT_TRUE(s.set_workday_config({true, "08:00", true}));
  now = {2025, 3, 10, 8, 5};
  ASSERT_TRUE(s.claim_workday_reminder());
  EXPECT_EQ(s.data().days.at("2025-03-10").clock_out_at, "07:45");
}

TEST_F(StatsTest, WorkdayReminderKeepsItsMarkUnsavedWhenTheWriteFails) {
  auto& s = open();
  ASSERT_TRUE(s.set_workday_config({true, "09:00", false}));
  add(s, ActivityStore::Count::Key, 1);
  s.flush(true);
  fs::remove(path);
  fs::create_directories(path);  // the file cannot be replaced now
  ASSERT_TRUE(s.claim_workday_reminder());
  EXPECT_TRUE(s.dirty());
  fs::remove(path);
  s.flush(true);
  EXPECT_FALSE(s.dirty());
  EXPECT_NE(read(path).find("\"autoReminded\": true"), std::string::npos);
}
