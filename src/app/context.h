// The application context: the pages' asset source and the pet window's configuration.
#pragma once

#include "platform/shell.h"

namespace purrlin::app {

struct AppContext {
  platform::AssetSource assets;
  platform::WindowConfig pet_window;
};

// Built once at start, on a thread with an 8 MiB stack (the store's decoder recurses deeply).
AppContext build_context();


}  // namespace purrlin::app
