// The settings record held by the running app, behind the settings lock.
#pragma once

#include <atomic>

#include "core/guarded.h"
#include "settings/settings.h"

namespace purrlin::settings {

// The settings lock and the record it guards.
using SettingsCell = Guarded<AppSettings>;

// Whether the global expression hotkeys act; read by the input consumer.
std::atomic<bool>& expression_hotkeys_flag();

}  // namespace purrlin::settings
