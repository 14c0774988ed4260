// The test build only: runs scripts in a page from files a test drops.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <string_view>

namespace purrlin::platform::gtk {

// Every 50 ms: when <dir>/eval.js (for the window "main") or <dir>/<label>.eval.js exists it is
// taken away and run as an async function body in the view `view_of(label)` answers;
// <dir>/result.json then holds {"value": ...} or {"error": "..."}.
void start_test_eval_hook(std::string dir,
                          std::function<WebKitWebView*(std::string_view label)> view_of);

}  // namespace purrlin::platform::gtk
