#include "core/ports.h"

namespace purrlin {

std::variant<uint16_t, PortError> parse_port_u16(std::string_view text) {
  if (text.empty()) return PortError::Empty;
  if (text.front() == '+') {
    text.remove_prefix(1);
    if (text.empty()) return PortError::InvalidDigit;
  }
  uint32_t value = 0;
  bool too_large = false;
  for (char c : text) {
    if (c < '0' || c > '9') return PortError::InvalidDigit;
    if (!too_large) {
      value = value * 10 + static_cast<uint32_t>(c - '0');
      too_large = value > 65535;
    }
  }
  if (too_large) return PortError::TooLarge;
  return static_cast<uint16_t>(value);
}

}  // namespace purrlin
