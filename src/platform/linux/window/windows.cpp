// Top-level windows: their creation from a window config, their place, size, level and flags,
// and the events they report.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cmath>

#include "platform/linux/linux_shell.h"

namespace purrlin::platform::gtk {

namespace {

void pin_size(Win& w, int width, int height) {
  GdkGeometry g{};
  g.min_width = g.max_width = width;
  g.min_height = g.max_height = height;
  gtk_window_set_geometry_hints(GTK_WINDOW(w.window), nullptr, &g,
                                GdkWindowHints(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
}

}  // namespace

Win* LinuxShell::find(std::string_view label) const {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second.get();
}

std::expected<void, std::string> LinuxShell::create_window(const WindowConfig& c) {
  if (!is_main_thread()) {
    auto r = run_on_main_and_wait<std::expected<void, std::string>>(
        *this,
        std::function<std::expected<void, std::string>()>([this, c] { return create_window(c); }));
    return r ? *r : std::unexpected(std::string("window creation timed out"));
  }
  if (windows_.contains(c.label)) {
    return std::unexpected("a window with the label `" + c.label + "` already exists");
  }
  auto w = std::make_unique<Win>();
  w->shell = this;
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
  WebKitWebView* view = make_view(*w, c);
  gtk_container_add(GTK_CONTAINER(win), GTK_WIDGET(view));
  g_signal_connect(win, "delete-event", G_CALLBACK(&LinuxShell::on_delete), this);
  g_signal_connect(win, "configure-event", G_CALLBACK(&LinuxShell::on_configure), this);
  g_signal_connect(win, "realize", G_CALLBACK(&LinuxShell::on_realize), w.get());
  g_signal_connect(win, "focus-in-event", G_CALLBACK(&LinuxShell::on_focus), this);
  g_signal_connect(win, "focus-out-event", G_CALLBACK(&LinuxShell::on_focus), this);
  g_signal_connect(win, "notify::scale-factor", G_CALLBACK(&LinuxShell::on_scale), this);
  if (c.position) {
    double k = gtk_widget_get_scale_factor(win);
    gtk_window_move(GTK_WINDOW(win), int(c.position->x / k), int(c.position->y / k));
  }
  gtk_widget_show(GTK_WIDGET(view));
  if (c.visible) gtk_widget_show(win);
  windows_.emplace(c.label, std::move(w));
  return {};
}

bool LinuxShell::has_window(std::string_view label) const {
  return query<bool>([&] { return find(label) != nullptr; }, false);
}

std::vector<std::string> LinuxShell::window_labels() const {
  return query<std::vector<std::string>>(
      [&] {
        std::vector<std::string> out;
        out.reserve(windows_.size());
        for (auto& [k, v] : windows_) out.push_back(k);
        return out;
      },
      {});
}

void LinuxShell::show_window(std::string_view label) {
  act(label, [](Win& w) {
    gtk_widget_show(w.window);
    // Maps it again even when something else unmapped it behind GTK's back, and raises it
    // without taking the keyboard from the user's window.
    if (GdkWindow* g = gtk_widget_get_window(w.window)) gdk_window_show(g);
  });
}

void LinuxShell::hide_window(std::string_view label) {
  act(label, [](Win& w) { gtk_widget_hide(w.window); });
}

bool LinuxShell::is_window_visible(std::string_view label) const {
  return query<bool>(
      [&] {
        auto* w = find(label);
        return w && gtk_widget_get_visible(w->window);
      },
      false);
}

void LinuxShell::destroy_window(std::string_view label) {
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

void LinuxShell::focus_window(std::string_view label) {
  act(label, [](Win& w) { gtk_window_present(GTK_WINDOW(w.window)); });
}

void LinuxShell::set_window_title(std::string_view label, std::string_view title) {
  act(label,
      [t = std::string(title)](Win& w) { gtk_window_set_title(GTK_WINDOW(w.window), t.c_str()); });
}

void LinuxShell::set_window_size(std::string_view label, Size logical) {
  act(label, [s = logical](Win& w) {
    if (!w.resizable) pin_size(w, int(s.width), int(s.height));
    gtk_widget_set_size_request(GTK_WIDGET(w.view), int(s.width), int(s.height));
    int now_w = 0, now_h = 0;
    gtk_window_get_size(GTK_WINDOW(w.window), &now_w, &now_h);
    gtk_window_resize(GTK_WINDOW(w.window), int(s.width), int(s.height));
    w.requested_size.asked(Size{double(int(s.width)), double(int(s.height))},
                           Size{double(now_w), double(now_h)});
  });
}

void LinuxShell::set_min_size(std::string_view label, Size logical) {
  act(label, [s = logical](Win& w) {
    if (!w.resizable) return;
    GdkGeometry g{};
    g.min_width = int(s.width);
    g.min_height = int(s.height);
    gtk_window_set_geometry_hints(GTK_WINDOW(w.window), nullptr, &g, GDK_HINT_MIN_SIZE);
  });
}

void LinuxShell::set_window_position(std::string_view label, Point p) {
  act(label, [p](Win& w) {
    double k = gtk_widget_get_scale_factor(w.window);
    int x = int(std::lround(p.x / k)), y = int(std::lround(p.y / k));
    int now_x = 0, now_y = 0;
    gtk_window_get_position(GTK_WINDOW(w.window), &now_x, &now_y);
    gtk_window_move(GTK_WINDOW(w.window), x, y);
    w.requested_pos.asked(Point{x * k, y * k}, Point{now_x * k, now_y * k});
  });
}

std::optional<Rect> LinuxShell::window_frame(std::string_view label) const {
  return query<std::optional<Rect>>(
      [&]() -> std::optional<Rect> {
        auto* w = find(label);
        if (!w) return std::nullopt;
        int x = 0, y = 0, wd = 0, ht = 0;
        gtk_window_get_position(GTK_WINDOW(w->window), &x, &y);
        gtk_window_get_size(GTK_WINDOW(w->window), &wd, &ht);
        double k = gtk_widget_get_scale_factor(w->window);
        // The window manager moves and sizes the window a moment later; until then it stands
        // where and as asked. A size read back before the resize lands would put the window's
        // bottom edge where it was before.
        Rect r{x * k, y * k, double(wd), double(ht)};
        if (auto p = w->requested_pos.current()) {
          r.x = p->x;
          r.y = p->y;
        }
        if (auto s = w->requested_size.current()) {
          r.width = s->width;
          r.height = s->height;
        }
        return r;
      },
      std::nullopt);
}

double LinuxShell::scale_factor(std::string_view label) const {
  return query<double>(
      [&] {
        auto* w = find(label);
        return w ? double(gtk_widget_get_scale_factor(w->window)) : 1.0;
      },
      1.0);
}

void LinuxShell::set_keep_above(std::string_view label, bool above) {
  act(label, [above](Win& w) { gtk_window_set_keep_above(GTK_WINDOW(w.window), above); });
}

void LinuxShell::set_all_workspaces(std::string_view label, bool all) {
  act(label, [all](Win& w) {
    if (all)
      gtk_window_stick(GTK_WINDOW(w.window));
    else
      gtk_window_unstick(GTK_WINDOW(w.window));
  });
}

void LinuxShell::set_skip_taskbar(std::string_view label, bool skip) {
  act(label, [skip](Win& w) {
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(w.window), skip);
    gtk_window_set_skip_pager_hint(GTK_WINDOW(w.window), skip);
  });
}

void LinuxShell::set_focusable(std::string_view label, bool focusable) {
  act(label, [focusable](Win& w) {
    w.focusable = focusable;
    gtk_window_set_accept_focus(GTK_WINDOW(w.window), focusable);
  });
}

void LinuxShell::set_click_through(std::string_view label, bool on) {
  act(label, [on](Win& w) {
    w.click_through = on;
    apply_click_through(w);
  });
}

void LinuxShell::start_dragging(std::string_view label) {
  act(label, [](Win& w) {
    GdkDisplay* d = gdk_display_get_default();
    GdkDevice* ptr = gdk_seat_get_pointer(gdk_display_get_default_seat(d));
    int x = 0, y = 0;
    gdk_device_get_position(ptr, nullptr, &x, &y);
    gtk_window_begin_move_drag(GTK_WINDOW(w.window), 1, x, y, GDK_CURRENT_TIME);
  });
}

void LinuxShell::on_window_event(std::string_view label, std::function<void(WindowEvent)> h) {
  act(label, [h = std::move(h)](Win& w) { w.handlers.push_back(h); });
}

bool LinuxShell::on_active_workspace(std::string_view label) const {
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

Point LinuxShell::pointer_physical() {
  GdkDisplay* d = gdk_display_get_default();
  GdkDevice* ptr = gdk_seat_get_pointer(gdk_display_get_default_seat(d));
  int x = 0, y = 0;
  gdk_device_get_position(ptr, nullptr, &x, &y);
  GdkMonitor* m = gdk_display_get_monitor_at_point(d, x, y);
  double k = m ? gdk_monitor_get_scale_factor(m) : 1;
  return Point{x * k, y * k};
}

void LinuxShell::apply_click_through(Win& w) {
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

Win* LinuxShell::win_of_widget(GtkWidget* widget) {
  for (auto& [k, w] : windows_) {
    if (w->window == widget) return w.get();
  }
  return nullptr;
}

void LinuxShell::window_event(GtkWidget* widget, WindowEvent e) {
  if (Win* w = win_of_widget(widget)) {
    auto handlers = w->handlers;
    for (auto& h : handlers) h(e);
  }
}

void LinuxShell::on_realize(GtkWidget*, gpointer win) {
  apply_click_through(*static_cast<Win*>(win));
}

gboolean LinuxShell::on_delete(GtkWidget* widget, GdkEvent*, gpointer self) {
  static_cast<LinuxShell*>(self)->window_event(widget, WindowEvent::CloseRequested);
  return FALSE;
}

gboolean LinuxShell::on_configure(GtkWidget* widget, GdkEvent* e, gpointer self) {
  auto* shell = static_cast<LinuxShell*>(self);
  Win* w = shell->win_of_widget(widget);
  if (w) {
    int x = 0, y = 0;
    gtk_window_get_position(GTK_WINDOW(widget), &x, &y);
    double k = gtk_widget_get_scale_factor(widget);
    w->requested_pos.reported(Point{x * k, y * k});
    // The event carries the new size; the window's own is updated after this handler.
    const GdkEventConfigure& c = e->configure;
    w->requested_size.reported(Size{double(c.width), double(c.height)});
  }
  shell->window_event(widget, WindowEvent::Moved);
  return FALSE;
}

void LinuxShell::on_scale(GtkWidget* widget, GParamSpec*, gpointer self) {
  static_cast<LinuxShell*>(self)->window_event(widget, WindowEvent::ScaleChanged);
}

gboolean LinuxShell::on_focus(GtkWidget* widget, GdkEventFocus* e, gpointer self) {
  static_cast<LinuxShell*>(self)->window_event(
      widget, e->in ? WindowEvent::Focused : WindowEvent::Unfocused);
  return FALSE;
}

}  // namespace purrlin::platform::gtk
