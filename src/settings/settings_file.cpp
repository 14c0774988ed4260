#include <atomic>

#include "core/files.h"
#include "core/log.h"
#include "core/text.h"
#include "settings/normalize.h"
#include "settings/settings.h"
#include "settings/settings_lock.h"

namespace purrlin::settings {

namespace {
// This writer's own counter for temporary file names.
std::atomic<uint64_t> settings_tmp_seq{0};
}  // namespace

std::filesystem::path settings_path() {
  return files::app_data_dir() / "settings.json";
}

namespace {
AppSettings load(bool set_aside) {
  auto path = settings_path();
  auto text = files::read_file(path);
  if (!text) {
    if (set_aside && text.error().kind == files::ReadError::Unreadable)
      files::set_aside_corrupt(path, text.error().message);
    return default_app_settings();
  }
  // An empty file holds nothing worth keeping; anything else that does not read is kept aside so
  // that the next save cannot destroy it.
  auto fail = [&](std::string_view why) {
    if (set_aside && !text::trim(*text).empty()) files::set_aside_corrupt(path, why);
    return default_app_settings();
  };
  if (!files::is_valid_utf8(*text)) return fail("not UTF-8");
  auto parsed = parse_settings_json(*text);
  if (!parsed) return fail(parsed.error());
  normalize_loaded(*parsed);
  return *parsed;
}
}  // namespace

AppSettings load_settings() { return load(true); }
AppSettings peek_settings() { return load(false); }

std::expected<void, std::string> write_settings_file(const AppSettings& s) {
  return files::atomic_write(settings_path(), serialize_settings_pretty(s),
                             {.counter = &settings_tmp_seq, .keep_backup = false, .sync = true});
}

void save_settings(const AppSettings& s) {
  (void)write_settings_file(s);
}

}  // namespace purrlin::settings
