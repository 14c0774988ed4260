// The web views of the windows: one web context with the app scheme, every page given the bridge
// script, events and scripts sent into pages.
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>

#include "platform/linux/linux_shell.h"
#include "platform/linux/test/test_hooks.h"
#include "platform/linux/tray/indicator_tray.h"
#include "platform/linux/webview/bridge_script.h"

namespace purrlin::platform::gtk {

namespace {

// 128 random bits as hexadecimal: the bridge's per-window call token.
std::string bridge_token() {
  std::random_device rd;
  std::string out;
  for (int i = 0; i < 4; ++i) {
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08x", static_cast<unsigned>(rd()));
    out += buf;
  }
  return out;
}

constexpr const char* SCHEME = "purrlin";

// Pages and the frames they embed only ever show the app's own documents: a navigation anywhere
// else (a web address, a data: or blob: document that no policy of ours covers) is refused, so a
// sandboxed skill cannot reach the network by navigating its frame.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
  WebKitURIRequest* req = webkit_navigation_action_get_request(action);
  std::string uri = req ? webkit_uri_request_get_uri(req) : "";
  bool own =
      uri.starts_with(std::string(SCHEME) + ":") || uri == "about:srcdoc" || uri == "about:blank";
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && own) return FALSE;
  std::fprintf(stderr, "[purrlin] refused a navigation to %s\n", uri.substr(0, 200).c_str());
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// Without a GPU render node to open, the GL that WebKit composites with is a software rasterizer.
bool software_gl() {
  static const bool software = [] {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/dev/dri", ec)) {
      if (e.path().filename().string().starts_with("renderD")) return false;
    }
    return true;
  }();
  return software;
}

// On a software GL an opaque page is painted on the CPU without accelerated compositing, at a
// fraction of the cost of a composited frame (a transparent one keeps compositing: without it
// WebKitGTK 2.50 lays each update over the last, so its semi-transparent pixels build up). Set
// once a page has loaded: set on a new view that shares the web process with a composited one,
// WebKitGTK 2.50 leaves both views blank.
void paint_on_cpu(WebKitWebView* view, WebKitLoadEvent e, gpointer) {
  if (e != WEBKIT_LOAD_FINISHED) return;
  webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view),
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

// A page whose web process died would leave a blank or frozen window for good: say why and load
// it again, but give up after a few deaths in a row so a page that crashes on load does not spin.
void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                               gpointer) {
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  const char* why =
      reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "went over its memory limit" : "crashed";
  const char* uri = webkit_web_view_get_uri(view);
  constexpr int MAX_RELOADS = 3;
  // Deaths further apart than this start the count afresh.
  constexpr gint64 QUIET_US = gint64{300} * G_USEC_PER_SEC;
  auto* last = static_cast<gint64*>(g_object_get_data(G_OBJECT(view), "purrlin-died-at"));
  gint64 now = g_get_monotonic_time();
  int deaths = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(view), "purrlin-deaths"));
  if (!last || now - *last > QUIET_US) deaths = 0;
  g_object_set_data_full(G_OBJECT(view), "purrlin-died-at", g_memdup2(&now, sizeof now), g_free);
  g_object_set_data(G_OBJECT(view), "purrlin-deaths", GINT_TO_POINTER(++deaths));
  if (deaths > MAX_RELOADS) {
    std::fprintf(stderr, "[purrlin] the web process of %s %s again; not reloading it\n",
                 uri ? uri : "a page", why);
    return;
  }
  std::fprintf(stderr, "[purrlin] the web process of %s %s; reloading the page\n",
               uri ? uri : "a page", why);
  webkit_web_view_reload(view);
}

constexpr const char* HANDLER = "purrlin";
constexpr const char* WIN_KEY = "purrlin-label";

}  // namespace

LinuxShell::LinuxShell() : main_(std::this_thread::get_id()) {
  context_ = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context_, SCHEME, &LinuxShell::on_scheme, this, nullptr);
  auto* sm = webkit_web_context_get_security_manager(context_);
  webkit_security_manager_register_uri_scheme_as_secure(sm, SCHEME);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(sm, SCHEME);
  install_test_hooks(*this);
}

LinuxShell::~LinuxShell() = default;

