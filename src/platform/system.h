// The system's settings for the app: autostart, permissions, locale.
#pragma once

#include <expected>
#include <string>
#include <vector>

namespace purrlin::platform {

enum class Permission { Accessibility, InputMonitoring };
enum class PermissionState { Granted, Denied, NotApplicable };

class System {
 public:
  virtual ~System() = default;
  // Registers or removes the app's start with the user's session.
  virtual std::expected<void, std::string> set_autostart(bool on) = 0;
  virtual bool autostart_enabled() const = 0;
  virtual PermissionState permission(Permission p) const = 0;
  // The user's preferred languages as BCP 47 tags, most preferred first.
  virtual std::vector<std::string> preferred_languages() const = 0;
};

}  // namespace purrlin::platform
