// The user's languages as the environment states them.
#pragma once

#include <string>
#include <vector>

namespace purrlin::platform {

// From LANGUAGE (a colon list), then LC_ALL, LC_MESSAGES and LANG; "C" and "POSIX" say nothing.
// "de_DE.UTF-8@euro" becomes "de-DE".
std::vector<std::string> languages_from_environment();

}  // namespace purrlin::platform
