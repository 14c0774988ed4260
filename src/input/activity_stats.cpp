#include "input/activity_stats.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <limits>

#include "core/clock.h"
#include "core/files.h"
#include "core/json_record.h"
#include "core/log.h"
#include "core/text.h"

namespace purrlin::input {

namespace fs = std::filesystem;

// ---------------------------------------------------------------- time texts

LocalTime local_now() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  if (!localtime_r(&now, &tm)) return {};
  return {tm.tm_year + 1900, std::clamp(tm.tm_mon + 1, 1, 12), std::clamp(tm.tm_mday, 1, 31),
          std::clamp(tm.tm_hour, 0, 23), std::clamp(tm.tm_min, 0, 59)};
}

namespace {
std::string two_digits(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

std::optional<uint32_t> parse_unsigned(std::string_view s) {
  s = text::trim(s);
  if (s.empty() || s.size() > 9) return std::nullopt;
  uint32_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<uint32_t>(c - '0');
  }
  return v;
}

// Hour and minute of "H:M"; `exact` asks for exactly two parts.
std::optional<std::pair<uint32_t, uint32_t>> split_clock(std::string_view text, bool exact) {
  text = text::trim(text);
  auto colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view rest = text.substr(colon + 1);
  auto second = rest.find(':');
  if (exact && second != std::string_view::npos) return std::nullopt;
  auto h = parse_unsigned(text.substr(0, colon));
  auto m = parse_unsigned(rest.substr(0, second));
  if (!h || !m || *h >= 24 || *m >= 60) return std::nullopt;
  return std::pair{*h, *m};
}
}  // namespace

std::string format_day_key(const LocalTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", t.year, t.month, t.day);
  return buf;
}

std::string format_clock_time(const LocalTime& t) {
  return two_digits(t.hour) + ":" + two_digits(t.minute);
}

std::optional<std::string> normalize_clock_out_time(std::string_view text) {
  auto hm = split_clock(text, true);
  if (!hm) return std::nullopt;
  return two_digits(static_cast<int>(hm->first)) + ":" + two_digits(static_cast<int>(hm->second));
}

std::optional<uint32_t> parse_clock_minutes(std::string_view text) {
  auto hm = split_clock(text, false);
  if (!hm) return std::nullopt;
  return hm->first * 60 + hm->second;
}

bool is_valid_day_key(std::string_view k) {
  if (k.size() != 10 || k[4] != '-' || k[7] != '-') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (k[i] < '0' || k[i] > '9') return false;
  int y = std::stoi(std::string(k.substr(0, 4)));
  int m = std::stoi(std::string(k.substr(5, 2)));
  int d = std::stoi(std::string(k.substr(8, 2)));
  return y >= 2000 && y <= 2100 && m >= 1 && m <= 12 && d >= 1 && d <= 31;
}

namespace {

// The calendar day before a valid day key; a day past the end of its month (2024-02-31) steps back
// to the month's last day.
std::string previous_day_key(const std::string& key) {
  using namespace std::chrono;
  year_month_day ymd{year{std::stoi(key.substr(0, 4))},
                     month{static_cast<unsigned>(std::stoi(key.substr(5, 2)))},
                     day{static_cast<unsigned>(std::stoi(key.substr(8, 2)))}};
  year_month_day prev;
  if (!ymd.ok()) {
    prev = year_month_day{year_month_day_last{ymd.year(), month_day_last{ymd.month()}}};
  } else {
    prev = year_month_day{sys_days{ymd} - days{1}};
  }
  return format_day_key({static_cast<int>(prev.year()), static_cast<int>(unsigned(prev.month())),
                         static_cast<int>(unsigned(prev.day())), 0, 0});
}

uint64_t sum(const std::array<uint32_t, 24>& a) {
  uint64_t s = 0;
  for (auto v : a) s += v;
  return s;
}

}  // namespace

bool DayActivityRecord::active() const {
  return sum(hourly_keys) > 0 || sum(hourly_clicks) > 0;
}

// ---------------------------------------------------------------- JSON

