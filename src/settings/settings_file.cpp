#include "settings/settings_file.h"

#include <atomic>

#include "core/files.h"
#include "core/log.h"
#include "core/text.h"
#include "settings/normalize.h"
#include "settings/settings.h"

namespace purrlin::settings {

namespace {
// This writer's own counter for temporary file names.
std::atomic<uint64_t> settings_tmp_seq{0};
}  // namespace

std::filesystem::path settings_path() {
  return files::app_data_dir() / "settings.json";
}

namespace {
// The file's record, normalised; the defaults when it is missing. `worth_keeping` says whether a
// file that does not read holds anything (an empty one does not).
struct Read {
  std::optional<AppSettings> record;
  SettingsFileError error;
  bool worth_keeping = false;
};

// The record the bytes hold, normalised, or why they hold none.
std::expected<AppSettings, std::string> from_bytes(std::string_view bytes) {
  if (!files::is_valid_utf8(bytes)) return std::unexpected("not UTF-8");
  auto parsed = parse_settings_json(bytes);
  if (!parsed) return std::unexpected(parsed.error());
  normalize_loaded(*parsed);
  return std::move(*parsed);
}

Read read(const std::filesystem::path& path) {
  auto text = files::read_file(path);
  if (!text) {
    if (text.error().kind == files::ReadError::Missing) return {default_app_settings()};
    bool transient = text.error().kind == files::ReadError::Failed;
    return {std::nullopt, {text.error().message, transient}, true};
  }
  bool worth_keeping = !text::trim(*text).empty();
  auto record = from_bytes(*text);
  if (!record) return {std::nullopt, {record.error()}, worth_keeping};
  return {std::move(*record)};
}

AppSettings load(bool set_aside) {
  auto path = settings_path();
  auto r = read(path);
  if (r.record) return std::move(*r.record);
  if (r.error.transient) {
    if (set_aside) log_line("settings.json could not be read (" + r.error.why + "); left as it is");
  } else if (set_aside && r.worth_keeping) {
    // Anything that does not read is kept aside so that the next save cannot destroy it.
    if (auto settled = settle_or_set_aside(); settled.record) return std::move(*settled.record);
  }
  return default_app_settings();
}
}  // namespace

std::expected<AppSettings, SettingsFileError> read_settings_file() {
  auto r = read(settings_path());
  if (!r.record) {
    if (r.error.why.empty()) r.error.why = "empty";
    return std::unexpected(r.error);
  }
  return std::move(*r.record);
}

AppSettings load_settings() {
  return load(true);
}
AppSettings peek_settings() {
  return load(false);
}

SettledFile settle_or_set_aside(const files::Settle& settle) {
  auto settled =
      files::set_aside_unless_it_settles(settings_path(), files::reads_with(from_bytes), settle);
  if (!settled.bytes) return {std::nullopt, settled.aside.has_value()};
  return {from_bytes(*settled.bytes).value()};
}

std::expected<void, std::string> write_settings_file(const AppSettings& s) {
  return files::atomic_write(settings_path(), serialize_settings_pretty(s),
                             {.counter = &settings_tmp_seq, .keep_backup = false, .sync = true});
}

}  // namespace purrlin::settings
