// The application context: what the shell needs from the application description before it runs
// (the pages' asset source, the pet window it creates, the guard of the built-in operations).
#pragma once

#include <memory>

#include "assets/app_description.h"
#include "platform/shell.h"

namespace purrlin::app {

struct AppContext {
  std::shared_ptr<const assets::AppDescription> description;
  platform::AssetSource assets;
  platform::WindowConfig pet_window;
  platform::CallGuard guard;
};

// The description's window settings as the shell takes them.
platform::WindowConfig shell_window_config(const assets::WindowConfig& w);

// Built once at start, on a thread with an 8 MiB stack (the store's decoder recurses deeply).
AppContext build_context();

}  // namespace purrlin::app
