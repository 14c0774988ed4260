// Seams for the hooks of the test build. The shipped module links test/no_hooks.cpp, where each
// does nothing; the test build links test/test_hooks.cpp.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/linux/evdev/hub.h"

namespace purrlin::platform::gtk {

class LinuxShell;

// Once, when the shell is made.
void install_test_hooks(LinuxShell& shell);
// A window's page has finished loading.
void test_page_loaded(std::string_view label);
// The script the shell runs for eval() in a window's page.
std::string test_page_script(std::string_view label, std::string script);
// Where the devices of one kind come from instead of the system's; null for the system's.
std::unique_ptr<evdev::DeviceWatch> test_device_watch(evdev::DeviceKind kind);

}  // namespace purrlin::platform::gtk
