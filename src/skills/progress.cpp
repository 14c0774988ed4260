#include "skills/progress.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <system_error>

#include "core/file_lock.h"
#include "core/files.h"
#include "core/json_record.h"
#include "core/text.h"

namespace purrlin::skills {

namespace fs = std::filesystem;
using json::Value;

namespace {

constexpr double HAT_SECONDS = 5400;
constexpr double MAX_KNITTING_SECONDS = 99 * HAT_SECONDS;

// The side as an object, or null when it is absent or not an object.
const Value* object_side(const std::optional<Value>& v) {
  return v && v->is_object() ? &*v : nullptr;
}

const Value* member(const Value* side, std::string_view key) {
  if (!side) return nullptr;
  auto it = side->find(key);
  return it == side->end() ? nullptr : &*it;
}

// A whole count: negative and non-numbers read as 0; a fraction is rounded down.
uint64_t count_of(const Value& v) {
  if (v.is_number_unsigned()) return v.get<uint64_t>();
  if (v.is_number_integer()) return std::max<int64_t>(0, v.get<int64_t>());
  if (v.is_number_float()) {
    double d = v.get<double>();
    if (!(d > 0)) return 0;
    if (d >= 18446744073709551615.0) return std::numeric_limits<uint64_t>::max();
    return static_cast<uint64_t>(std::floor(d));
  }
  return 0;
}
uint64_t count(const Value* side, std::string_view key) {
  const Value* v = member(side, key);
  return v ? count_of(*v) : 0;
}
std::optional<bool> flag(const Value* side, std::string_view key) {
  const Value* v = member(side, key);
  if (!v || !v->is_boolean()) return std::nullopt;
  return v->get<bool>();
}
bool is_true(const Value* side, std::string_view key) {
  return flag(side, key) == true;
}
double seconds(const Value* side, std::string_view key) {
  const Value* v = member(side, key);
  if (!v || !v->is_number()) return 0;
  double d = v->get<double>();
  return std::isfinite(d) && d > 0 ? d : 0;
}

// Whole seconds as an integer, the rest as a float.
Value seconds_value(double s) {
  if (!std::isfinite(s) || s <= 0) return uint64_t{0};
  if (s == std::floor(s)) return static_cast<uint64_t>(s);
  return s;
}

// A copy of `stored` (or {}) with `incoming` laid over it: every key, or only the missing ones.
Value base_of(const Value* stored, const Value* incoming, bool only_missing) {
  Value base = stored ? *stored : Value::object();
  if (incoming) {
    for (auto it = incoming->begin(); it != incoming->end(); ++it)
      if (!only_missing || !base.contains(it.key())) base[it.key()] = it.value();
  }
  return base;
}

bool has_fishing_progress(const Value* s) {
  if (!s) return false;
  for (auto key : {"caughtCount", "perfectCount", "typingTotalKeys", "typingProgress"})
    if (count(s, key) > 0) return true;
  if (is_true(s, "crownUnlocked") || is_true(s, "goldRodUnlocked")) return true;
  const Value* dex = member(s, "dexCounts");
  if (dex && dex->is_object())
    for (const auto& v : *dex)
      if (count_of(v) > 0) return true;
  return false;
}

std::string rule_mode(const Value* primary, const Value* secondary) {
  const Value* v = member(primary, "ruleMode");
  if (!v || !v->is_string()) v = member(secondary, "ruleMode");
  if (!v || !v->is_string()) return "casual";
  auto t = text::trim(v->get_ref<const std::string&>());
  return t == "focus" || t == "anti_slack" || t == "anti-slack" ? "focus" : "casual";
}

double knitting_seconds(const Value* side) {
  if (!side) return 0;
  return std::min(MAX_KNITTING_SECONDS,
                  std::max(seconds(side, "totalSeconds"), seconds(side, "progressSeconds")));
}

bool has_any_key(const Value& v, std::initializer_list<const char*> keys) {
  return v.is_object() &&
         std::ranges::any_of(keys, [&](const char* k) { return v.contains(std::string_view(k)); });
}

const files::AtomicWriteOptions& write_options() {
  static std::atomic<uint64_t> counter{0};
  static const files::AtomicWriteOptions opts{.counter = &counter,
                                              .keep_backup = false,
                                              .sync = true,
                                              .rename_attempts = 3,
                                              .write_in_place_when_rename_fails = true};
  return opts;
}

fs::path backup_path(const fs::path& path) {
  fs::path bak = path;
  bak += ".bak";
  return bak;
}

}  // namespace

namespace {
// The fields a merge writes, read by the records' reader and kept nowhere: a stored snapshot whose
// known fields do not read is no progress (its ".bak" is taken instead).
struct Checked {};
json::Record<Checked> checks(std::initializer_list<std::string_view> flags,
                             std::initializer_list<std::string_view> numbers,
                             std::initializer_list<std::string_view> number_maps) {
  json::Record<Checked> r{"progress", {}};
  for (auto k : flags) r.fields.push_back(json::checked<Checked>(k, json::codec<bool>()));
  for (auto k : numbers) r.fields.push_back(json::checked<Checked>(k, json::codec<double>()));
  for (auto k : number_maps)
    r.fields.push_back(json::checked<Checked>(k, json::map_of(json::codec<double>())));
  return r;
}
bool fields_read(const Value& v, const json::Record<Checked>& record) {
  Checked ignored;
  return !json::read_into(json::to_node(v), record, ignored);
}
}  // namespace

bool is_fishing_progress(const Value& v) {
  static const auto record = [] {
    auto r = checks({"active", "typingCountEnabled", "crownUnlocked", "wearCrown",
                     "goldRodUnlocked", "useGoldRod"},
                    {"caughtCount", "perfectCount", "typingTotalKeys"}, {"treatBag", "dexCounts"});
    r.fields.push_back(json::checked<Checked>("ruleMode", json::codec<std::string>()));
    return r;
  }();
  return has_any_key(v, {"dexCounts", "crownUnlocked", "caughtCount", "goldRodUnlocked", "treatBag",
                         "typingTotalKeys"}) &&
         fields_read(v, record);
}

bool is_knitting_progress(const Value& v) {
  static const auto record =
      checks({"enabled", "santaHatUnlocked", "wearSantaHat", "santaHatBubbleDismissed"},
             {"totalSeconds", "progressSeconds", "sessionsCount"}, {});
  return has_any_key(v, {"totalSeconds", "progressSeconds", "santaHatUnlocked", "sessionsCount"}) &&
         fields_read(v, record);
}

std::optional<Value> read_progress_file(const fs::path& path, ProgressValidator valid) {
  auto bytes = files::read_file(path);
  if (!bytes || !files::is_valid_utf8(*bytes)) return std::nullopt;
  std::string_view t = *bytes;
  while (t.starts_with("\xEF\xBB\xBF")) t.remove_prefix(3);
  t = text::trim(t);
  if (t.empty()) return std::nullopt;
  auto v = json::parse_value(t);
  if (!v || !valid(*v)) return std::nullopt;
  return std::move(*v);
}

std::optional<Value> read_progress_with_backup(const fs::path& path, ProgressValidator valid) {
  if (auto v = read_progress_file(path, valid)) return v;
  return read_progress_file(backup_path(path), valid);
}

std::expected<void, std::string> write_progress_file(const fs::path& path, const Value& value,
                                                     ProgressValidator valid) {
  std::error_code ec;
  if (auto dir = path.parent_path(); !dir.empty()) {
    fs::create_directories(dir, ec);
    if (ec)
      return std::unexpected("Failed to create progress dir " + dir.string() + ": " + ec.message());
  }
  const std::string text = json::write_pretty(value);
  const fs::path bak = backup_path(path);
  if (read_progress_file(path, valid)) {
    if (auto current = files::read_file(path))
      (void)files::atomic_write(bak, *current, write_options());
  }
  if (auto w = files::atomic_write(path, text, write_options()); !w)
    return std::unexpected("Failed to save " + path.string() + ": " + w.error());
  if (!read_progress_file(bak, valid)) (void)files::atomic_write(bak, text, write_options());
  return {};
}

Value merge_fishing_progress(const std::optional<Value>& stored_v,
                             const std::optional<Value>& incoming_v) {
  const Value* S = object_side(stored_v);
  const Value* I = object_side(incoming_v);
  const bool stored_progress = has_fishing_progress(S);
  const bool incoming_progress = has_fishing_progress(I);
  const bool keep_stored = !I || (stored_progress && !incoming_progress);
  const bool fill_only = I && stored_progress && !incoming_progress;
  Value base = base_of(S, I, fill_only);

  Value dex = {{"drumstick", 0}, {"salmon", 0}, {"lobster", 0}, {"crown", 0}};
  for (const Value* side : {S, I}) {
    const Value* d = member(side, "dexCounts");
    if (!d || !d->is_object()) continue;
    for (auto it = d->begin(); it != d->end(); ++it) {
      uint64_t have = dex.contains(it.key()) ? count_of(dex[it.key()]) : 0;
      dex[it.key()] = std::max(have, count_of(it.value()));
    }
  }
  const bool crown =
      count_of(dex["crown"]) > 0 || is_true(S, "crownUnlocked") || is_true(I, "crownUnlocked");
  const bool rod = crown || is_true(S, "goldRodUnlocked") || is_true(I, "goldRodUnlocked");

  bool wear = false;
  if (crown) {
    if (keep_stored || (is_true(S, "crownUnlocked") && !is_true(I, "crownUnlocked")))
      wear = is_true(S, "wearCrown");
    else
      wear = flag(I, "wearCrown").value_or(is_true(S, "wearCrown"));
  }
  bool use_rod = false;
  if (rod) {
    const bool stored_choice = flag(S, "useGoldRod") != false ||
                               (!is_true(S, "goldRodUnlocked") && !is_true(S, "crownUnlocked"));
    if (!keep_stored && (is_true(I, "goldRodUnlocked") || is_true(I, "crownUnlocked")))
      use_rod = flag(I, "useGoldRod").value_or(true);
    else
      use_rod = stored_choice;
  }
  const Value* primary = keep_stored ? S : I;
  const Value* secondary = keep_stored ? I : S;
  const std::string mode = rule_mode(primary, secondary);

  Value bag = {{"chicken", 2}, {"salmon", 2}, {"lobster", 2}};
  const Value* source = member(primary, "treatBag");
  if (!source || !source->is_object()) source = member(secondary, "treatBag");
  if (source && source->is_object())
    for (auto it = source->begin(); it != source->end(); ++it) bag[it.key()] = count_of(it.value());

  base["active"] = false;
  base["ruleMode"] = mode;
  base["typingCountEnabled"] = mode == "focus";
  for (auto key : {"caughtCount", "perfectCount", "typingTotalKeys"})
    base[key] = std::max(count(S, key), count(I, key));
  base["treatBag"] = std::move(bag);
  base["crownUnlocked"] = crown;
  base["wearCrown"] = wear;
  base["goldRodUnlocked"] = rod;
  base["useGoldRod"] = use_rod;
  base["dexCounts"] = std::move(dex);
  return base;
}

Value merge_knitting_progress(const std::optional<Value>& stored_v,
                              const std::optional<Value>& incoming_v) {
  const Value* S = object_side(stored_v);
  const Value* I = object_side(incoming_v);
  const double s_secs = knitting_seconds(S);
  const double i_secs = knitting_seconds(I);
  const double total = std::clamp(std::max(s_secs, i_secs), 0.0, MAX_KNITTING_SECONDS);
  const bool s_hat = is_true(S, "santaHatUnlocked") || s_secs >= HAT_SECONDS;
  const bool i_hat = is_true(I, "santaHatUnlocked") || i_secs >= HAT_SECONDS;
  const bool stored_progress = count(S, "sessionsCount") > 0 || s_secs > 0 || s_hat;
  const bool incoming_blank =
      !I ||
      ((I->empty() || has_any_key(*I, {"totalSeconds", "progressSeconds", "santaHatUnlocked",
                                       "sessionsCount"})) &&
       i_secs == 0 && count(I, "sessionsCount") == 0 && !i_hat && !is_true(I, "wearSantaHat") &&
       !is_true(I, "santaHatBubbleDismissed") && flag(I, "enabled") != false);
  const bool keep_stored = stored_progress && incoming_blank;
  Value base = base_of(S, I, keep_stored);

  const bool hat = total >= HAT_SECONDS || s_hat || i_hat;
  bool wear = false;
  if (hat) {
    if (keep_stored || (flag(I, "santaHatUnlocked") == false && s_hat && !i_hat))
      wear = is_true(S, "wearSantaHat");
    else
      wear = flag(I, "wearSantaHat").value_or(is_true(S, "wearSantaHat"));
  }
  const bool dismissed =
      hat && (is_true(S, "santaHatBubbleDismissed") || is_true(I, "santaHatBubbleDismissed"));
  bool enabled = flag(S, "enabled") != false;
  if (!keep_stored && I) enabled = flag(I, "enabled").value_or(enabled);
  const bool had_progress_key =
      member(S, "progressSeconds") != nullptr || member(I, "progressSeconds") != nullptr;

  base["enabled"] = enabled;
  base["totalSeconds"] = seconds_value(total);
  if (had_progress_key) base["progressSeconds"] = seconds_value(std::min(total, HAT_SECONDS));
  base["santaHatUnlocked"] = hat;
  base["wearSantaHat"] = wear;
  base["santaHatBubbleDismissed"] = dismissed;
  base["sessionsCount"] = std::max(count(S, "sessionsCount"), count(I, "sessionsCount"));
  return base;
}

ProgressFiles::ProgressFiles(fs::path dir) : dir_(std::move(dir)) {}

fs::path ProgressFiles::path(Activity a) const {
  return dir_ / (a == Activity::Fishing ? "fishing.json" : "knitting.json");
}

namespace {
struct ActivityRules {
  ProgressValidator valid;
  Value (*merge)(const std::optional<Value>&, const std::optional<Value>&);
  const char* lock_name;
};
ActivityRules rules(Activity a) {
  if (a == Activity::Fishing) return {is_fishing_progress, merge_fishing_progress, "fishing.lock"};
  return {is_knitting_progress, merge_knitting_progress, "knitting.lock"};
}
}  // namespace

std::optional<Value> ProgressFiles::load(Activity a) {
  auto r = rules(a);
  auto lock = files::FileLock::take(a == Activity::Fishing ? fishing_mutex_ : knitting_mutex_,
                                    dir_ / r.lock_name);
  if (!lock) return std::nullopt;
  auto stored = read_progress_with_backup(path(a), r.valid);
  if (!stored) return std::nullopt;
  return r.merge(std::nullopt, stored);
}

std::expected<Value, std::string> ProgressFiles::sync(Activity a, const Value& incoming) {
  auto r = rules(a);
  auto lock = files::FileLock::take(a == Activity::Fishing ? fishing_mutex_ : knitting_mutex_,
                                    dir_ / r.lock_name);
  if (!lock) return std::unexpected("Failed to lock progress: " + lock.error());
  auto stored = read_progress_with_backup(path(a), r.valid);
  Value merged = r.merge(stored, incoming);
  if (auto w = write_progress_file(path(a), merged, r.valid); !w) return std::unexpected(w.error());
  return merged;
}

}  // namespace purrlin::skills
