#include "input/page_dispatch.h"

#include <memory>
#include <mutex>

namespace purrlin::input {

namespace {
std::mutex g_mu;
std::shared_ptr<const std::function<bool(std::string_view)>> g_eval;
}  // namespace

std::string page_dispatch_script(std::string_view name, std::string_view json) {
  std::string s;
  s.reserve(json.size() + 2 * name.size() + 20);
  s.append("window.").append(name).append("&&window.").append(name).append("(");
  s.append(json).append(")");
  return s;
}

void set_pet_page_evaluator(std::function<bool(std::string_view)> eval) {
  auto p = eval ? std::make_shared<const std::function<bool(std::string_view)>>(std::move(eval))
                : nullptr;
  std::lock_guard lock(g_mu);
  g_eval = std::move(p);
}

bool call_webview_dispatch(std::string_view name, std::string_view json) {
  std::shared_ptr<const std::function<bool(std::string_view)>> eval;
  {
    std::lock_guard lock(g_mu);
    eval = g_eval;
  }
  return eval && (*eval)(page_dispatch_script(name, json));
}

}  // namespace purrlin::input
