#include "platform/linux/desktop.h"

#include <gtk/gtk.h>

#include "platform/linux/dbus/session_events.h"
#include "platform/linux/x11/root_watch.h"
#include "platform/main_thread.h"

namespace purrlin::platform::gtk {

namespace {

void on_monitors(GdkScreen*, gpointer p) {
  (*static_cast<std::function<void(SessionEvent)>*>(p))(SessionEvent::ScreensChanged);
}

}  // namespace

LinuxDesktop::LinuxDesktop(Shell& shell, std::shared_ptr<XQueries> queries)
    : shell_(shell), x_(std::move(queries)) {
  auto fire = [this](SessionEvent e) { this->fire(e); };
  g_signal_connect(gdk_screen_get_default(), "monitors-changed", G_CALLBACK(&on_monitors),
                   new std::function<void(SessionEvent)>(fire));
  watch_root_window(fire);
  watch_session_buses(fire);
}

std::vector<Screen> LinuxDesktop::screens() const {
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

void LinuxDesktop::on_session_event(std::function<void(SessionEvent)> fn) {
  std::lock_guard lock(m_);
  handlers_.push_back(std::move(fn));
}

void LinuxDesktop::fire(SessionEvent e) {
  std::vector<std::function<void(SessionEvent)>> hs;
  {
    std::lock_guard lock(m_);
    hs = handlers_;
  }
  for (auto& h : hs) h(e);
}

}  // namespace purrlin::platform::gtk
