#include "mcp/app_reload.h"

#include <mutex>

namespace purrlin::mcp {

namespace {
std::mutex reload_mutex;
std::function<void()> registered;
}  // namespace

void set_app_reload(std::function<void()> reload) {
  std::lock_guard lock(reload_mutex);
  registered = std::move(reload);
}

void reload_app() {
  std::function<void()> reload;
  {
    std::lock_guard lock(reload_mutex);
    reload = registered;
  }
  if (reload) reload();
}

}  // namespace purrlin::mcp
