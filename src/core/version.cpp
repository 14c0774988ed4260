#include "core/version.h"

#include <charconv>

#include "core/text.h"

namespace purrlin::version {

std::array<uint64_t, 3> parse_version_triple(std::string_view text) {
  std::string_view t = text::trim(text);
  while (!t.empty() && (t.front() == 'v' || t.front() == 'V')) t.remove_prefix(1);
  t = t.substr(0, t.find('-'));
  std::array<uint64_t, 3> out{0, 0, 0};
  for (size_t i = 0; i < 3; ++i) {
    size_t dot = t.find('.');
    std::string_view piece = t.substr(0, dot);
    if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
    uint64_t v = 0;
    auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), v);
    if (!piece.empty() && ec == std::errc() && end == piece.data() + piece.size()) out[i] = v;
    if (dot == std::string_view::npos) break;
    t.remove_prefix(dot + 1);
  }
  return out;
}

std::string user_agent_string(std::string_view app_version) {
  return "Purrlin/" + std::string(app_version) + " (" + std::string(platform_word) + ")";
}

}  // namespace purrlin::version
