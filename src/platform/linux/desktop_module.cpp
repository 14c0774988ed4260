// The desktop platform on X11: GTK3 windows, WebKitGTK web views sharing one web process, Xlib for
// what GTK does not tell (pointer, active window).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/linux/bridge_script.h"
#include "platform/linux/indicator_tray.h"
#include "platform/linux/test_eval_hook.h"
#include "platform/locale.h"
#include "platform/main_thread.h"
#include "platform/platform.h"

namespace purrlin::platform::gtk {

namespace {

constexpr const char* SCHEME = "purrlin";
constexpr const char* HANDLER = "purrlin";

void log(std::string_view msg) {
  std::string line = "[purrlin] " + std::string(msg) + "\n";
  fwrite(line.data(), 1, line.size(), stderr);
}

int64_t unix_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string base64(std::string_view bytes) {
  gchar* s = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string out(s);
  g_free(s);
  return out;
}

struct Win {
  std::string label;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  bool click_through = false;
  bool focusable = true;
  bool resizable = true;
  std::vector<std::function<void(WindowEvent)>> handlers;
};

void pin_size(Win& w, int width, int height) {
  GdkGeometry g{};
  g.min_width = g.max_width = width;
  g.min_height = g.max_height = height;
  gtk_window_set_geometry_hints(GTK_WINDOW(w.window), nullptr, &g,
                                GdkWindowHints(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
}

class LinuxShell;

struct Job {
  std::function<void()> fn;
};

gboolean run_job(gpointer p) {
  static_cast<Job*>(p)->fn();
  return G_SOURCE_REMOVE;
}
void free_job(gpointer p) {
  delete static_cast<Job*>(p);
}

class LinuxShell final : public Shell {
 public:
  LinuxShell() : main_(std::this_thread::get_id()) {
    context_ = webkit_web_context_get_default();
    webkit_web_context_register_uri_scheme(context_, SCHEME, &LinuxShell::on_scheme, this, nullptr);
    auto* sm = webkit_web_context_get_security_manager(context_);
    webkit_security_manager_register_uri_scheme_as_secure(sm, SCHEME);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(sm, SCHEME);
    trace_ = std::getenv("PURRLIN_TRACE") != nullptr;
    if (const char* dir = std::getenv("PURRLIN_TEST_EVAL_DIR"); dir && *dir) {
      start_test_eval_hook(dir, [this]() -> WebKitWebView* {
        Win* w = find("main");
        return w ? w->view : nullptr;
      });
    }
  }

  bool is_main_thread() const override { return std::this_thread::get_id() == main_; }

  bool post(std::function<void()> job) override {
    if (ended_) return false;
    g_idle_add_full(G_PRIORITY_DEFAULT, run_job, new Job{std::move(job)}, free_job);
    return true;
  }

  int run(std::function<void()> on_ready, std::function<void(RunEvent)> on_event) override {
    main_ = std::this_thread::get_id();
    on_event_ = on_event;
    post([on_ready, on_event] {
      if (on_ready) on_ready();
      if (on_event) on_event(RunEvent::Ready);
    });
    gtk_main();
    if (on_event) {
      on_event(RunEvent::ExitRequested);
      on_event(RunEvent::Exit);
    }
    ended_ = true;
    return exit_code_;
  }

  void exit(int code) override {
    if (exiting_.exchange(true)) return;
    exit_code_ = code;
    post([] { gtk_main_quit(); });
  }

  void set_asset_source(AssetSource source) override {
    std::lock_guard lock(m_);
    assets_ = std::move(source);
  }
  void set_command_handler(CommandHandler handler) override {
    std::lock_guard lock(m_);
    handler_ = std::move(handler);
  }
  void set_builtin_guard(std::function<bool(std::string_view, std::string_view)> guard) override {
    std::lock_guard lock(m_);
    guard_ = std::move(guard);
  }

  // ---- windows ----

  std::expected<void, std::string> create_window(const WindowConfig& c) override {
    if (!is_main_thread()) {
      auto r = run_on_main_and_wait<std::expected<void, std::string>>(
          *this, std::function<std::expected<void, std::string>()>(
                     [this, c] { return create_window(c); }));
      return r ? *r : std::unexpected(std::string("window creation timed out"));
    }
    if (windows_.contains(c.label)) {
      return std::unexpected("a window with the label `" + c.label + "` already exists");
    }
    auto w = std::make_unique<Win>();
    w->label = c.label;
    w->focusable = c.focusable && c.focus_on_create;
    GtkWidget* win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    w->window = win;
    gtk_window_set_title(GTK_WINDOW(win), c.title.c_str());
    gtk_window_set_decorated(GTK_WINDOW(win), c.decorations);
    // A GTK window that is not resizable never shrinks below its web view's last size: fixed
    // windows stay resizable for GTK and are pinned by their size hints instead.
    w->resizable = c.resizable;
    if (!c.resizable) pin_size(*w, int(c.width), int(c.height));
    gtk_window_set_keep_above(GTK_WINDOW(win), c.always_on_top);
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(win), c.skip_taskbar);
    gtk_window_set_skip_pager_hint(GTK_WINDOW(win), c.skip_taskbar);
    gtk_window_set_accept_focus(GTK_WINDOW(win), c.focusable);
    gtk_window_set_focus_on_map(GTK_WINDOW(win), c.focus_on_create);
    if (c.all_workspaces) gtk_window_stick(GTK_WINDOW(win));
    if (c.transparent) {
      // Without app-paintable GTK draws an opaque theme background under the page.
      gtk_widget_set_app_paintable(win, TRUE);
      if (GdkVisual* v = gdk_screen_get_rgba_visual(gtk_widget_get_screen(win))) {
        gtk_widget_set_visual(win, v);
      }
    }

    WebKitUserContentManager* ucm = webkit_user_content_manager_new();
    std::string script(BRIDGE_SCRIPT);
    auto at = script.find("__PURRLIN_LABEL__");
    script.replace(at, std::strlen("__PURRLIN_LABEL__"), nlohmann::json(c.label).dump());
    WebKitUserScript* us =
        webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(ucm, us);
    webkit_user_script_unref(us);
    webkit_user_content_manager_register_script_message_handler_with_reply(ucm, HANDLER, nullptr);
    g_signal_connect(ucm, "script-message-with-reply-received::purrlin",
                     G_CALLBACK(&LinuxShell::on_message), w.get());

    // Every window after the first shares the first one's web process.
    WebKitWebView* related = nullptr;
    for (auto& [k, other] : windows_) {
      if (other->view) {
        related = other->view;
        break;
      }
    }
    GObject* view = related ? G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager",
                                                    ucm, "related-view", related, nullptr))
                            : G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager",
                                                    ucm, "web-context", context_, nullptr));
    g_object_unref(ucm);
    w->view = WEBKIT_WEB_VIEW(view);
    if (c.transparent) {
      GdkRGBA clear{0, 0, 0, 0};
      webkit_web_view_set_background_color(w->view, &clear);
    }
    gtk_widget_set_size_request(GTK_WIDGET(w->view), int(c.width), int(c.height));
    gtk_container_add(GTK_CONTAINER(win), GTK_WIDGET(w->view));
    g_object_set_data(view, "purrlin-label", w.get());
    g_signal_connect(view, "load-changed", G_CALLBACK(&LinuxShell::on_load_changed), this);
    g_signal_connect(win, "delete-event", G_CALLBACK(&LinuxShell::on_delete), this);
    g_signal_connect(win, "configure-event", G_CALLBACK(&LinuxShell::on_configure), this);
    g_signal_connect(win, "realize", G_CALLBACK(&LinuxShell::on_realize), w.get());
    g_signal_connect(win, "focus-in-event", G_CALLBACK(&LinuxShell::on_focus), this);
    g_signal_connect(win, "focus-out-event", G_CALLBACK(&LinuxShell::on_focus), this);
    if (c.position) {
      double k = gtk_widget_get_scale_factor(win);
      gtk_window_move(GTK_WINDOW(win), int(c.position->x / k), int(c.position->y / k));
    }
    std::string url =
        std::string(SCHEME) + "://localhost/" + (c.url.starts_with("/") ? c.url.substr(1) : c.url);
    webkit_web_view_load_uri(w->view, url.c_str());
    gtk_widget_show(GTK_WIDGET(w->view));
    if (c.visible) gtk_widget_show(win);
    windows_.emplace(c.label, std::move(w));
    return {};
  }

  bool has_window(std::string_view label) const override {
    return query<bool>([&] { return find(label) != nullptr; }, false);
  }
  std::vector<std::string> window_labels() const override {
    return query<std::vector<std::string>>(
        [&] {
          std::vector<std::string> out;
          for (auto& [k, v] : windows_) out.push_back(k);
          return out;
        },
        {});
  }
  void show_window(std::string_view label) override {
    act(label, [](Win& w) {
      gtk_widget_show(w.window);
      // Maps it again even when something else unmapped it behind GTK's back, and raises it
      // without taking the keyboard from the user's window.
      if (GdkWindow* g = gtk_widget_get_window(w.window)) gdk_window_show(g);
    });
  }
  void hide_window(std::string_view label) override {
    act(label, [](Win& w) { gtk_widget_hide(w.window); });
  }
  bool is_window_visible(std::string_view label) const override {
    return query<bool>(
        [&] {
          auto* w = find(label);
          return w && gtk_widget_get_visible(w->window);
        },
        false);
  }
  void destroy_window(std::string_view label) override {
    std::string l(label);
    on_main([this, l] {
      auto it = windows_.find(l);
      if (it == windows_.end()) return;
      auto w = std::move(it->second);
      windows_.erase(it);
      gtk_widget_destroy(w->window);
      for (auto& h : w->handlers) h(WindowEvent::Destroyed);
    });
  }
  void focus_window(std::string_view label) override {
    act(label, [](Win& w) { gtk_window_present(GTK_WINDOW(w.window)); });
  }
  void set_window_size(std::string_view label, Size s) override {
    act(label, [s](Win& w) {
      if (!w.resizable) pin_size(w, int(s.width), int(s.height));
      gtk_widget_set_size_request(GTK_WIDGET(w.view), int(s.width), int(s.height));
      gtk_window_resize(GTK_WINDOW(w.window), int(s.width), int(s.height));
    });
  }
  void set_min_size(std::string_view label, Size s) override {
    act(label, [s](Win& w) {
      if (!w.resizable) return;
      GdkGeometry g{};
      g.min_width = int(s.width);
      g.min_height = int(s.height);
      gtk_window_set_geometry_hints(GTK_WINDOW(w.window), nullptr, &g, GDK_HINT_MIN_SIZE);
    });
  }
  void set_window_position(std::string_view label, Point p) override {
    act(label, [p](Win& w) {
      double k = gtk_widget_get_scale_factor(w.window);
      gtk_window_move(GTK_WINDOW(w.window), int(std::lround(p.x / k)), int(std::lround(p.y / k)));
    });
  }
  std::optional<Rect> window_frame(std::string_view label) const override {
    return query<std::optional<Rect>>(
        [&]() -> std::optional<Rect> {
          auto* w = find(label);
          if (!w) return std::nullopt;
          int x = 0, y = 0, wd = 0, ht = 0;
          gtk_window_get_position(GTK_WINDOW(w->window), &x, &y);
          gtk_window_get_size(GTK_WINDOW(w->window), &wd, &ht);
          double k = gtk_widget_get_scale_factor(w->window);
          return Rect{x * k, y * k, double(wd), double(ht)};
        },
        std::nullopt);
  }
  double scale_factor(std::string_view label) const override {
    return query<double>(
        [&] {
          auto* w = find(label);
          return w ? double(gtk_widget_get_scale_factor(w->window)) : 1.0;
        },
        1.0);
  }
  void set_keep_above(std::string_view label, bool above) override {
    act(label, [above](Win& w) { gtk_window_set_keep_above(GTK_WINDOW(w.window), above); });
  }
  void set_all_workspaces(std::string_view label, bool all) override {
    act(label, [all](Win& w) {
      if (all)
        gtk_window_stick(GTK_WINDOW(w.window));
      else
        gtk_window_unstick(GTK_WINDOW(w.window));
    });
  }
  void set_skip_taskbar(std::string_view label, bool skip) override {
    act(label, [skip](Win& w) {
      gtk_window_set_skip_taskbar_hint(GTK_WINDOW(w.window), skip);
      gtk_window_set_skip_pager_hint(GTK_WINDOW(w.window), skip);
    });
  }
  void set_focusable(std::string_view label, bool focusable) override {
    act(label, [focusable](Win& w) {
      w.focusable = focusable;
      gtk_window_set_accept_focus(GTK_WINDOW(w.window), focusable);
    });
  }
  void set_click_through(std::string_view label, bool on) override {
    act(label, [on](Win& w) {
      w.click_through = on;
      apply_click_through(w);
    });
  }
  void start_dragging(std::string_view label) override {
    act(label, [](Win& w) {
      GdkDisplay* d = gdk_display_get_default();
      GdkDevice* ptr = gdk_seat_get_pointer(gdk_display_get_default_seat(d));
      int x = 0, y = 0;
      gdk_device_get_position(ptr, nullptr, &x, &y);
      gtk_window_begin_move_drag(GTK_WINDOW(w.window), 1, x, y, GDK_CURRENT_TIME);
    });
  }
  void on_window_event(std::string_view label, std::function<void(WindowEvent)> h) override {
    act(label, [h = std::move(h)](Win& w) { w.handlers.push_back(h); });
  }
  bool on_active_workspace(std::string_view label) const override {
    return query<bool>(
        [&] {
          auto* w = find(label);
          GdkWindow* g = w ? gtk_widget_get_window(w->window) : nullptr;
          if (!g || !GDK_IS_X11_WINDOW(g)) return w != nullptr;
          guint32 desk = gdk_x11_window_get_desktop(g);
          return desk == 0xFFFFFFFF ||
                 desk == gdk_x11_screen_get_current_desktop(gdk_window_get_screen(g));
        },
        true);
  }

  // ---- events ----

  void emit(std::string_view label, std::string_view event, std::string_view payload) override {
    std::string script = "window.__purrlinIpc&&window.__purrlinIpc.event(" +
                         nlohmann::json(std::string(event)).dump() + "," + std::string(payload) +
                         ")";
    std::string l(label);
    on_main([this, l, script] {
      for (auto& [k, w] : windows_) {
        if (l.empty() || k == l) run_script(*w, script);
      }
    });
    std::vector<std::function<void(std::string_view)>> fns;
    {
      std::lock_guard lock(m_);
      auto [b, e] = listeners_.equal_range(event);
      for (auto it = b; it != e; ++it) fns.push_back(it->second);
    }
    for (auto& f : fns) f(payload);
  }
  void listen(std::string_view event, std::function<void(std::string_view)> fn) override {
    std::lock_guard lock(m_);
    listeners_.emplace(std::string(event), std::move(fn));
  }
  void eval(std::string_view label, std::string_view script) override {
    std::string l(label), s(script);
    on_main([this, l, s] {
      if (auto* w = find(l)) run_script(*w, s);
    });
  }

  // ---- the rest ----

  std::expected<void, std::string> create_tray(TrayConfig c) override {
    if (!is_main_thread()) {
      auto r = run_on_main_and_wait<std::expected<void, std::string>>(
          *this,
          std::function<std::expected<void, std::string>()>([this, c] { return create_tray(c); }));
      return r ? *r : std::unexpected(std::string("tray creation timed out"));
    }
    // The item carries no click position: the pointer stands in for it.
    auto on_click = c.on_click;
    auto tray = IndicatorTray::create({.id = c.id,
                                       .png = c.png,
                                       .tooltip = c.tooltip,
                                       .item_label = c.item_label,
                                       .on_activate = [on_click] {
                                         if (on_click) on_click(pointer_physical());
                                       }});
    if (!tray) return std::unexpected(tray.error());
    trays_[c.id] = std::move(*tray);
    return {};
  }
  void set_tray_tooltip(std::string_view id, std::string_view tooltip) override {
    std::string i(id), t(tooltip);
    on_main([this, i, t] {
      if (auto it = trays_.find(i); it != trays_.end()) it->second->set_tooltip(t);
    });
  }
  void set_tray_item_label(std::string_view id, std::string_view label) override {
    std::string i(id), l(label);
    on_main([this, i, l] {
      if (auto it = trays_.find(i); it != trays_.end()) it->second->set_item_label(l);
    });
  }
  void message_dialog(std::string_view title, std::string_view text) override {
    std::string t(title), x(text);
    on_main([t, x] {
      GtkWidget* d = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO,
                                            GTK_BUTTONS_OK, "%s", x.c_str());
      gtk_window_set_title(GTK_WINDOW(d), t.c_str());
      gtk_dialog_run(GTK_DIALOG(d));
      gtk_widget_destroy(d);
    });
  }
  std::optional<std::string> read_clipboard() override {
    return query<std::optional<std::string>>(
        []() -> std::optional<std::string> {
          gchar* t = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
          if (!t) return std::nullopt;
          std::string s(t);
          g_free(t);
          return s;
        },
        std::nullopt);
  }
  void write_clipboard(std::string_view text) override {
    std::string s(text);
    on_main([s] {
      gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), s.c_str(), int(s.size()));
    });
  }
  void open_url(std::string_view target) override {
    // An argument vector, never a shell line: the target cannot become a command.
    std::string t(target);
    const gchar* argv[] = {"xdg-open", t.c_str(), nullptr};
    g_spawn_async(
        nullptr, const_cast<gchar**>(argv), nullptr,
        GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
        nullptr, nullptr, nullptr, nullptr);
  }
  void trim_memory(bool deep) override {
    on_main([this, deep] {
      auto types = WebKitWebsiteDataTypes(WEBKIT_WEBSITE_DATA_MEMORY_CACHE |
                                          (deep ? WEBKIT_WEBSITE_DATA_DISK_CACHE : 0));
      webkit_website_data_manager_clear(webkit_web_context_get_website_data_manager(context_),
                                        types, 0, nullptr, nullptr, nullptr);
    });
  }

 private:
  static Point pointer_physical() {
    GdkDisplay* d = gdk_display_get_default();
    GdkDevice* ptr = gdk_seat_get_pointer(gdk_display_get_default_seat(d));
    int x = 0, y = 0;
    gdk_device_get_position(ptr, nullptr, &x, &y);
    GdkMonitor* m = gdk_display_get_monitor_at_point(d, x, y);
    double k = m ? gdk_monitor_get_scale_factor(m) : 1;
    return Point{x * k, y * k};
  }

  static void apply_click_through(Win& w) {
    GdkWindow* g = gtk_widget_get_window(w.window);
    if (!g) return;
    if (w.click_through) {
      cairo_region_t* empty = cairo_region_create();
      gdk_window_input_shape_combine_region(g, empty, 0, 0);
      cairo_region_destroy(empty);
    } else {
      gdk_window_input_shape_combine_region(g, nullptr, 0, 0);
    }
  }

  Win* find(std::string_view label) const {
    auto it = windows_.find(label);
    return it == windows_.end() ? nullptr : it->second.get();
  }

  void on_main(std::function<void()> f) {
    if (is_main_thread())
      f();
    else
      post(std::move(f));
  }
  template <class F>
  void act(std::string_view label, F f) {
    std::string l(label);
    on_main([this, l, f = std::move(f)]() mutable {
      if (auto* w = find(l)) f(*w);
    });
  }
  template <class T, class F>
  T query(F f, T fallback) const {
    if (is_main_thread()) return f();
    auto self = const_cast<LinuxShell*>(this);
    auto r = run_on_main_and_wait<T>(*self, std::function<T()>(f));
    return r ? std::move(*r) : fallback;
  }

  static void run_script(Win& w, const std::string& s) {
    webkit_web_view_evaluate_javascript(w.view, s.data(), gssize(s.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
  }

  Win* win_of_widget(GtkWidget* widget) {
    for (auto& [k, w] : windows_) {
      if (w->window == widget) return w.get();
    }
    return nullptr;
  }
  void window_event(GtkWidget* widget, WindowEvent e) {
    if (Win* w = win_of_widget(widget)) {
      auto handlers = w->handlers;
      for (auto& h : handlers) h(e);
    }
  }

  static void on_realize(GtkWidget*, gpointer p) { apply_click_through(*static_cast<Win*>(p)); }
  static gboolean on_delete(GtkWidget* widget, GdkEvent*, gpointer self) {
    static_cast<LinuxShell*>(self)->window_event(widget, WindowEvent::CloseRequested);
    return FALSE;
  }
  static gboolean on_configure(GtkWidget* widget, GdkEvent*, gpointer self) {
    static_cast<LinuxShell*>(self)->window_event(widget, WindowEvent::Moved);
    return FALSE;
  }
  static gboolean on_focus(GtkWidget* widget, GdkEventFocus* e, gpointer self) {
    static_cast<LinuxShell*>(self)->window_event(
        widget, e->in ? WindowEvent::Focused : WindowEvent::Unfocused);
    return FALSE;
  }
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent e, gpointer self) {
    auto* s = static_cast<LinuxShell*>(self);
    if (e != WEBKIT_LOAD_FINISHED || !s->trace_) return;
    auto* w = static_cast<Win*>(g_object_get_data(G_OBJECT(view), "purrlin-label"));
    log("trace: page " + (w ? w->label : std::string("?")) + " loaded at unix-ms " +
        std::to_string(unix_ms()));
  }

  // ---- the bridge ----

  // Answers a message-handler call on the main thread.
  struct MessageSink final : Reply::Sink {
    LinuxShell* shell;
    WebKitScriptMessageReply* reply;
    JSCContext* js;
    ~MessageSink() override {
      auto* r = reply;
      auto* c = js;
      // The last copy may go on any thread; WebKit objects are released on the main one.
      shell->post([r, c] {
        webkit_script_message_reply_unref(r);
        g_object_unref(c);
      });
    }
    void answer(bool ok, std::string body, bool raw) override {
      auto* r = reply;
      auto* c = js;
      webkit_script_message_reply_ref(r);
      g_object_ref(c);
      std::string text = ok ? (raw ? "b" + base64(body) : "j" + body) : body;
      shell->on_main([r, c, ok, text] {
        if (ok) {
          JSCValue* v = jsc_value_new_string(c, text.c_str());
          webkit_script_message_reply_return_value(r, v);
          g_object_unref(v);
        } else {
          webkit_script_message_reply_return_error_message(r, text.c_str());
        }
        webkit_script_message_reply_unref(r);
        g_object_unref(c);
      });
    }
  };

  static gboolean on_message(WebKitUserContentManager*, JSCValue* value,
                             WebKitScriptMessageReply* reply, gpointer p) {
    auto* w = static_cast<Win*>(p);
    LinuxShell* self = instance();
    auto sink = std::make_shared<MessageSink>();
    sink->shell = self;
    sink->reply = webkit_script_message_reply_ref(reply);
    sink->js = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));
    Reply r(sink);
    if (!jsc_value_is_string(value)) {
      r.error("malformed call");
      return TRUE;
    }
    gchar* text = jsc_value_to_string(value);
    auto msg = nlohmann::json::parse(text, nullptr, false);
    g_free(text);
    if (!msg.is_object() || !msg.contains("c") || !msg["c"].is_string()) {
      r.error("malformed call");
      return TRUE;
    }
    Call call;
    call.window = w->label;
    call.command = msg["c"].get<std::string>();
    call.args_json = msg.contains("a") ? msg["a"].dump() : std::string("{}");
    call.reply = r;
    self->dispatch(std::move(call));
    return TRUE;
  }

  void dispatch(Call&& call) {
    if (call.command.starts_with("plugin:")) {
      builtin(std::move(call));
      return;
    }
    CommandHandler h;
    {
      std::lock_guard lock(m_);
      h = handler_;
    }
    deliver_call(h, std::move(call));
  }

  // Built-in operations of the pages: events and their own window.
  void builtin(Call&& call) {
    std::string op = call.command.substr(std::strlen("plugin:"));
    {
      std::lock_guard lock(m_);
      if (guard_ && !guard_(call.window, op)) {
        call.reply.error(op + " not allowed");
        return;
      }
    }
    auto args = nlohmann::json::parse(call.args_json.value_or("{}"), nullptr, false);
    if (!args.is_object()) args = nlohmann::json::object();
    auto num = [&](const char* k) { return args.value(k, 0.0); };
    const std::string& me = call.window;
    const Reply& r = call.reply;
    if (op == "event|emit" || op == "event|emit_to") {
      std::string target = op == "event|emit_to" ? args.value("target", std::string()) : "";
      std::string payload = args.contains("payload") ? args["payload"].dump() : "null";
      emit(target, args.value("event", std::string()), payload);
      r.ok_json("null");
    } else if (op == "window|show") {
      show_window(me), r.ok_json("null");
    } else if (op == "window|hide") {
      hide_window(me), r.ok_json("null");
    } else if (op == "window|close") {
      destroy_window(me), r.ok_json("null");
    } else if (op == "window|set_focus") {
      focus_window(me), r.ok_json("null");
    } else if (op == "window|set_size") {
      set_window_size(me, {num("width"), num("height")}), r.ok_json("null");
    } else if (op == "window|set_position") {
      set_window_position(me, {num("x"), num("y")}), r.ok_json("null");
    } else if (op == "window|set_ignore_cursor_events") {
      set_click_through(me, args.value("ignore", false)), r.ok_json("null");
    } else if (op == "window|start_dragging") {
      start_dragging(me), r.ok_json("null");
    } else if (op == "window|is_visible") {
      r.ok_json(is_window_visible(me) ? "true" : "false");
    } else if (op == "window|scale_factor") {
      r.ok_json(nlohmann::json(scale_factor(me)).dump());
    } else if (op == "window|outer_position" || op == "window|outer_size") {
      auto f = window_frame(me);
      if (!f) return r.error("window not found");
      double k = scale_factor(me);
      nlohmann::json j = op == "window|outer_position"
                             ? nlohmann::json{{"x", f->x}, {"y", f->y}}
                             : nlohmann::json{{"width", f->width * k}, {"height", f->height * k}};
      r.ok_json(j.dump());
    } else {
      r.error(command_not_found(call.command));
    }
  }

  // Binary calls arrive as POSTs to /__ipc/<command>; everything else is a page file.
  static void on_scheme(WebKitURISchemeRequest* req, gpointer p) {
    auto* self = static_cast<LinuxShell*>(p);
    std::string path = webkit_uri_scheme_request_get_path(req);
    if (path.starts_with("/__ipc/")) {
      self->binary_call(req, path.substr(std::strlen("/__ipc/")));
      return;
    }
    AssetSource src;
    {
      std::lock_guard lock(self->m_);
      src = self->assets_;
    }
    auto asset = src ? src(path) : std::unexpected("asset not found: " + path);
    if (!asset) {
      GError* e =
          g_error_new_literal(g_quark_from_static_string("purrlin"), 404, asset.error().c_str());
      webkit_uri_scheme_request_finish_error(req, e);
      g_error_free(e);
      return;
    }
    finish(req, 200, asset->content_type, std::move(asset->bytes));
  }

  static void finish(WebKitURISchemeRequest* req, int status, const std::string& type,
                     std::string bytes) {
    auto* held = new std::string(std::move(bytes));
    GBytes* data = g_bytes_new_with_free_func(
        held->data(), held->size(), [](gpointer d) { delete static_cast<std::string*>(d); }, held);
    gint64 size = gint64(held->size());
    GInputStream* in = g_memory_input_stream_new_from_bytes(data);
    g_bytes_unref(data);
    WebKitURISchemeResponse* resp = webkit_uri_scheme_response_new(in, size);
    webkit_uri_scheme_response_set_status(resp, guint(status), nullptr);
    webkit_uri_scheme_response_set_content_type(resp, type.c_str());
    // Without explicit headers the page sees none, not even the content type.
    SoupMessageHeaders* h = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(h, "Content-Type", type.c_str());
    soup_message_headers_append(h, "Access-Control-Allow-Origin", "*");
    webkit_uri_scheme_response_set_http_headers(resp, h);
    webkit_uri_scheme_request_finish_with_response(req, resp);
    g_object_unref(resp);
    g_object_unref(in);
  }

  struct SchemeSink final : Reply::Sink {
    LinuxShell* shell;
    WebKitURISchemeRequest* req;
    ~SchemeSink() override {
      auto* r = req;
      shell->post([r] { g_object_unref(r); });
    }
    void answer(bool ok, std::string body, bool raw) override {
      auto* r = WEBKIT_URI_SCHEME_REQUEST(g_object_ref(req));
      shell->on_main([r, ok, raw, body = std::move(body)]() mutable {
        std::string type = !ok   ? "text/plain; charset=utf-8"
                           : raw ? "application/octet-stream"
                                 : "application/json";
        finish(r, ok ? 200 : 400, type, std::move(body));
        g_object_unref(r);
      });
    }
  };

  void binary_call(WebKitURISchemeRequest* req, const std::string& encoded) {
    auto sink = std::make_shared<SchemeSink>();
    sink->shell = this;
    sink->req = WEBKIT_URI_SCHEME_REQUEST(g_object_ref(req));
    Call call;
    call.reply = Reply(sink);
    gchar* name = g_uri_unescape_string(encoded.c_str(), nullptr);
    call.command = name ? name : "";
    g_free(name);
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(req);
    if (auto* w = view ? static_cast<Win*>(g_object_get_data(G_OBJECT(view), "purrlin-label"))
                       : nullptr) {
      call.window = w->label;
    }
    std::string body;
    if (GInputStream* in = webkit_uri_scheme_request_get_http_body(req)) {
      char buf[65536];
      gssize n;
      while ((n = g_input_stream_read(in, buf, sizeof buf, nullptr, nullptr)) > 0) {
        body.append(buf, size_t(n));
      }
      g_object_unref(in);
    }
    call.body = std::move(body);
    if (SoupMessageHeaders* h = webkit_uri_scheme_request_get_http_headers(req)) {
      SoupMessageHeadersIter it;
      soup_message_headers_iter_init(&it, h);
      const char *k, *v;
      while (soup_message_headers_iter_next(&it, &k, &v)) {
        gchar* lower = g_ascii_strdown(k, -1);
        call.headers[lower] = v;
        g_free(lower);
      }
    }
    dispatch(std::move(call));
  }

 public:
  static LinuxShell*& instance() {
    static LinuxShell* s = nullptr;
    return s;
  }

 private:
  std::thread::id main_;
  WebKitWebContext* context_ = nullptr;
  std::map<std::string, std::unique_ptr<Win>, std::less<>> windows_;          // main thread only
  std::map<std::string, std::unique_ptr<IndicatorTray>, std::less<>> trays_;  // main thread only
  mutable std::mutex m_;
  AssetSource assets_;
  CommandHandler handler_;
  std::function<bool(std::string_view, std::string_view)> guard_;
  std::multimap<std::string, std::function<void(std::string_view)>, std::less<>> listeners_;
  std::function<void(RunEvent)> on_event_;
  std::atomic<bool> ended_{false};
  std::atomic<bool> exiting_{false};
  int exit_code_ = 0;
  bool trace_ = false;
};

