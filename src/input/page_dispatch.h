// Calls a global function of the pet page from any thread: "window.NAME&&window.NAME(JSON)".
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace purrlin::input {

std::string page_dispatch_script(std::string_view name, std::string_view json);

// The app installs how a script reaches the pet window's page once that window exists; the
// evaluator answers false when it could not post the script.
void set_pet_page_evaluator(std::function<bool(std::string_view script)> eval);

// False, doing nothing, before the pet window exists or when the script could not be posted.
bool call_webview_dispatch(std::string_view name, std::string_view json);

}  // namespace purrlin::input
