// The shell on a GTK3 desktop: one class whose members live in the files of their concept
// (loop/, window/, webview/, tray/). Window state is touched on the main thread only.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/main_thread.h"
#include "platform/page_calls.h"
#include "platform/pending_geometry.h"
#include "platform/shell.h"

namespace purrlin::platform::gtk {

class IndicatorTray;
class LinuxShell;

struct Win {
  LinuxShell* shell = nullptr;
  std::string label;
  // Known only to the bridge script of the window's top frame: calls without it come from a frame
  // the page embeds (a sandboxed skill) and are refused.
  std::string token;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  bool click_through = false;
  bool focusable = true;
  bool resizable = true;
  // Moves and resizes asked for and not yet reported by the window manager: the window's place
  // and size meanwhile (device pixels for the place, logical ones for the size).
  PendingGeometry<Point> requested_pos;
  PendingGeometry<Size> requested_size;
  std::vector<std::function<void(WindowEvent)>> handlers;
};

// Jobs posted to GTK's main loop; those not yet run when the loop ends are dropped unrun.
class PostedJobs {
 public:
  PostedJobs() = default;
  PostedJobs(const PostedJobs&) = delete;
  PostedJobs& operator=(const PostedJobs&) = delete;
  // False once closed.
  bool post(int priority, std::function<void()> fn);
  // Refuses new jobs and destroys the queued ones unrun. Main thread, after the loop ended.
  void close();

 private:
  struct Job;
  static gboolean run(gpointer p);
  static void destroy(gpointer p);
  std::mutex m_;
  bool closed_ = false;
  std::set<Job*> pending_;
};

class LinuxShell final : public ShellBase {
 public:
  LinuxShell();
  ~LinuxShell() override;

  // loop/loop.cpp
  bool is_main_thread() const override;
  bool post(std::function<void()> job) override;
  bool post_urgent(std::function<void()> job) override;
  int run(std::function<void()> on_ready, std::function<void(RunEvent)> on_event) override;
  void exit(int code) override;

  // window/windows.cpp
  std::expected<void, std::string> create_window(const WindowConfig& config) override;
  bool has_window(std::string_view label) const override;
  std::vector<std::string> window_labels() const override;
  void show_window(std::string_view label) override;
  void hide_window(std::string_view label) override;
  bool is_window_visible(std::string_view label) const override;
  void destroy_window(std::string_view label) override;
  void focus_window(std::string_view label) override;
  void set_window_size(std::string_view label, Size logical) override;
  void set_min_size(std::string_view label, Size logical) override;
  void set_window_title(std::string_view label, std::string_view title) override;
  void set_window_position(std::string_view label, Point physical) override;
  std::optional<Rect> window_frame(std::string_view label) const override;
  double scale_factor(std::string_view label) const override;
  void set_keep_above(std::string_view label, bool above) override;
  void set_all_workspaces(std::string_view label, bool all) override;
  void set_skip_taskbar(std::string_view label, bool skip) override;
  void set_focusable(std::string_view label, bool focusable) override;
  void set_click_through(std::string_view label, bool on) override;
  void start_dragging(std::string_view label) override;
  void on_window_event(std::string_view label, std::function<void(WindowEvent)> handler) override;
  bool on_active_workspace(std::string_view label) const override;

  // webview/webview.cpp
  void emit(std::string_view label, std::string_view event, std::string_view payload) override;
  void eval(std::string_view label, std::string_view script) override;
  void trim_memory(bool deep) override;

  // tray/tray.cpp
  std::expected<void, std::string> create_tray(TrayConfig config) override;
  void set_tray_tooltip(std::string_view id, std::string_view tooltip) override;
  void set_tray_item_label(std::string_view id, std::string_view label) override;
  void set_tray_entry_label(std::string_view id, std::string_view entry,
                            std::string_view label) override;
  void set_tray_submenu(std::string_view id, std::string_view submenu,
                        std::vector<TrayItem> items) override;

  // window/utilities.cpp
  void message_dialog(std::string_view title, std::string_view text,
                      std::string_view button) override;
  std::optional<std::string> read_clipboard() override;
  void write_clipboard(std::string_view text) override;

  // ---- shared by the files of the module ----
  Win* find(std::string_view label) const;
  // Runs now on the main thread, else posts.
  void on_main(std::function<void()> f);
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
    return r ? std::move(*r) : std::move(fallback);
  }
  // The pointer in device pixels.
  static Point pointer_physical();
  // The window the view belongs to (null for views that are not ours).
  static Win* win_of_view(WebKitWebView* view);

 private:
  // webview/webview.cpp: the web view of a new window, sharing the first one's web process.
  WebKitWebView* make_view(Win& w, const WindowConfig& c);
  static void run_script(Win& w, const std::string& s);
  // webview/scheme.cpp
  static void on_scheme(WebKitURISchemeRequest* req, gpointer p);
  void binary_call(WebKitURISchemeRequest* req, const std::string& encoded);
  // webview/bridge.cpp
  static gboolean on_message(WebKitUserContentManager*, JSCValue* value,
                             WebKitScriptMessageReply* reply, gpointer win);
  // window/windows.cpp
  Win* win_of_widget(GtkWidget* widget);
  void window_event(GtkWidget* widget, WindowEvent e);
  static void apply_click_through(Win& w);
  static void on_realize(GtkWidget*, gpointer win);
  static gboolean on_delete(GtkWidget* widget, GdkEvent*, gpointer self);
  static gboolean on_configure(GtkWidget* widget, GdkEvent*, gpointer self);
  static gboolean on_focus(GtkWidget* widget, GdkEventFocus* e, gpointer self);
  static void on_scale(GtkWidget* widget, GParamSpec*, gpointer self);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent e, gpointer);

  struct MessageSink;
  struct SchemeSink;

  std::thread::id main_;
  WebKitWebContext* context_ = nullptr;
  std::map<std::string, std::unique_ptr<Win>, std::less<>> windows_;          // main thread only
  std::map<std::string, std::unique_ptr<IndicatorTray>, std::less<>> trays_;  // main thread only
  std::function<void(RunEvent)> on_event_;
  PostedJobs jobs_;
  std::atomic<bool> exiting_{false};
  int exit_code_ = 0;
};

// Writes one "[purrlin]" line to standard error.
void log(std::string_view msg);

}  // namespace purrlin::platform::gtk