// ---- the desktop around the app ----

// A connection of our own, so queries can come from any thread without touching GTK's.
class XQueries {
 public:
  XQueries() : d_(XOpenDisplay(nullptr)) {}
  ~XQueries() {
    if (d_) XCloseDisplay(d_);
  }
  std::optional<Point> pointer() {
    std::lock_guard lock(m_);
    if (!d_) return std::nullopt;
    Window root, child;
    int rx, ry, wx, wy;
    unsigned mask;
    if (!XQueryPointer(d_, DefaultRootWindow(d_), &root, &child, &rx, &ry, &wx, &wy, &mask)) {
      return std::nullopt;
    }
    return Point{double(rx), double(ry)};
  }
  std::optional<FrontmostApp> active() {
    std::lock_guard lock(m_);
    if (!d_) return std::nullopt;
    auto win = window_prop(DefaultRootWindow(d_), "_NET_ACTIVE_WINDOW");
    if (!win || *win == 0) return std::nullopt;
    FrontmostApp app;
    if (auto pid = cardinal_prop(Window(*win), "_NET_WM_PID")) app.pid = int32_t(*pid);
    XClassHint hint{};
    if (XGetClassHint(d_, Window(*win), &hint)) {
      if (hint.res_class) app.id = hint.res_class;
      if (hint.res_name) app.name = hint.res_name;
      XFree(hint.res_name);
      XFree(hint.res_class);
    }
    return app;
  }

