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

// "Purrlin/<version> (macos)": the client identification of registry and update requests. The
// platform word is the one the registries know the app by.
std::string user_agent_string(std::string_view app_version);

}  // namespace purrlin::version
