#include "app/context.h"

#include "window/pet_window.h"

namespace purrlin::app {

AppContext build_context() {
  AppContext c;
  c.assets = placeholder_assets();
  c.pet_window = window::pet_window_config();
  return c;
}

}  // namespace purrlin::app