 private:
  std::optional<unsigned long> long_prop(Window w, const char* name, Atom type) {
    Atom prop = XInternAtom(d_, name, True);
    if (prop == None) return std::nullopt;
    Atom actual;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d_, w, prop, 0, 1, False, type, &actual, &format, &n, &after, &data) !=
            Success ||
        !data || n == 0) {
      if (data) XFree(data);
      return std::nullopt;
    }
    unsigned long v = *reinterpret_cast<unsigned long*>(data);
    XFree(data);
    return v;
  }
  std::optional<unsigned long> window_prop(Window w, const char* name) {
    return long_prop(w, name, XA_WINDOW);
  }
  std::optional<unsigned long> cardinal_prop(Window w, const char* name) {
    return long_prop(w, name, XA_CARDINAL);
  }

  std::mutex m_;
  Display* d_;
};

class LinuxDesktop final : public Desktop {
 public:
  explicit LinuxDesktop(Shell& shell) : shell_(shell) {
    GdkScreen* screen = gdk_screen_get_default();
    g_signal_connect(screen, "monitors-changed", G_CALLBACK(&LinuxDesktop::on_monitors), this);
    watch_root_properties();
    // Either bus may be missing (containers, CI): the events it would carry then never come.
    g_bus_get(G_BUS_TYPE_SYSTEM, nullptr, &LinuxDesktop::on_system_bus, this);
    g_bus_get(G_BUS_TYPE_SESSION, nullptr, &LinuxDesktop::on_session_bus, this);
  }

