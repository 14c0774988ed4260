#include "platform/linux/test/test_eval_hook.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

namespace purrlin::platform::gtk {

namespace {

struct Hook {
  std::filesystem::path dir;
  std::function<WebKitWebView*(std::string_view)> view_of;
  bool busy = false;
};

void write_result(const Hook& h, const nlohmann::json& result) {
  // Written aside and renamed, so a reader never sees half a file.
  auto tmp = h.dir / "result.json.part";
  std::ofstream(tmp, std::ios::trunc) << result.dump();
  std::error_code ec;
  std::filesystem::rename(tmp, h.dir / "result.json", ec);
}

void on_done(GObject* source, GAsyncResult* res, gpointer p) {
  auto* h = static_cast<Hook*>(p);
  h->busy = false;
  GError* err = nullptr;
  JSCValue* v =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), res, &err);
  if (!v) {
    write_result(*h, {{"error", err ? err->message : "no result"}});
    if (err) g_error_free(err);
    return;
  }
  nlohmann::json out = {{"value", nullptr}};
  if (!jsc_value_is_undefined(v)) {
    gchar* text = jsc_value_to_json(v, 0);
    if (text) out["value"] = nlohmann::json::parse(text, nullptr, false);
    g_free(text);
  }
  g_object_unref(v);
  write_result(*h, out);
}

// The next dropped script and the window it is for.
std::optional<std::pair<std::filesystem::path, std::string>> next_script(const Hook& h) {
  if (std::filesystem::exists(h.dir / "eval.js")) return std::pair{h.dir / "eval.js", "main"};
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(h.dir, ec)) {
    std::string name = e.path().filename().string();
    constexpr std::string_view SUFFIX = ".eval.js";
    if (name.size() > SUFFIX.size() && name.ends_with(SUFFIX)) {
      return std::pair{e.path(), name.substr(0, name.size() - SUFFIX.size())};
    }
  }
  return std::nullopt;
}

gboolean poll(gpointer p) {
  auto* h = static_cast<Hook*>(p);
  if (h->busy) return G_SOURCE_CONTINUE;
  auto next = next_script(*h);
  if (!next) return G_SOURCE_CONTINUE;
  WebKitWebView* view = h->view_of(next->second);
  if (!view) return G_SOURCE_CONTINUE;
  std::stringstream body;
  body << std::ifstream(next->first).rdbuf();
  std::filesystem::remove(next->first);
  std::string text = body.str();
  h->busy = true;
  webkit_web_view_call_async_javascript_function(view, text.c_str(), gssize(text.size()), nullptr,
                                                 nullptr, nullptr, nullptr, on_done, h);
  return G_SOURCE_CONTINUE;
}

}  // namespace

void start_test_eval_hook(std::string dir,
                          std::function<WebKitWebView*(std::string_view)> view_of) {
  auto* h = new Hook{std::move(dir), std::move(view_of)};
  g_timeout_add(50, poll, h);  // lives as long as the process
}

}  // namespace purrlin::platform::gtk
