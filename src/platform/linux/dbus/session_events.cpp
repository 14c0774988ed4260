#include "platform/linux/dbus/session_events.h"

#include <gio/gio.h>
#include <unistd.h>

#include <string_view>

namespace purrlin::platform::gtk {

namespace {

struct Watch {
  std::function<void(SessionEvent)> fire;
  GDBusConnection* system_bus = nullptr;
  GDBusConnection* session_bus = nullptr;
};

void on_login1_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                      const gchar* member, GVariant* params, gpointer p) {
  auto* self = static_cast<Watch*>(p);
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

// Our own session: locked, unlocked, switched away from and back to.
void on_session_path(GObject* src, GAsyncResult* res, gpointer p) {
  GVariant* v = g_dbus_connection_call_finish(G_DBUS_CONNECTION(src), res, nullptr);
  if (!v) return;
  const gchar* path = nullptr;
  g_variant_get(v, "(&o)", &path);
  auto* bus = G_DBUS_CONNECTION(src);
  for (const char* member : {"Lock", "Unlock"}) {
    g_dbus_connection_signal_subscribe(bus, "org.freedesktop.login1",
                                       "org.freedesktop.login1.Session", member, path, nullptr,
                                       G_DBUS_SIGNAL_FLAGS_NONE, &on_login1_signal, p, nullptr);
  }
  g_dbus_connection_signal_subscribe(
      bus, "org.freedesktop.login1", "org.freedesktop.DBus.Properties", "PropertiesChanged", path,
      "org.freedesktop.login1.Session", G_DBUS_SIGNAL_FLAGS_NONE, &on_login1_signal, p, nullptr);
  g_variant_unref(v);
}

// logind: the system going to sleep and waking.
void on_system_bus(GObject*, GAsyncResult* res, gpointer p) {
  auto* self = static_cast<Watch*>(p);
  GDBusConnection* bus = g_bus_get_finish(res, nullptr);
  if (!bus) return;
  self->system_bus = bus;
  g_dbus_connection_signal_subscribe(bus, "org.freedesktop.login1",
                                     "org.freedesktop.login1.Manager", "PrepareForSleep",
                                     "/org/freedesktop/login1", nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                     &on_login1_signal, self, nullptr);
  g_dbus_connection_call(bus, "org.freedesktop.login1", "/org/freedesktop/login1",
                         "org.freedesktop.login1.Manager", "GetSessionByPID",
                         g_variant_new("(u)", guint32(getpid())), G_VARIANT_TYPE("(o)"),
                         G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, &on_session_path, self);
}

// The screen saver taking over the screen is the closest thing to the displays sleeping.
void on_screensaver(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                    GVariant* params, gpointer p) {
  if (!g_variant_is_of_type(params, G_VARIANT_TYPE("(b)"))) return;
  gboolean on = FALSE;
  g_variant_get(params, "(b)", &on);
  static_cast<Watch*>(p)->fire(on ? SessionEvent::ScreensSleep : SessionEvent::ScreensWake);
}

void on_session_bus(GObject*, GAsyncResult* res, gpointer p) {
  auto* self = static_cast<Watch*>(p);
  GDBusConnection* bus = g_bus_get_finish(res, nullptr);
  if (!bus) return;
  self->session_bus = bus;
  for (const char* iface : {"org.freedesktop.ScreenSaver", "org.gnome.ScreenSaver"}) {
    g_dbus_connection_signal_subscribe(bus, nullptr, iface, "ActiveChanged", nullptr, nullptr,
                                       G_DBUS_SIGNAL_FLAGS_NONE, &on_screensaver, self, nullptr);
  }
}

}  // namespace

void watch_session_buses(std::function<void(SessionEvent)> fire) {
  // Lives as long as the process: the subscriptions hold it.
  auto* watch = new Watch{std::move(fire)};
  g_bus_get(G_BUS_TYPE_SYSTEM, nullptr, &on_system_bus, watch);
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, &on_session_bus, watch);
}

}  // namespace purrlin::platform::gtk
