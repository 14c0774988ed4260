#include "platform/linux/x11/queries.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace purrlin::platform::gtk {

XQueries::XQueries() : d_(XOpenDisplay(nullptr)) {}

XQueries::~XQueries() {
  if (d_) XCloseDisplay(d_);
}

std::optional<Point> XQueries::pointer() {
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

std::optional<uint32_t> XQueries::buttons() {
  std::lock_guard lock(m_);
  if (!d_) return std::nullopt;
  Window root, child;
  int rx, ry, wx, wy;
  unsigned mask = 0;
  if (!XQueryPointer(d_, DefaultRootWindow(d_), &root, &child, &rx, &ry, &wx, &wy, &mask)) {
    return std::nullopt;
  }
  return ((mask & Button1Mask) ? 1u : 0u) | ((mask & Button3Mask) ? 2u : 0u) |
         ((mask & Button2Mask) ? 4u : 0u);
}

std::optional<std::pair<int, int>> XQueries::root_size() {
  std::lock_guard lock(m_);
  if (!d_) return std::nullopt;
  return std::pair{DisplayWidth(d_, DefaultScreen(d_)), DisplayHeight(d_, DefaultScreen(d_))};
}

std::optional<FrontmostApp> XQueries::active() {
  std::lock_guard lock(m_);
  if (!d_) return std::nullopt;
  auto win = long_prop(DefaultRootWindow(d_), "_NET_ACTIVE_WINDOW", XA_WINDOW);
  if (!win || *win == 0) return std::nullopt;
  FrontmostApp app;
  if (auto pid = long_prop(Window(*win), "_NET_WM_PID", XA_CARDINAL)) app.pid = int32_t(*pid);
  XClassHint hint{};
  if (XGetClassHint(d_, Window(*win), &hint)) {
    if (hint.res_class) app.id = hint.res_class;
    if (hint.res_name) app.name = hint.res_name;
    XFree(hint.res_name);
    XFree(hint.res_class);
  }
  return app;
}

std::optional<unsigned long> XQueries::long_prop(Window w, const char* name, Atom type) {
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

}  // namespace purrlin::platform::gtk
