#include "platform/linux/test/test_hooks.h"

namespace purrlin::platform::gtk {

void install_test_hooks(LinuxShell&) {}
void test_page_loaded(std::string_view) {}
std::string test_page_script(std::string_view, std::string script) {
  return script;
}
std::unique_ptr<evdev::DeviceWatch> test_device_watch(evdev::DeviceKind) {
  return nullptr;
}

}  // namespace purrlin::platform::gtk