  std::vector<Screen> screens() const override {
    auto r = run_on_main_and_wait<std::vector<Screen>>(
        shell_, std::function<std::vector<Screen>()>([] {
          std::vector<Screen> out;
          GdkDisplay* d = gdk_display_get_default();
          for (int i = 0, n = gdk_display_get_n_monitors(d); i < n; ++i) {
            GdkMonitor* m = gdk_display_get_monitor(d, i);
            GdkRectangle g, wa;
            gdk_monitor_get_geometry(m, &g);
            gdk_monitor_get_workarea(m, &wa);
            Screen s;
            s.id = std::to_string(i);
            const char* model = gdk_monitor_get_model(m);
            s.name = model ? model : "Screen " + std::to_string(i + 1);
            s.frame = {double(g.x), double(g.y), double(g.width), double(g.height)};
            s.visible = {double(wa.x), double(wa.y), double(wa.width), double(wa.height)};
            s.scale = gdk_monitor_get_scale_factor(m);
            s.primary = gdk_monitor_is_primary(m) || (n == 1);
            if (s.primary)
              out.insert(out.begin(), s);
            else
              out.push_back(s);
          }
          return out;
        }));
    return r.value_or(std::vector<Screen>{});
  }
  std::optional<Point> cursor() const override { return x_.pointer(); }
  std::optional<FrontmostApp> frontmost_app() const override { return x_.active(); }
  std::optional<uint64_t> idle_ms() const override { return std::nullopt; }
  void on_session_event(std::function<void(SessionEvent)> fn) override {
    std::lock_guard lock(m_);
    handlers_.push_back(std::move(fn));
  }

