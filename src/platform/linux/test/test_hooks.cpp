// The test build's hooks, for end-to-end runs and benchmarks:
// - every page load is logged with the wall clock ("trace: page <label> loaded at unix-ms N");
// - with PURRLIN_TEST_EVAL_DIR set, scripts dropped there run in a page (test/test_eval_hook.h);
// - with PURRLIN_INPUT_TRACE set, every input record and gamepad snapshot the pet page is handed
//   is logged with the page's clock ("trace: input {...}");
// - with PURRLIN_TEST_DEVICE_DIR set, input devices come from that folder (test_device_watch.cpp).
#include "platform/linux/test/test_hooks.h"

#include <chrono>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/linux/linux_shell.h"
#include "platform/linux/test/test_eval_hook.h"

namespace purrlin::platform::gtk {

namespace {

constexpr std::string_view TRACE_EVENT = "purrlin-input-trace";
constexpr std::string_view PET = "main";

bool input_trace = false;

double unix_ms() {
  using namespace std::chrono;
  return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

void install_test_hooks(LinuxShell& shell) {
  if (const char* dir = std::getenv("PURRLIN_TEST_EVAL_DIR"); dir && *dir) {
    start_test_eval_hook(dir, [&shell](std::string_view label) -> WebKitWebView* {
      Win* w = shell.find(label);
      return w ? w->view : nullptr;
    });
  }
  const char* v = std::getenv("PURRLIN_INPUT_TRACE");
  input_trace = v && *v && std::string_view(v) != "0";
  if (input_trace) {
    shell.listen(TRACE_EVENT,
                 [](std::string_view payload) { log("trace: input " + std::string(payload)); });
  }
}

void test_page_loaded(std::string_view label) {
  log("trace: page " + std::string(label) + " loaded at unix-ms " +
      std::to_string(int64_t(unix_ms())));
}

// The pet page's input and gamepad calls report back when the page ran them, when they were
// handed over, and what the call threw (a throwing call is reported too, not taken for a lost one).
std::string test_page_script(std::string_view label, std::string script) {
  if (!input_trace || label != PET) return script;
  std::string global;
  for (const char* g : {"__niloDispatchInput", "__niloDispatchGamepad"})
    if (script.find(g) != std::string::npos) global = g;
  if (global.empty()) return script;
  std::string s = "(()=>{const at=Date.now(),posted=" + std::to_string(unix_ms()) + ";";
  s += "const seen=typeof window." + global + "==='function';let error;";
  s += "try{" + script + "}catch(e){error=String(e&&e.stack||e);}";
  s += "if(seen)window.__purrlinIpc.invoke('plugin:event|emit',{event:'";
  s += TRACE_EVENT;
  s += "',payload:{at,posted,call:" + nlohmann::json(script).dump() + ",error}});})()";
  return s;
}

}  // namespace purrlin::platform::gtk
