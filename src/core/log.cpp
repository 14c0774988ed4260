#include "core/log.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace purrlin {

void log_line(std::string_view prefix, std::string_view msg) {
  std::string line;
  line.reserve(prefix.size() + msg.size() + 2);
  line.append(prefix).append(" ").append(msg).append("\n");
  size_t off = 0;
  while (off < line.size()) {
    ssize_t n = ::write(STDERR_FILENO, line.data() + off, line.size() - off);
    if (n <= 0) break;
    off += static_cast<size_t>(n);
  }
}

void log_line(std::string_view msg) {
  log_line("[purrlin]", msg);
}

void fatal(std::string_view msg) {
  log_line(msg);
  std::abort();
}

}  // namespace purrlin