WebKitWebView* LinuxShell::make_view(Win& w, const WindowConfig& c) {
  WebKitUserContentManager* ucm = webkit_user_content_manager_new();
  std::string script(BRIDGE_SCRIPT);
  auto at = script.find("__PURRLIN_LABEL__");
  script.replace(at, std::strlen("__PURRLIN_LABEL__"), nlohmann::json(c.label).dump());
  w.token = bridge_token();
  // The page cannot tell: WebKit gives every GL the same name.
  at = script.find("__PURRLIN_SOFTWARE_GL__");
  script.replace(at, std::strlen("__PURRLIN_SOFTWARE_GL__"), software_gl() ? "true" : "false");
  at = script.find("__PURRLIN_TOKEN__");
  script.replace(at, std::strlen("__PURRLIN_TOKEN__"), nlohmann::json(w.token).dump());
  WebKitUserScript* us =
      webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(ucm, us);
  webkit_user_script_unref(us);
  webkit_user_content_manager_register_script_message_handler_with_reply(ucm, HANDLER, nullptr);
  g_signal_connect(ucm, "script-message-with-reply-received::purrlin",
                   G_CALLBACK(&LinuxShell::on_message), &w);

  // Every window after the first shares the first one's web process.
  WebKitWebView* related = nullptr;
  for (auto& [k, other] : windows_) {
    if (other->view) {
      related = other->view;
      break;
    }
  }
  GObject* view = related ? G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", ucm,
                                                  "related-view", related, nullptr))
                          : G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", ucm,
                                                  "web-context", context_, nullptr));
  g_object_unref(ucm);
  w.view = WEBKIT_WEB_VIEW(view);
  // 2D canvases are drawn on the CPU: a small canvas costs a few milliseconds there, while the
  // GL path of a software renderer spends several times that on the same paths.
  webkit_settings_set_enable_2d_canvas_acceleration(webkit_web_view_get_settings(w.view), FALSE);
  if (!c.transparent && software_gl()) {
    g_signal_connect(view, "load-changed", G_CALLBACK(paint_on_cpu), nullptr);
  }
  if (c.transparent) {
    GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(w.view, &clear);
  }
  if (c.log_console) {
    g_object_set(webkit_web_view_get_settings(w.view), "enable-write-console-messages-to-stdout",
                 TRUE, nullptr);
  }
  gtk_widget_set_size_request(GTK_WIDGET(w.view), int(c.width), int(c.height));
  g_object_set_data(view, WIN_KEY, &w);
  g_signal_connect(view, "load-changed", G_CALLBACK(&LinuxShell::on_load_changed), this);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), nullptr);
  std::string url =
      std::string(SCHEME) + "://localhost/" + (c.url.starts_with("/") ? c.url.substr(1) : c.url);
  webkit_web_view_load_uri(w.view, url.c_str());
  return w.view;
}

Win* LinuxShell::win_of_view(WebKitWebView* view) {
  return view ? static_cast<Win*>(g_object_get_data(G_OBJECT(view), WIN_KEY)) : nullptr;
}

void LinuxShell::run_script(Win& w, const std::string& s) {
  webkit_web_view_evaluate_javascript(w.view, s.data(), gssize(s.size()), nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
}

void LinuxShell::emit(std::string_view label, std::string_view event, std::string_view payload) {
  std::string script = "window.__purrlinIpc&&window.__purrlinIpc.event(" +
                       nlohmann::json(std::string(event)).dump() + "," + std::string(payload) + ")";
  std::string l(label);
  on_main([this, l, script] {
    for (auto& [k, w] : windows_) {
      if (l.empty() || k == l) run_script(*w, script);
    }
  });
  notify_listeners(event, payload);
}

void LinuxShell::eval(std::string_view label, std::string_view script) {
  std::string l(label), s = test_page_script(label, std::string(script));
  on_main([this, l, s] {
    if (auto* w = find(l)) run_script(*w, s);
  });
}

void LinuxShell::trim_memory(bool deep) {
  on_main([this, deep] {
    auto types = WebKitWebsiteDataTypes(WEBKIT_WEBSITE_DATA_MEMORY_CACHE |
                                        (deep ? WEBKIT_WEBSITE_DATA_DISK_CACHE : 0));
    webkit_website_data_manager_clear(webkit_web_context_get_website_data_manager(context_), types,
                                      0, nullptr, nullptr, nullptr);
  });
}

void LinuxShell::on_load_changed(WebKitWebView* view, WebKitLoadEvent e, gpointer) {
  if (e != WEBKIT_LOAD_FINISHED) return;
  if (Win* w = win_of_view(view)) test_page_loaded(w->label);
}

}  // namespace purrlin::platform::gtk
