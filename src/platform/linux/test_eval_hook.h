// End-to-end tests only: runs scripts in a page from files a test drops, off unless
// PURRLIN_TEST_EVAL_DIR names a folder.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace purrlin::platform::gtk {

// Every 50 ms: when <dir>/eval.js exists it is taken away and run as an async function body in
// the view `view_of()` answers; <dir>/result.json then holds {"value": ...} or {"error": "..."}.
void start_test_eval_hook(std::string dir, std::function<WebKitWebView*()> view_of);

}  // namespace purrlin::platform::gtk
