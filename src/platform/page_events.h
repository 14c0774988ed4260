// Named events between the pages and native code, with JSON payloads. Any thread.
#pragma once

#include <functional>
#include <string_view>

namespace purrlin::platform {

class PageEvents {
 public:
  virtual ~PageEvents() = default;

  // To one window, or to every window when `label` is empty; the payload is JSON text ("null"
  // when there is none). Native listeners of the event run too.
  virtual void emit(std::string_view label, std::string_view event, std::string_view payload) = 0;
  // Native listeners of events emitted by pages or by emit(); they receive the payload text.
  virtual void listen(std::string_view event, std::function<void(std::string_view)> fn) = 0;
};

}  // namespace purrlin::platform