 private:
  void fire(SessionEvent e) {
    std::vector<std::function<void(SessionEvent)>> hs;
    {
      std::lock_guard lock(m_);
      hs = handlers_;
    }
    for (auto& h : hs) h(e);
  }

  static void on_monitors(GdkScreen*, gpointer p) {
    static_cast<LinuxDesktop*>(p)->fire(SessionEvent::ScreensChanged);
  }

  // The window manager announces workspace switches and the active window on the root window.
  void watch_root_properties() {
    GdkWindow* root = gdk_get_default_root_window();
    if (!root || !GDK_IS_X11_WINDOW(root)) return;
    Display* d = GDK_WINDOW_XDISPLAY(root);
    current_desktop_atom_ = XInternAtom(d, "_NET_CURRENT_DESKTOP", False);
    active_window_atom_ = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    gdk_window_set_events(root,
                          GdkEventMask(gdk_window_get_events(root) | GDK_PROPERTY_CHANGE_MASK));
    gdk_window_add_filter(root, &LinuxDesktop::on_root_event, this);
  }
  static GdkFilterReturn on_root_event(GdkXEvent* xev, GdkEvent*, gpointer p) {
    auto* self = static_cast<LinuxDesktop*>(p);
    auto* e = static_cast<XEvent*>(xev);
    if (e->type != PropertyNotify) return GDK_FILTER_CONTINUE;
    if (e->xproperty.atom == self->current_desktop_atom_) {
      self->fire(SessionEvent::WorkspaceChanged);
    } else if (e->xproperty.atom == self->active_window_atom_) {
      self->fire(SessionEvent::AppActivated);
    }
    return GDK_FILTER_CONTINUE;
  }