namespace {

using json::field;
using json::Record;

// A clock-out time given as null keeps the default.
json::Codec<std::string> text_or_null() {
  auto text = json::codec<std::string>();
  return {[read = text.read](const json::Node& n, std::string& out) -> json::ReadError {
            if (n.kind == json::Node::Kind::Null) return std::nullopt;
            return read(n, out);
          },
          text.write};
}

const Record<WorkdayConfig>& workday_record() {
  using W = WorkdayConfig;
  static const Record<W> r{"struct WorkdayConfig",
                           {
                               field("enabled", &W::enabled),
                               field("clockOutTime", &W::clock_out_time, text_or_null()),
                               field("autoOpen", &W::auto_open),
                           }};
  return r;
}

const Record<DayActivityRecord>& day_record() {
  using D = DayActivityRecord;
  static const Record<D> r{"struct DayActivityRecord",
                           {
                               field("hourlyKeys", &D::hourly_keys),
                               field("hourlyClicks", &D::hourly_clicks),
                               field("clockOutAt", &D::clock_out_at),
                               field("autoReminded", &D::auto_reminded),
                           }};
  return r;
}

const Record<ActivityDiskData>& data_record() {
  using A = ActivityDiskData;
  static const Record<A> r{
      "struct ActivityDiskData",
      {
          field("schemaVersion", &A::schema_version),
          field("workday", &A::workday, json::record_codec(workday_record())),
          field("days", &A::days, json::map_of(json::record_codec(day_record()), "day")),
      },
      json::ArrayForm::Counted};
  return r;
}

// The array form of the file holds all three values, none of which is otherwise required.
json::ReadError whole_array_form(const json::Node& n) {
  const size_t want = data_record().fields.size();
  if (!n.is_array() || n.items.size() >= want) return std::nullopt;
  return "invalid length " + std::to_string(n.items.size()) + ", expected " +
         std::string(data_record().name) + " with " + std::to_string(want) + " elements";
}

const Record<DailyActivitySnapshot>& snapshot_record() {
  using S = DailyActivitySnapshot;
  static const Record<S> r{"struct DailyActivitySnapshot",
                           {
                               field("date", &S::date),
                               field("totalKeys", &S::total_keys),
                               field("totalClicks", &S::total_clicks),
                               field("hourlyKeys", &S::hourly_keys),
                               field("hourlyClicks", &S::hourly_clicks),
                               field("peakHour", &S::peak_hour),
                               field("clockOutAt", &S::clock_out_at),
                               field("personalRank", &S::personal_rank),
                               field("personalRankTotalDays", &S::personal_rank_total_days),
                               field("bestKeys", &S::best_keys),
                               field("isNewRecord", &S::is_new_record),
                               field("streakDays", &S::streak_days),
                               field("trackingEnabled", &S::tracking_enabled),
                           }};
  return r;
}

const Record<DailyHistorySummary>& history_record() {
  using H = DailyHistorySummary;
  static const Record<H> r{"struct DailyHistorySummary",
                           {
                               field("date", &H::date),
                               field("totalKeys", &H::total_keys),
                               field("totalClicks", &H::total_clicks),
                               field("clockOutAt", &H::clock_out_at),
                           }};
  return r;
}

}  // namespace

std::string serialize_activity_data(const ActivityDiskData& d) {
  return json::write_pretty(json::write_record(d, data_record()));
}

std::expected<ActivityDiskData, std::string> parse_activity_data(std::string_view text) {
  auto node = json::parse_strict(text);
  if (!node) return std::unexpected(node.error());
  if (auto e = whole_array_form(*node)) return std::unexpected(*e);
  ActivityDiskData d;
  if (auto e = json::read_into(*node, data_record(), d)) return std::unexpected(*e);
  return d;
}

std::string serialize_workday_config(const WorkdayConfig& c) {
  return json::write_compact(json::write_record(c, workday_record()));
}

std::expected<WorkdayConfig, std::string> parse_workday_config(std::string_view json_text) {
  return json::parse_record(json_text, workday_record());
}

std::string serialize_snapshot(const DailyActivitySnapshot& s) {
  return json::write_compact(json::write_record(s, snapshot_record()));
}

std::string serialize_history(const std::vector<DailyHistorySummary>& h) {
  return json::write_compact(json::list_of(json::record_codec(history_record())).write(h));
}

// ---------------------------------------------------------------- file

namespace {

std::atomic<uint64_t> g_write_seq{0};

bool write_all(int fd, std::string_view bytes) {
  size_t off = 0;
  while (off < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + off, bytes.size() - off);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    off += static_cast<size_t>(n);
  }
  return true;
}

std::string os_error() {
  return std::strerror(errno);
}

