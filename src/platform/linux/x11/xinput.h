// Global input on Linux: keys and the pointer from XInput2 raw events of the whole screen, read on
// a thread with its own X connection so the pet sees input whatever window has focus; keyboards,
// touchpads and gamepads from their evdev devices (evdev/).
#pragma once

#include <memory>

#include "platform/input.h"
#include "platform/linux/x11/queries.h"

namespace purrlin::platform::gtk {

class LinuxInput final : public Input {
 public:
  explicit LinuxInput(std::shared_ptr<XQueries> queries) : queries_(std::move(queries)) {}
  std::unique_ptr<InputSource> open(InputSourceKind kind) override;
  std::optional<uint32_t> buttons_down() const override { return queries_->buttons(); }
  std::optional<std::pair<int, int>> pointer_space() const override {
    return queries_->root_size();
  }
  DeviceAccess device_access() const override;
  std::optional<bool> digitizer_present() const override;

 private:
  std::shared_ptr<XQueries> queries_;
};

}  // namespace purrlin::platform::gtk
