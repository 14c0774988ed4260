// Writing "settings.json". Private to settings/: the store (settings/store.h) is its one writer,
// under its own lock and the cross-process one.
#pragma once

#include <expected>
#include <string>

#include "settings/settings.h"

namespace purrlin::settings {

std::expected<void, std::string> write_settings_file(const AppSettings& s);

}  // namespace purrlin::settings