std::expected<void, std::string> write_direct(const fs::path& path, std::string_view bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return std::unexpected(os_error());
  bool ok = write_all(fd, bytes);
  std::string err = ok ? "" : os_error();
  ::close(fd);
  if (!ok) return std::unexpected(err);
  return {};
}

}  // namespace

std::expected<void, std::string> write_activity_stats(const fs::path& path,
                                                      const ActivityDiskData& data) {
  std::string bytes = serialize_activity_data(data);
  std::error_code ec;
  if (path.has_parent_path()) {
    fs::create_directories(path.parent_path(), ec);
    if (ec) return std::unexpected("Failed to create activity dir: " + ec.message());
  }
  fs::path tmp = path;
  tmp += "." + std::to_string(::getpid()) + "." + std::to_string(g_write_seq.fetch_add(1)) + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return std::unexpected("Failed to create tmp: " + os_error());
  if (!write_all(fd, bytes)) {
    std::string err = os_error();
    ::close(fd);
    ::unlink(tmp.c_str());
    return std::unexpected("Failed to write tmp: " + err);
  }
  ::fsync(fd);
  ::close(fd);
  files::copy_to_backup(path);
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    auto direct = write_direct(path, bytes);
    ::unlink(tmp.c_str());
    if (!direct) return std::unexpected("Failed to write activity file: " + direct.error());
  }
  return {};
}

// ---------------------------------------------------------------- store

ActivityStore::ActivityStore(fs::path path, ActivityClock clock)
    : path_(std::move(path)), clock_(std::move(clock)), last_write_(clock_.monotonic()) {
  if (!clock_.wall_ms) clock_.wall_ms = [] { return static_cast<int64_t>(clock::unix_time_ms()); };
}

std::expected<ActivityDiskData, std::string> ActivityStore::read_stored() {
  fs::path bak = path_;
  bak += ".bak";
  for (const fs::path& p : {path_, bak}) {
    auto bytes = files::read_file(p);
    if (!bytes) {
      // A failure of the moment (no descriptors, no access) says nothing about the file: it
      // stays as it is, and so does its backup.
      if (bytes.error().kind == files::ReadError::Failed)
        return std::unexpected(bytes.error().message);
      if (bytes.error().kind == files::ReadError::Missing) continue;
    } else if (auto parsed = parse_activity_data(*bytes)) {
      return std::move(*parsed);
    }
    // Kept aside only when it stays unreadable: an editor may be writing it this moment.
    auto settled = files::set_aside_unless_it_settles(p, files::reads_with(parse_activity_data));
    if (settled.bytes) return parse_activity_data(*settled.bytes).value();
  }
  return ActivityDiskData{};
}

namespace {

// What was counted while the file could not be read, added to what it holds.
void merge_counted(ActivityDiskData& into, const ActivityDiskData& counted) {
  constexpr uint32_t MAX = std::numeric_limits<uint32_t>::max();
  for (const auto& [day, rec] : counted.days) {
    DayActivityRecord& r = into.days[day];
    for (size_t h = 0; h < 24; ++h) {
      r.hourly_keys[h] =
          rec.hourly_keys[h] > MAX - r.hourly_keys[h] ? MAX : r.hourly_keys[h] + rec.hourly_keys[h];
      r.hourly_clicks[h] = rec.hourly_clicks[h] > MAX - r.hourly_clicks[h]
                               ? MAX
                               : r.hourly_clicks[h] + rec.hourly_clicks[h];
    }
    if (rec.clock_out_at) r.clock_out_at = rec.clock_out_at;
    r.auto_reminded = r.auto_reminded || rec.auto_reminded;
  }
  if (counted.workday != WorkdayConfig{}) into.workday = counted.workday;
}

}  // namespace

void ActivityStore::load() {
  auto stored = read_stored();
  if (!stored) log_line("could not read activity statistics, left as they are: " + stored.error());
  std::lock_guard lock(mu_);
  unread_ = !stored;
  data_ = stored.value_or(ActivityDiskData{});
  data_.workday.clock_out_time =
      normalize_clock_out_time(data_.workday.clock_out_time).value_or("18:00");
  dirty_ = false;
  last_write_ = clock_.monotonic();
}

bool ActivityStore::set_tracking(bool on) {
  bool prev = tracking_.exchange(on);
  if (prev && !on) flush(true);
  return prev;
}

