// Diagnostics on standard error, one line each, with the program's prefix.
#pragma once

#include <string_view>

namespace purrlin {

// Writes "[purrlin] <msg>\n" in one write so lines from threads do not interleave.
void log_line(std::string_view msg);
// Same with another prefix, e.g. "[Purrlin OBS]".
void log_line(std::string_view prefix, std::string_view msg);

// Ends the process after an unexpected internal failure: the diagnostic, then abort.
[[noreturn]] void fatal(std::string_view msg);

}  // namespace purrlin
