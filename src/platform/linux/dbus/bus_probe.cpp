#include "platform/linux/dbus/bus_probe.h"

#include <gio/gio.h>
#include <sys/stat.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace purrlin::platform::gtk {

namespace {

using Clock = std::chrono::steady_clock;

// Cancels the probe's calls when its time is up.
class Deadline {
 public:
  explicit Deadline(std::chrono::milliseconds within)
      : end_(Clock::now() + within), cancel_(g_cancellable_new()), timer_([this] {
          std::unique_lock lock(m_);
          if (!cv_.wait_until(lock, end_, [this] { return done_; })) g_cancellable_cancel(cancel_);
        }) {}
  ~Deadline() {
    {
      std::lock_guard lock(m_);
      done_ = true;
    }
    cv_.notify_one();
    timer_.join();
    g_object_unref(cancel_);
  }
  GCancellable* cancellable() const { return cancel_; }
  int left_ms() const {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end_ - Clock::now());
    return static_cast<int>(std::max<int64_t>(1, left.count()));
  }

 private:
  Clock::time_point end_;
  GCancellable* cancel_;
  std::mutex m_;
  std::condition_variable cv_;
  bool done_ = false;
  std::thread timer_;
};

std::string take_message(GError* err) {
  std::string out = err ? err->message : "no answer";
  if (err) g_error_free(err);
  return out;
}

std::string env(const char* name) {
  const char* v = g_getenv(name);
  return v ? v : "";
}

// The session bus the way the D-Bus library finds it, short of starting one.
std::string session_bus_address() {
  if (auto a = env("DBUS_SESSION_BUS_ADDRESS"); !a.empty()) return a;
  const std::string runtime = env("XDG_RUNTIME_DIR");
  struct stat st {};
  const std::string socket = runtime + "/bus";
  if (!runtime.empty() && ::stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
    return "unix:path=" + socket;
  return "";
}

// A bus connection, authenticated and greeted, or why there is none. The greeting is sent here:
// the one the library sends itself waits 25 s for a bus that took the connection and went silent.
GDBusConnection* connect(const std::string& address, const Deadline& d, std::string& why) {
  GError* err = nullptr;
  GDBusConnection* c = g_dbus_connection_new_for_address_sync(
      address.c_str(), G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT, nullptr, d.cancellable(),
      &err);
  if (!c) {
    why = take_message(err);
    return nullptr;
  }
  GVariant* hello = g_dbus_connection_call_sync(
      c, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "Hello", nullptr,
      G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, d.left_ms(), d.cancellable(), &err);
  if (!hello) {
    why = take_message(err);
    g_object_unref(c);
    return nullptr;
  }
  g_variant_unref(hello);
  return c;
}

}  // namespace

BusProbe probe_accessibility_bus(std::chrono::milliseconds within) {
  Deadline d(within);
  std::string address = env("AT_SPI_BUS_ADDRESS");
  std::string why;
  if (address.empty()) {
    const std::string session = session_bus_address();
    if (session.empty()) return {false, "no session bus (DBUS_SESSION_BUS_ADDRESS is not set)"};
    GDBusConnection* bus = connect(session, d, why);
    if (!bus) return {false, "the session bus does not answer: " + why};
    GError* err = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", nullptr,
        G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, d.left_ms(), d.cancellable(), &err);
    g_object_unref(bus);
    if (!reply) return {false, "no accessibility bus: " + take_message(err)};
    const gchar* given = nullptr;
    g_variant_get(reply, "(&s)", &given);
    address = given ? given : "";
    g_variant_unref(reply);
    if (address.empty()) return {false, "no accessibility bus: the session bus gave no address"};
  }
  GDBusConnection* a11y = connect(address, d, why);
  if (!a11y) return {false, "the accessibility bus does not answer: " + why};
  g_object_unref(a11y);
  return {true, ""};
}

}  // namespace purrlin::platform::gtk
