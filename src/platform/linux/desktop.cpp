#include "platform/linux/desktop.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <map>
#include <optional>

#include "platform/linux/dbus/session_events.h"
#include "platform/linux/x11/root_watch.h"
#include "platform/main_thread.h"

namespace purrlin::platform::gtk {

namespace {

void on_monitors(GdkScreen*, gpointer p) {
  (*static_cast<std::function<void(SessionEvent)>*>(p))(SessionEvent::ScreensChanged);
}

}  // namespace

LinuxDesktop::LinuxDesktop(EventLoop& loop, std::shared_ptr<XQueries> queries)
    : loop_(loop), x_(std::move(queries)) {
  auto fire = [this](SessionEvent e) { this->fire(e); };
  g_signal_connect(gdk_screen_get_default(), "monitors-changed", G_CALLBACK(&on_monitors),
                   new std::function<void(SessionEvent)>(fire));
  watch_root_window(fire);
  watch_session_buses(fire);
}

namespace {

// The work area the window manager announces for the current desktop, in root coordinates.
std::optional<GdkRectangle> net_workarea(Display* x) {
  Atom area = XInternAtom(x, "_NET_WORKAREA", True);
  if (area == None) return std::nullopt;
  Atom cur = XInternAtom(x, "_NET_CURRENT_DESKTOP", True);
  long desk = 0;
  Atom type;
  int format;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  if (cur != None &&
      XGetWindowProperty(x, DefaultRootWindow(x), cur, 0, 1, False, XA_CARDINAL, &type, &format, &n,
                         &after, &data) == Success &&
      data) {
    if (n == 1) desk = reinterpret_cast<long*>(data)[0];
    XFree(data);
    data = nullptr;
  }
  std::optional<GdkRectangle> out;
  if (XGetWindowProperty(x, DefaultRootWindow(x), area, 0, 1024, False, XA_CARDINAL, &type, &format,
                         &n, &after, &data) == Success &&
      data) {
    auto* v = reinterpret_cast<long*>(data);
    if (n >= size_t(desk + 1) * 4)
      out = GdkRectangle{int(v[desk * 4]), int(v[desk * 4 + 1]), int(v[desk * 4 + 2]),
                         int(v[desk * 4 + 3])};
    XFree(data);
  }
  return out;
}

Rect clip(const GdkRectangle& m, const std::optional<GdkRectangle>& area) {
  GdkRectangle r = m;
  if (area && !gdk_rectangle_intersect(&m, &*area, &r)) r = m;
  return {double(r.x), double(r.y), double(r.width), double(r.height)};
}

// The X server's monitors, as RandR lists them (the desktop's own list: a monitor made with
// "xrandr --setmonitor" counts even without an output of its own); nothing before RandR 1.5.
std::vector<Screen> randr_screens(GdkDisplay* d) {
  std::vector<Screen> out;
  if (!GDK_IS_X11_DISPLAY(d)) return out;
  Display* x = gdk_x11_display_get_xdisplay(d);
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!XRRQueryExtension(x, &event_base, &error_base) || !XRRQueryVersion(x, &major, &minor) ||
      major * 100 + minor < 105)
    return out;
  int n = 0;
  XRRMonitorInfo* mons = XRRGetMonitors(x, DefaultRootWindow(x), False, &n);
  if (!mons) return out;
  auto area = net_workarea(x);
  double scale = gdk_display_get_n_monitors(d) > 0
                     ? gdk_monitor_get_scale_factor(gdk_display_get_monitor(d, 0))
                     : 1;
  std::map<std::string, int> seen;
  for (int i = 0; i < n; ++i) {
    const auto& m = mons[i];
    Screen s;
    char* name = m.name != None ? XGetAtomName(x, m.name) : nullptr;
    s.name = name && *name ? name : "Screen " + std::to_string(i + 1);
    if (name) XFree(name);
    s.id = s.name + "#" + std::to_string(++seen[s.name]);
    // RandR speaks device pixels; the app's geometry is in points.
    GdkRectangle g{int(m.x / scale), int(m.y / scale), int(m.width / scale), int(m.height / scale)};
    s.frame = {double(g.x), double(g.y), double(g.width), double(g.height)};
    std::optional<GdkRectangle> wa;
    if (area)
      wa = GdkRectangle{int(area->x / scale), int(area->y / scale), int(area->width / scale),
                        int(area->height / scale)};
    s.visible = clip(g, wa);
    s.scale = scale;
    s.primary = m.primary || n == 1;
    if (s.primary && !out.empty() && !out.front().primary)
      out.insert(out.begin(), s);
    else
      out.push_back(s);
  }
  XRRFreeMonitors(mons);
  return out;
}

std::vector<Screen> gdk_screens(GdkDisplay* d) {
  std::vector<Screen> out;
  std::map<std::string, int> seen;
  for (int i = 0, n = gdk_display_get_n_monitors(d); i < n; ++i) {
    GdkMonitor* m = gdk_display_get_monitor(d, i);
    GdkRectangle g, wa;
    gdk_monitor_get_geometry(m, &g);
    gdk_monitor_get_workarea(m, &wa);
    Screen s;
    // X11 gives no lasting display id: the connector (GDK's model) and its count keep one while
    // the same monitors stay plugged in.
    const char* model = gdk_monitor_get_model(m);
    s.name = model && *model ? model : "Screen " + std::to_string(i + 1);
    s.id = s.name + "#" + std::to_string(++seen[s.name]);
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
}

}  // namespace

std::vector<Screen> LinuxDesktop::screens() const {
  auto r =
      run_on_main_and_wait<std::vector<Screen>>(loop_, std::function<std::vector<Screen>()>([] {
                                                  GdkDisplay* d = gdk_display_get_default();
                                                  auto out = randr_screens(d);
                                                  return out.empty() ? gdk_screens(d) : out;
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