std::expected<void, std::string> ActivityStore::write_now() {
  // Never write over a file that was not read: read it now, and add what was counted meanwhile.
  if (unread_) {
    auto stored = read_stored();
    if (!stored) return std::unexpected("Failed to read activity file: " + stored.error());
    merge_counted(*stored, data_);
    stored->workday.clock_out_time =
        normalize_clock_out_time(stored->workday.clock_out_time).value_or("18:00");
    data_ = std::move(*stored);
    prune();
    unread_ = false;
  }
  auto r = write_activity_stats(path_, data_);
  if (r) {
    dirty_ = false;
    last_write_ = clock_.monotonic();
  }
  return r;
}

void ActivityStore::prune() {
  while (data_.days.size() > MAX_ACTIVITY_DAYS) data_.days.erase(data_.days.begin());
}

void ActivityStore::flush(bool force) {
  std::lock_guard lock(mu_);
  if (!dirty_) return;
  if (force || clock_.monotonic() - last_write_ >= std::chrono::seconds(10)) {
    if (auto r = write_now(); !r) log_line("could not write activity statistics: " + r.error());
  }
}

void ActivityStore::count(Count what) {
  LocalTime now = clock_.local();
  std::lock_guard lock(mu_);
  auto& day = data_.days[format_day_key(now)];
  auto& slot = (what == Count::Key ? day.hourly_keys : day.hourly_clicks)[now.hour];
  if (slot < std::numeric_limits<uint32_t>::max()) ++slot;
  prune();
  dirty_ = true;
  if (clock_.monotonic() - last_write_ >= std::chrono::seconds(10)) {
    // A failed write keeps the store dirty and is tried again with a later count.
    (void)write_now();
  }
}

bool ActivityStore::tick_due() {
  int64_t now = clock_.wall_ms();
  int64_t last = last_tick_ms_.load();
  while (now - last >= 1000 || now < last) {
    if (last_tick_ms_.compare_exchange_weak(last, now)) return true;
  }
  return false;
}

DailyActivitySnapshot ActivityStore::build_snapshot(const std::string& key) const {
  DailyActivitySnapshot s;
  s.date = key;
  auto it = data_.days.find(key);
  if (it != data_.days.end()) {
    s.hourly_keys = it->second.hourly_keys;
    s.hourly_clicks = it->second.hourly_clicks;
    s.clock_out_at = it->second.clock_out_at;
  }
  s.total_keys = sum(s.hourly_keys);
  s.total_clicks = sum(s.hourly_clicks);
  for (uint32_t h = 1; h < 24; ++h)
    if (s.hourly_keys[h] > s.hourly_keys[s.peak_hour]) s.peak_hour = h;

  std::vector<std::pair<std::string, uint64_t>> ranking;
  for (const auto& [k, r] : data_.days)
    if (r.active() || k == key) ranking.emplace_back(k, sum(r.hourly_keys));
  if (it == data_.days.end()) ranking.emplace_back(key, s.total_keys);
  std::sort(ranking.begin(), ranking.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second > b.second : a.first > b.first;
  });
  for (size_t i = 0; i < ranking.size(); ++i)
    if (ranking[i].first == key) s.personal_rank = i + 1;
  s.personal_rank_total_days = ranking.size();
  s.best_keys = ranking.front().second;
  s.is_new_record = s.personal_rank == 1 && s.total_keys > 0;

  // Consecutive calendar days back from the requested one; a requested day with no record yet
  // (today before the first key) does not break the streak.
  std::string d = key;
  if (it == data_.days.end()) d = previous_day_key(d);
  for (auto r = data_.days.find(d); r != data_.days.end() && r->second.active();
       r = data_.days.find(d)) {
    ++s.streak_days;
    d = previous_day_key(d);
  }
  s.tracking_enabled = tracking_.load();
  return s;
}

DailyActivitySnapshot ActivityStore::snapshot_for_date(std::optional<std::string_view> date) {
  std::string key =
      date && is_valid_day_key(*date) ? std::string(*date) : format_day_key(clock_.local());
  std::lock_guard lock(mu_);
  return build_snapshot(key);
}

