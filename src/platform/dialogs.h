// Messages of the shell.
#pragma once

#include <string_view>

namespace purrlin::platform {

class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // A message with one button; returns at once. It shows later on the main thread and is not
  // modal: no nested loop waits on the user, so a caller may hold what it likes.
  virtual void message_dialog(std::string_view title, std::string_view text,
                              std::string_view button) = 0;
};

}  // namespace purrlin::platform
