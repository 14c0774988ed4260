// Daily keyboard and mouse statistics, the clock-out time and the workday configuration, kept in
// "activity_stats.json" in the data directory.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace purrlin::input {

struct LocalTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0;
};
// The local calendar time now, each field clamped to its range; 1970-01-01 00:00 on failure.
LocalTime local_now();
std::string format_day_key(const LocalTime& t);     // "YYYY-MM-DD"
std::string format_clock_time(const LocalTime& t);  // "HH:MM"
// "7:5" -> "07:05"; nothing when it is not an hour below 24 and a minute below 60.
std::optional<std::string> normalize_clock_out_time(std::string_view text);
std::optional<uint32_t> parse_clock_minutes(std::string_view text);
// A day key of exactly "YYYY-MM-DD" with year 2000-2100, month 1-12, day 1-31.
bool is_valid_day_key(std::string_view key);

inline constexpr size_t MAX_ACTIVITY_DAYS = 120;
inline constexpr std::string_view INVALID_CLOCK_OUT_TIME =
    "无效的下班时间格式，请使用 HH:MM（例如 18:00）";

struct WorkdayConfig {
  bool enabled = false;
  std::string clock_out_time = "18:00";
  bool auto_open = false;
  bool operator==(const WorkdayConfig&) const = default;
};

struct DayActivityRecord {
  std::array<uint32_t, 24> hourly_keys{};
  std::array<uint32_t, 24> hourly_clicks{};
  std::optional<std::string> clock_out_at;
  bool auto_reminded = false;
  bool operator==(const DayActivityRecord&) const = default;
  bool active() const;
};

struct ActivityDiskData {
  uint32_t schema_version = 1;
  WorkdayConfig workday;
  std::map<std::string, DayActivityRecord> days;
  bool operator==(const ActivityDiskData&) const = default;
};

struct DailyActivitySnapshot {
  std::string date;
  uint64_t total_keys = 0;
  uint64_t total_clicks = 0;
  std::array<uint32_t, 24> hourly_keys{};
  std::array<uint32_t, 24> hourly_clicks{};
  uint32_t peak_hour = 0;
  std::optional<std::string> clock_out_at;
  uint64_t personal_rank = 1;
  uint64_t personal_rank_total_days = 1;
  uint64_t best_keys = 0;
  bool is_new_record = false;
  uint64_t streak_days = 0;
  bool tracking_enabled = false;
};

struct DailyHistorySummary {
  std::string date;
  uint64_t total_keys = 0;
  uint64_t total_clicks = 0;
  std::optional<std::string> clock_out_at;
};

std::string serialize_activity_data(const ActivityDiskData& d);  // two-space indentation
std::expected<ActivityDiskData, std::string> parse_activity_data(std::string_view text);
std::string serialize_workday_config(const WorkdayConfig& c);
// Members missing take the defaults; a member given twice or of the wrong kind is an error.
std::expected<WorkdayConfig, std::string> parse_workday_config(std::string_view json_text);
std::string serialize_snapshot(const DailyActivitySnapshot& s);
std::string serialize_history(const std::vector<DailyHistorySummary>& h);

// Writes through a temporary sibling "<path>.<pid>.<seq>.tmp", keeps the previous file as
// "<path>.bak" and falls back to a direct write when the rename fails. The error is user text.
std::expected<void, std::string> write_activity_stats(const std::filesystem::path& path,
                                                      const ActivityDiskData& data);

// The clocks the store reads; tests replace them.
struct ActivityClock {
  std::function<LocalTime()> local = local_now;
  std::function<std::chrono::steady_clock::time_point()> monotonic = [] {
    return std::chrono::steady_clock::now();
  };
  std::function<int64_t()> wall_ms;  // unset: the system's Unix time in milliseconds
};

class ActivityStore {
 public:
  enum class Count { Key, Click };

  ActivityStore(std::filesystem::path path, ActivityClock clock = {});

  // Reads the file, else its ".bak" copy, else starts empty. An existing file that cannot be used
  // is set aside first so that no later write replaces it (or the copy that was used) unseen.
  // When reading fails for a reason of the moment, the store starts empty and reads again before
  // its first write, so the file is never written over unread.
  void load();

  // Counting is switched on while an enabled skill asks for daily statistics. Switching it off
  // writes what was counted at once. Returns the previous value.
  bool set_tracking(bool on);
  bool tracking() const { return tracking_.load(); }

  // Writes unsaved counts when forced or when the last write is at least 10 s old.
  void flush(bool force);
  // Adds one key or click to the current local hour (saturating) and writes at most every 10 s.
  void count(Count what);
  // At most once per 1000 ms of wall-clock time, whatever the number of callers.
  bool tick_due();
  // Where "nilo-activity-tick" goes: set by the app to emit to the "skill-host" window when it
  // exists; nothing is sent while unset. A clock-out or its clearing ticks at once.
  void set_tick_emitter(std::function<void(const std::string& snapshot_json)> emit);
  void emit_tick(const DailyActivitySnapshot& s);

  DailyActivitySnapshot snapshot_for_date(std::optional<std::string_view> date);
  std::vector<DailyHistorySummary> history(std::optional<uint64_t> limit);
  std::expected<DailyActivitySnapshot, std::string> clock_out();
  std::expected<DailyActivitySnapshot, std::string> clear_clock_out();
  WorkdayConfig workday_config();
  std::expected<WorkdayConfig, std::string> set_workday_config(WorkdayConfig config);

  // The workday reminder's pass: when the workday is on, its clock-out time has passed and today
  // saw typing or clicking and was not reminded yet, marks today reminded (with automatic opening
  // also clocks out when no clock-out is recorded), writes the file and says what to remind of.
  // A failed write keeps the change unsaved, so a later write still carries it.
  struct WorkdayReminder {
    bool auto_open = false;
    std::string clock_out_time;
    uint64_t total_keys = 0;
    uint64_t total_clicks = 0;
  };
  std::optional<WorkdayReminder> claim_workday_reminder();

  ActivityDiskData data();
  bool dirty();
  const std::filesystem::path& path() const { return path_; }

 private:
  using Clock = std::chrono::steady_clock;
  DailyActivitySnapshot build_snapshot(const std::string& key) const;  // under mu_
  std::expected<void, std::string> write_now();                        // under mu_
  void prune();                                                        // under mu_
  // The file, else its backup, else empty; an error when reading failed for a reason of the moment.
  std::expected<ActivityDiskData, std::string> read_stored();

  std::filesystem::path path_;
  ActivityClock clock_;
  std::mutex mu_;
  ActivityDiskData data_;
  Clock::time_point last_write_;
  bool dirty_ = false;
  bool unread_ = false;  // the stored file could not be read at load
  std::atomic<bool> tracking_{false};
  std::atomic<int64_t> last_tick_ms_{0};
  std::mutex tick_mu_;
  std::function<void(const std::string&)> tick_emitter_;
};

// The store's file in a data directory.
std::filesystem::path activity_stats_path(const std::filesystem::path& data_dir);

}  // namespace purrlin::input
