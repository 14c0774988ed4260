// "activity_stats.json" and the activity replies as written today, byte for byte.
#include "golden.h"

#include <gtest/gtest.h>

#include <limits>

#include "input/activity_stats.h"

using namespace purrlin::input;

namespace {

const std::filesystem::path DIR = GOLDEN_DIR;
constexpr uint32_t U32_MAX = std::numeric_limits<uint32_t>::max();

ActivityDiskData sample_data() {
  ActivityDiskData d;
  d.schema_version = 3;
  d.workday = {true, "07:05", true};
  DayActivityRecord& busy = d.days["2024-02-29"];
  for (size_t h = 0; h < 24; ++h) busy.hourly_keys[h] = static_cast<uint32_t>(h * 1000);
  busy.hourly_keys[23] = U32_MAX;
  busy.hourly_clicks[0] = 1;
  busy.clock_out_at = "18:30";
  busy.auto_reminded = true;
  d.days["2024-03-01"];  // an empty day: zeros, no clock-out
  return d;
}

DailyActivitySnapshot sample_snapshot() {
  DailyActivitySnapshot s;
  s.date = "2024-02-29";
  s.total_keys = std::numeric_limits<uint64_t>::max();
  s.total_clicks = 12;
  s.hourly_keys[9] = 300;
  s.hourly_clicks[23] = U32_MAX;
  s.peak_hour = 9;
  s.clock_out_at = "18:30";
  s.personal_rank = 2;
  s.personal_rank_total_days = 40;
  s.best_keys = 9000;
  s.is_new_record = true;
  s.streak_days = 7;
  s.tracking_enabled = true;
  return s;
}

}  // namespace

TEST(ActivityGolden, FileReadsBackToTheSameRecord) {
  const ActivityDiskData d = sample_data();
  expect_golden(DIR, "activity_stats.json", serialize_activity_data(d));
  EXPECT_EQ(parse_activity_data(read_golden(DIR / "activity_stats.json")), d);
  expect_golden(DIR, "activity_stats_default.json", serialize_activity_data({}));
  EXPECT_EQ(parse_activity_data(read_golden(DIR / "activity_stats_default.json")),
            ActivityDiskData{});
}

TEST(ActivityGolden, Replies) {
  expect_golden(DIR, "workday.json", serialize_workday_config({true, "07:05", false}));
  EXPECT_EQ(parse_workday_config(read_golden(DIR / "workday.json")),
            (WorkdayConfig{true, "07:05", false}));
  expect_golden(DIR, "snapshot.json", serialize_snapshot(sample_snapshot()));
  expect_golden(DIR, "snapshot_default.json", serialize_snapshot({}));
  expect_golden(DIR, "history.json",
                serialize_history({{"2024-02-29", 10, 20, "18:30"}, {"2024-02-28", 0, 0, {}}}));
}
