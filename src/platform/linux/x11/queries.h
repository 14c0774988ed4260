// Questions to the X server on a connection of our own, so they can come from any thread without
// touching GTK's: the pointer, its buttons, the root window's size, the active window and the
// window on top at a point.
#pragma once

#include <X11/Xlib.h>

#include <mutex>
#include <optional>
#include <utility>

#include "platform/desktop.h"

namespace purrlin::platform::gtk {

class XQueries {
 public:
  XQueries();
  ~XQueries();
  XQueries(const XQueries&) = delete;
  XQueries& operator=(const XQueries&) = delete;
  std::optional<Point> pointer();
  std::optional<FrontmostApp> active();
  // Whether the topmost managed window at a root point belongs to this process; nothing without
  // a window manager's stacking list.
  std::optional<bool> own_window_at(Point p);
  // Bit 0 left, 1 right, 2 middle.
  std::optional<uint32_t> buttons();
  std::optional<std::pair<int, int>> root_size();

 private:
  std::optional<unsigned long> long_prop(Window w, const char* name, Atom type);
  bool has_state(Window w, const char* state);

  std::mutex m_;
  Display* d_;
};

}  // namespace purrlin::platform::gtk
