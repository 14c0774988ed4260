#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace purrlin::platform {

namespace {

std::filesystem::path executable_dir() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path(".") : exe.parent_path();
}

bool display_present() {
  const char* d = std::getenv("DISPLAY");
  return d != nullptr && *d != '\0';
}

}  // namespace

Loaded load_platform() {
  Loaded out;
  if (!display_present()) {
    out.fallback_reason = "no display";
  } else {
    auto module = executable_dir() / DESKTOP_MODULE_FILE;
    // Kept loaded for the life of the process: the platform's code lives in it.
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* err = dlerror();
      out.fallback_reason = std::string("desktop module not loaded: ") + (err ? err : "unknown");
    } else if (auto create =
                   reinterpret_cast<CreatePlatformFn>(dlsym(handle, CREATE_PLATFORM_SYMBOL))) {
      std::string why;
      if (Platform* p = create(&why)) {
        out.platform.reset(p);
        return out;
      }
      out.fallback_reason = why.empty() ? "desktop not reachable" : why;
    } else {
      out.fallback_reason = "desktop module has no entry point";
    }
  }
  out.platform = headless::create_platform();
  return out;
}

}  // namespace purrlin::platform
