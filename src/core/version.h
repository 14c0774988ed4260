// Version texts shared by the skill installer and the updater.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace purrlin::version {

// Major, minor and patch of texts such as "v5.2.3", "5.3" or "V6.0.0-beta.1": blanks and leading
// "v"/"V" removed, everything from the first "-" dropped; a missing or unreadable piece is 0.
std::array<uint64_t, 3> parse_version_triple(std::string_view text);

// The word this build names its operating system by, wherever it tells a server or the user:
// skill registries match it against an entry's platforms, and it ends the user agent.
inline constexpr std::string_view platform_word = "linux";

// "Purrlin/<version> (linux)": the client identification of registry and update requests.
std::string user_agent_string(std::string_view app_version);

}  // namespace purrlin::version
