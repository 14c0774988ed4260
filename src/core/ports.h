// Port numbers given as text (command-line options, Host headers).
#pragma once

#include <cstdint>
#include <string_view>
#include <variant>

namespace purrlin {

enum class PortError { Empty, InvalidDigit, TooLarge };

// Decimal digits with one optional leading "+", at most 65535; leading zeros allowed, no blanks.
std::variant<uint16_t, PortError> parse_port_u16(std::string_view text);

}  // namespace purrlin
