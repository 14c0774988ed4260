// Calls a global function of the pet page from any thread: "window.NAME&&window.NAME(JSON)".
#pragma once

#include <string>
#include <string_view>

namespace purrlin::input {

std::string page_dispatch_script(std::string_view name, std::string_view json);

}  // namespace purrlin::input
