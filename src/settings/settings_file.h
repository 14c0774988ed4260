// Writing "settings.json". Private to settings/: the store (settings/store.h) is its one writer,
// under its own lock and the cross-process one.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "core/files.h"
#include "settings/settings.h"

namespace purrlin::settings {

std::expected<void, std::string> write_settings_file(const AppSettings& s);

// For a "settings.json" that did not read: looks at it again while an editor may still be writing
// it. The record when it reads whole after all; else it is set aside when it stays unreadable, or
// left where it is when it is gone or cannot be read at the moment.
struct SettledFile {
  std::optional<AppSettings> record;
  bool set_aside = false;
};
SettledFile settle_or_set_aside(const files::Settle& settle = {});

}  // namespace purrlin::settings
