#include "platform/linux/test/test_hooks.h"

namespace purrlin::platform::gtk {

void install_test_hooks(LinuxShell&) {}
void test_page_loaded(std::string_view) {}
std::string test_page_script(std::string_view, std::string script) {
  return script;
}

}  // namespace purrlin::platform::gtk
