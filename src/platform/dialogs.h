// Modal dialogs of the shell.
#pragma once

#include <string_view>

namespace purrlin::platform {

class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // A modal message with one button; returns at once, the dialog runs on the main thread.
  virtual void message_dialog(std::string_view title, std::string_view text,
                              std::string_view button) = 0;
};

}  // namespace purrlin::platform
