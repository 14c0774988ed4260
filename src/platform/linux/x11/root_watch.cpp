#include "platform/linux/x11/root_watch.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace purrlin::platform::gtk {

namespace {

struct RootWatch {
  std::function<void(SessionEvent)> fire;
  Atom current_desktop = None;
  Atom active_window = None;
};

GdkFilterReturn on_root_event(GdkXEvent* xev, GdkEvent*, gpointer p) {
  auto* self = static_cast<RootWatch*>(p);
  auto* e = static_cast<XEvent*>(xev);
  if (e->type != PropertyNotify) return GDK_FILTER_CONTINUE;
  if (e->xproperty.atom == self->current_desktop) {
    self->fire(SessionEvent::WorkspaceChanged);
  } else if (e->xproperty.atom == self->active_window) {
    self->fire(SessionEvent::AppActivated);
  }
  return GDK_FILTER_CONTINUE;
}

}  // namespace

void watch_root_window(std::function<void(SessionEvent)> fire) {
  GdkWindow* root = gdk_get_default_root_window();
  if (!root || !GDK_IS_X11_WINDOW(root)) return;
  Display* d = GDK_WINDOW_XDISPLAY(root);
  // Lives as long as the process: the filter stays installed.
  auto* watch = new RootWatch{std::move(fire), XInternAtom(d, "_NET_CURRENT_DESKTOP", False),
                              XInternAtom(d, "_NET_ACTIVE_WINDOW", False)};
  gdk_window_set_events(root, GdkEventMask(gdk_window_get_events(root) | GDK_PROPERTY_CHANGE_MASK));
  gdk_window_add_filter(root, &on_root_event, watch);
}

}  // namespace purrlin::platform::gtk
