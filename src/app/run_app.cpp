#include "app/run_app.h"

#include "core/log.h"

namespace purrlin::app {

int run_app(int, char**) {
  log_line("the desktop app is not built yet");
  return 1;
}

}  // namespace purrlin::app