  // logind: the system going to sleep and waking, and our session locked, unlocked, switched away
  // from and back to.
  static void on_system_bus(GObject*, GAsyncResult* res, gpointer p) {
    auto* self = static_cast<LinuxDesktop*>(p);
    GDBusConnection* bus = g_bus_get_finish(res, nullptr);
    if (!bus) return;
    self->system_bus_ = bus;
    g_dbus_connection_signal_subscribe(bus, "org.freedesktop.login1",
                                       "org.freedesktop.login1.Manager", "PrepareForSleep",
                                       "/org/freedesktop/login1", nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                       &LinuxDesktop::on_login1_signal, self, nullptr);
    g_dbus_connection_call(
        bus, "org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
        "GetSessionByPID", g_variant_new("(u)", guint32(getpid())), G_VARIANT_TYPE("(o)"),
        G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, &LinuxDesktop::on_session_path, self);
  }
  static void on_session_path(GObject* src, GAsyncResult* res, gpointer p) {
    auto* self = static_cast<LinuxDesktop*>(p);
    GVariant* v = g_dbus_connection_call_finish(G_DBUS_CONNECTION(src), res, nullptr);
    if (!v) return;
    const gchar* path = nullptr;
    g_variant_get(v, "(&o)", &path);
    auto* bus = G_DBUS_CONNECTION(src);
    for (const char* member : {"Lock", "Unlock"}) {
      g_dbus_connection_signal_subscribe(
          bus, "org.freedesktop.login1", "org.freedesktop.login1.Session", member, path, nullptr,
          G_DBUS_SIGNAL_FLAGS_NONE, &LinuxDesktop::on_login1_signal, self, nullptr);
    }
    g_dbus_connection_signal_subscribe(bus, "org.freedesktop.login1",
                                       "org.freedesktop.DBus.Properties", "PropertiesChanged", path,
                                       "org.freedesktop.login1.Session", G_DBUS_SIGNAL_FLAGS_NONE,
                                       &LinuxDesktop::on_login1_signal, self, nullptr);
    g_variant_unref(v);
  }
  static void on_login1_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                               const gchar* member, GVariant* params, gpointer p) {
    auto* self = static_cast<LinuxDesktop*>(p);
    std::string_view m = member;
    if (m == "PrepareForSleep") {
      gboolean going = FALSE;
      g_variant_get(params, "(b)", &going);
      self->fire(going ? SessionEvent::SystemSleep : SessionEvent::SystemWake);
    } else if (m == "Lock") {
      self->fire(SessionEvent::Locked);
    } else if (m == "Unlock") {
      self->fire(SessionEvent::Unlocked);
    } else if (m == "PropertiesChanged") {
      GVariant* changed = g_variant_get_child_value(params, 1);
      gboolean active = FALSE;
      if (g_variant_lookup(changed, "Active", "b", &active)) {
        self->fire(active ? SessionEvent::SessionActive : SessionEvent::SessionInactive);
      }
      g_variant_unref(changed);
    }
  }

  // The screen saver taking over the screen is the closest thing to the displays sleeping.
  static void on_session_bus(GObject*, GAsyncResult* res, gpointer p) {
    auto* self = static_cast<LinuxDesktop*>(p);
    GDBusConnection* bus = g_bus_get_finish(res, nullptr);
    if (!bus) return;
    self->session_bus_ = bus;
    for (const char* iface : {"org.freedesktop.ScreenSaver", "org.gnome.ScreenSaver"}) {
      g_dbus_connection_signal_subscribe(
          bus, nullptr, iface, "ActiveChanged", nullptr, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
          +[](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
              GVariant* params, gpointer q) {
            if (!g_variant_is_of_type(params, G_VARIANT_TYPE("(b)"))) return;
            gboolean on = FALSE;
            g_variant_get(params, "(b)", &on);
            static_cast<LinuxDesktop*>(q)->fire(on ? SessionEvent::ScreensSleep
                                                   : SessionEvent::ScreensWake);
          },
          self, nullptr);
    }
  }

  Shell& shell_;
  mutable XQueries x_;
  std::mutex m_;
  std::vector<std::function<void(SessionEvent)>> handlers_;
  Atom current_desktop_atom_ = None;
  Atom active_window_atom_ = None;
  GDBusConnection* system_bus_ = nullptr;
  GDBusConnection* session_bus_ = nullptr;
};

