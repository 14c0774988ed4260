#include "platform/linux/x11/queries.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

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

namespace {

// The program's name from /proc: its command name, or the executable's when that was cut short.
std::string program_name(int32_t pid) {
  if (pid <= 0) return {};
  std::string comm;
  std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
  std::getline(in, comm);
  constexpr size_t COMM_MAX = 15;
  if (comm.size() < COMM_MAX) return comm;
  char buf[4096];
  std::string link = "/proc/" + std::to_string(pid) + "/exe";
  ssize_t n = readlink(link.c_str(), buf, sizeof buf - 1);
  if (n <= 0) return comm;
  std::string exe(buf, size_t(n));
  auto slash = exe.rfind('/');
  return slash == std::string::npos ? exe : exe.substr(slash + 1);
}

}  // namespace

std::optional<FrontmostApp> XQueries::active() {
  std::lock_guard lock(m_);
  if (!d_) return std::nullopt;
  auto win = long_prop(DefaultRootWindow(d_), "_NET_ACTIVE_WINDOW", XA_WINDOW);
  if (!win || *win == 0) return std::nullopt;
  FrontmostApp app;
  if (auto pid = long_prop(Window(*win), "_NET_WM_PID", XA_CARDINAL)) app.pid = int32_t(*pid);
  XClassHint hint{};
  std::string instance;
  if (XGetClassHint(d_, Window(*win), &hint)) {
    if (hint.res_class) app.id = hint.res_class;
    if (hint.res_name) instance = hint.res_name;
    XFree(hint.res_name);
    XFree(hint.res_class);
  }
  app.name = program_name(app.pid);
  if (app.name.empty()) app.name = instance;
  app.fullscreen = has_state(Window(*win), "_NET_WM_STATE_FULLSCREEN");
  Window root, child;
  int x = 0, y = 0, rx = 0, ry = 0;
  unsigned w = 0, h = 0, border = 0, depth = 0;
  if (XGetGeometry(d_, Window(*win), &root, &x, &y, &w, &h, &border, &depth) &&
      XTranslateCoordinates(d_, Window(*win), root, 0, 0, &rx, &ry, &child))
    app.frame = Rect{double(rx), double(ry), double(w), double(h)};
  return app;
}

std::optional<bool> XQueries::own_window_at(Point p) {
  std::lock_guard lock(m_);
  if (!d_) return std::nullopt;
  Window root = DefaultRootWindow(d_);
  Atom prop = XInternAtom(d_, "_NET_CLIENT_LIST_STACKING", True);
  if (prop == None) return std::nullopt;
  Atom actual;
  int format;
  unsigned long n = 0, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d_, root, prop, 0, 4096, False, XA_WINDOW, &actual, &format, &n, &after,
                         &data) != Success ||
      !data || format != 32) {
    if (data) XFree(data);
    return std::nullopt;
  }
  std::vector<Window> stack(reinterpret_cast<Window*>(data), reinterpret_cast<Window*>(data) + n);
  XFree(data);
  // Bottom to top: the first window from the top that holds the point is the one seen there.
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d_, *it, &a) || a.map_state != IsViewable) continue;
    int x = 0, y = 0;
    Window child;
    if (!XTranslateCoordinates(d_, *it, root, 0, 0, &x, &y, &child)) continue;
    if (p.x < x || p.y < y || p.x >= x + a.width || p.y >= y + a.height) continue;
    auto pid = long_prop(*it, "_NET_WM_PID", XA_CARDINAL);
    return pid && int32_t(*pid) == int32_t(::getpid());
  }
  return false;
}

bool XQueries::has_state(Window w, const char* state) {
  Atom prop = XInternAtom(d_, "_NET_WM_STATE", True);
  Atom want = XInternAtom(d_, state, True);
  if (prop == None || want == None) return false;
  Atom actual;
  int format;
  unsigned long n = 0, after;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(d_, w, prop, 0, 64, False, XA_ATOM, &actual, &format, &n, &after, &data) ==
          Success &&
      data && format == 32) {
    auto* atoms = reinterpret_cast<Atom*>(data);
    for (unsigned long i = 0; i < n; ++i) found = found || atoms[i] == want;
  }
  if (data) XFree(data);
  return found;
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