std::vector<DailyHistorySummary> ActivityStore::history(std::optional<uint64_t> limit) {
  uint64_t n = std::min<uint64_t>(std::max<uint64_t>(limit.value_or(90), 1), MAX_ACTIVITY_DAYS);
  std::vector<DailyHistorySummary> out;
  std::lock_guard lock(mu_);
  for (auto it = data_.days.rbegin(); it != data_.days.rend() && out.size() < n; ++it) {
    if (!it->second.active()) continue;
    out.push_back({it->first, sum(it->second.hourly_keys), sum(it->second.hourly_clicks),
                   it->second.clock_out_at});
  }
  return out;
}

std::optional<ActivityStore::WorkdayReminder> ActivityStore::claim_workday_reminder() {
  LocalTime now = clock_.local();
  std::lock_guard lock(mu_);
  const WorkdayConfig& w = data_.workday;
  if (!w.enabled) return std::nullopt;
  auto due = parse_clock_minutes(w.clock_out_time);
  if (!due || static_cast<uint32_t>(now.hour * 60 + now.minute) < *due) return std::nullopt;
  auto it = data_.days.find(format_day_key(now));
  if (it == data_.days.end() || it->second.auto_reminded) return std::nullopt;
  DayActivityRecord& day = it->second;
  WorkdayReminder r{w.auto_open, w.clock_out_time, sum(day.hourly_keys), sum(day.hourly_clicks)};
  if (r.total_keys == 0 && r.total_clicks == 0) return std::nullopt;
  day.auto_reminded = true;
  if (w.auto_open && !day.clock_out_at) day.clock_out_at = format_clock_time(now);
  dirty_ = true;
  if (auto written = write_now(); !written)
    log_line("could not write activity statistics: " + written.error());
  return r;
}

std::expected<DailyActivitySnapshot, std::string> ActivityStore::clock_out() {
  LocalTime now = clock_.local();
  std::string key = format_day_key(now);
  DailyActivitySnapshot snap;
  {
    std::lock_guard lock(mu_);
    auto& day = data_.days[key];
    day.clock_out_at = format_clock_time(now);
    day.auto_reminded = true;
    prune();
    if (auto r = write_now(); !r) return std::unexpected(r.error());
    snap = build_snapshot(key);
  }
  emit_tick(snap);
  return snap;
}

std::expected<DailyActivitySnapshot, std::string> ActivityStore::clear_clock_out() {
  std::string key = format_day_key(clock_.local());
  DailyActivitySnapshot snap;
  {
    std::lock_guard lock(mu_);
    if (auto it = data_.days.find(key); it != data_.days.end()) it->second.clock_out_at.reset();
    if (auto r = write_now(); !r) return std::unexpected(r.error());
    snap = build_snapshot(key);
  }
  emit_tick(snap);
  return snap;
}

WorkdayConfig ActivityStore::workday_config() {
  std::lock_guard lock(mu_);
  return data_.workday;
}

std::expected<WorkdayConfig, std::string> ActivityStore::set_workday_config(WorkdayConfig config) {
  auto time = normalize_clock_out_time(config.clock_out_time);
  if (!time) return std::unexpected(std::string(INVALID_CLOCK_OUT_TIME));
  config.clock_out_time = *time;
  LocalTime now = clock_.local();
  std::lock_guard lock(mu_);
  auto minutes = parse_clock_minutes(*time);
  if (minutes && *minutes > static_cast<uint32_t>(now.hour * 60 + now.minute)) {
    if (auto it = data_.days.find(format_day_key(now)); it != data_.days.end())
      it->second.auto_reminded = false;
  }
  data_.workday = config;
  if (auto r = write_now(); !r) return std::unexpected(r.error());
  return data_.workday;
}

ActivityDiskData ActivityStore::data() {
  std::lock_guard lock(mu_);
  return data_;
}

bool ActivityStore::dirty() {
  std::lock_guard lock(mu_);
  return dirty_;
}

void ActivityStore::set_tick_emitter(std::function<void(const std::string&)> emit) {
  std::lock_guard lock(tick_mu_);
  tick_emitter_ = std::move(emit);
}

void ActivityStore::emit_tick(const DailyActivitySnapshot& s) {
  std::function<void(const std::string&)> emit;
  {
    std::lock_guard lock(tick_mu_);
    emit = tick_emitter_;
  }
  if (emit) emit(serialize_snapshot(s));
}

fs::path activity_stats_path(const fs::path& data_dir) {
  return data_dir / "activity_stats.json";
}

}  // namespace purrlin::input