class NoInput final : public Input {
 public:
  std::unique_ptr<InputSource> open(InputSourceKind) override { return nullptr; }
};

// Autostart through the XDG autostart folder.
class LinuxSystem final : public System {
 public:
  std::expected<void, std::string> set_autostart(bool on) override {
    auto path = entry_path();
    std::error_code ec;
    if (!on) {
      std::filesystem::remove(path, ec);
      return {};
    }
    std::filesystem::create_directories(path.parent_path(), ec);
    std::error_code exe_ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", exe_ec);
    if (exe_ec) return std::unexpected(exe_ec.message());
    std::ofstream out(path, std::ios::trunc);
    // Exec keys quote per the desktop-entry rules, so a path with blanks stays one argument.
    std::string quoted = "\"";
    for (char c : exe.string()) {
      if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
      quoted += c;
    }
    quoted += '"';
    out << "[Desktop Entry]\nType=Application\nName=Purrlin\nExec=" << quoted
        << "\nX-GNOME-Autostart-enabled=true\n";
    if (!out) return std::unexpected(std::string("could not write ") + path.string());
    return {};
  }
  bool autostart_enabled() const override { return std::filesystem::exists(entry_path()); }
  PermissionState permission(Permission) const override { return PermissionState::Granted; }
  std::vector<std::string> preferred_languages() const override {
    return languages_from_environment();
  }

 private:
  static std::filesystem::path entry_path() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::filesystem::path base =
        (xdg && *xdg == '/')
            ? std::filesystem::path(xdg)
            : std::filesystem::path(std::getenv("HOME") ? std::getenv("HOME") : ".") / ".config";
    return base / "autostart" / "purrlin.desktop";
  }
};

}  // namespace

}  // namespace purrlin::platform::gtk

extern "C" __attribute__((visibility("default"))) purrlin::platform::Platform*
purrlin_create_platform(std::string* why) {
  using namespace purrlin::platform;
  XInitThreads();
  if (!gtk_init_check(nullptr, nullptr)) {
    if (why) *why = "cannot open the display";
    return nullptr;
  }
  auto* p = new Platform();
  p->name = "linux";
  auto shell = std::make_unique<gtk::LinuxShell>();
  gtk::LinuxShell::instance() = shell.get();
  p->desktop = std::make_unique<gtk::LinuxDesktop>(*shell);
  p->shell = std::move(shell);
  p->input = std::make_unique<gtk::NoInput>();
  p->system = std::make_unique<gtk::LinuxSystem>();
  return p;
}
