// The desktop's clipboard, as text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace purrlin::platform {

class Clipboard {
 public:
  virtual ~Clipboard() = default;

  virtual std::optional<std::string> read_clipboard() = 0;
  virtual void write_clipboard(std::string_view text) = 0;
};

}  // namespace purrlin::platform
