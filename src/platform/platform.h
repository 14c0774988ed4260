// One platform: the shell, the desktop and the input sources of one kind of desktop.
#pragma once

#include <memory>
#include <string>

#include "platform/desktop.h"
#include "platform/input.h"
#include "platform/shell.h"

namespace purrlin::platform {

struct Platform {
  std::string name;  // "linux" or "headless"
  std::unique_ptr<Shell> shell;
  std::unique_ptr<Desktop> desktop;
  std::unique_ptr<Input> input;
  std::unique_ptr<Accessibility> accessibility;  // none where the desktop has no such tree
};

// The desktop module's entry point, looked up with dlsym. Returns nullptr when the desktop cannot
// be reached (no display); `why` then says what failed.
extern "C" using CreatePlatformFn = Platform * (*)(std::string * why);
inline constexpr const char* CREATE_PLATFORM_SYMBOL = "purrlin_create_platform";
inline constexpr const char* DESKTOP_MODULE_FILE = "libpurrlin_desktop.so";

struct Loaded {
  std::unique_ptr<Platform> platform;
  std::string fallback_reason;  // set when the headless platform stands in for the desktop
};

// The desktop platform when a display is there and the module loads, else the headless one. The
// module is looked for beside the executable only.
Loaded load_platform();

}  // namespace purrlin::platform
