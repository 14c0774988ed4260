// The system's input devices: listed and watched through udev, probed through libevdev.
#include <fcntl.h>
#include <glob.h>
#include <grp.h>
#include <libevdev/libevdev.h>
#include <libudev.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/linux/evdev/hub.h"

namespace purrlin::platform::evdev {

namespace {

constexpr const char* DEV_DIR = "/dev/input";

// The device database's own verdict, where udev has classified the device.
const char* udev_property(DeviceKind kind) {
  switch (kind) {
    case DeviceKind::Keyboard:
      return "ID_INPUT_KEY";
    case DeviceKind::Touchpad:
      return "ID_INPUT_TOUCHPAD";
    case DeviceKind::Gamepad:
      return "ID_INPUT_JOYSTICK";
    default:
      return nullptr;
  }
}

bool is_event_node(const char* node) {
  return node && std::string_view(node).starts_with("/dev/input/event");
}

class UdevWatch final : public DeviceWatch {
 public:
  explicit UdevWatch(DeviceKind kind) : kind_(kind), udev_(udev_new()) {
    if (!udev_) return;
    monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    if (monitor_) {
      udev_monitor_filter_add_match_subsystem_devtype(monitor_, "input", nullptr);
      if (udev_monitor_enable_receiving(monitor_) < 0) {
        udev_monitor_unref(monitor_);
        monitor_ = nullptr;
      }
    }
  }
  ~UdevWatch() override {
    if (monitor_) udev_monitor_unref(monitor_);
    if (udev_) udev_unref(udev_);
  }

  DeviceAccess access() override { return scan_access(DEV_DIR); }

  std::vector<std::string> scan() override {
    std::vector<std::string> out;
    if (!udev_) return out;
    udev_enumerate* e = udev_enumerate_new(udev_);
    udev_enumerate_add_match_subsystem(e, "input");
    udev_enumerate_scan_devices(e);
    udev_list_entry* entry;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(e)) {
      udev_device* d = udev_device_new_from_syspath(udev_, udev_list_entry_get_name(entry));
      if (!d) continue;
      if (wanted(d)) out.emplace_back(udev_device_get_devnode(d));
      udev_device_unref(d);
    }
    udev_enumerate_unref(e);
    if (!monitor_) known_ = out;
    return out;
  }

  int fd() const override { return monitor_ ? udev_monitor_get_fd(monitor_) : -1; }

  void changes(std::vector<std::string>& added, std::vector<std::string>& removed) override {
    if (!monitor_) {
      // No device manager to tell: compare with what was there.
      auto before = known_;
      auto now = scan();
      for (const auto& p : before)
        if (std::find(now.begin(), now.end(), p) == now.end()) removed.push_back(p);
      for (const auto& p : now)
        if (std::find(before.begin(), before.end(), p) == before.end()) added.push_back(p);
      return;
    }
    while (udev_device* d = udev_monitor_receive_device(monitor_)) {
      const char* node = udev_device_get_devnode(d);
      std::string_view action = udev_device_get_action(d) ? udev_device_get_action(d) : "";
      if (is_event_node(node)) {
        if (action == "remove")
          removed.emplace_back(node);
        else if ((action == "add" || action == "change") && wanted(d))
          added.emplace_back(node);
      }
      udev_device_unref(d);
    }
  }

  std::optional<OpenedDevice> open(const std::string& path) override {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    libevdev* dev = nullptr;
    if (libevdev_new_from_fd(fd, &dev) < 0) {
      close(fd);
      return std::nullopt;
    }
    OpenedDevice o;
    o.fd = fd;
    o.caps.name = libevdev_get_name(dev) ? libevdev_get_name(dev) : "";
    o.caps.bustype = uint16_t(libevdev_get_id_bustype(dev));
    o.caps.vendor = uint16_t(libevdev_get_id_vendor(dev));
    o.caps.product = uint16_t(libevdev_get_id_product(dev));
    for (unsigned c = 0; c < KEY_CNT; ++c)
      if (libevdev_has_event_code(dev, EV_KEY, c)) o.caps.keys.set(c);
    for (unsigned c = 0; c < ABS_CNT; ++c) {
      if (!libevdev_has_event_code(dev, EV_ABS, c)) continue;
      const input_absinfo* a = libevdev_get_abs_info(dev, c);
      o.caps.abs[uint16_t(c)] = {a->minimum, a->maximum, a->resolution};
    }
    for (unsigned p = 0; p < INPUT_PROP_CNT; ++p)
      if (libevdev_has_property(dev, p)) o.caps.props.set(p);
    libevdev_free(dev);  // leaves the descriptor open
    return o;
  }

 private:
  bool wanted(udev_device* d) const {
    if (!is_event_node(udev_device_get_devnode(d))) return false;
    // Without a classification (no device manager running) the hub decides after probing.
    if (!udev_device_get_property_value(d, "ID_INPUT")) return true;
    const char* prop = udev_property(kind_);
    return prop && udev_device_get_property_value(d, prop) != nullptr;
  }

  DeviceKind kind_;
  udev* udev_;
  udev_monitor* monitor_ = nullptr;
  std::vector<std::string> known_;
};

}  // namespace

std::optional<bool> udev_tablet_present() {
  udev* u = udev_new();
  if (!u) return std::nullopt;
  bool found = false;
  if (udev_enumerate* e = udev_enumerate_new(u)) {
    udev_enumerate_add_match_subsystem(e, "input");
    udev_enumerate_add_match_property(e, "ID_INPUT_TABLET", "1");
    if (udev_enumerate_scan_devices(e) >= 0) found = udev_enumerate_get_list_entry(e) != nullptr;
    udev_enumerate_unref(e);
  }
  udev_unref(u);
  return found;
}

std::unique_ptr<DeviceWatch> make_udev_watch(DeviceKind kind) {
  return std::make_unique<UdevWatch>(kind);
}

DeviceAccess scan_access(const std::string& dir) {
  DeviceAccess a;
  a.known = true;
  struct stat st {};
  a.present = ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  glob_t g{};
  if (a.present && glob((dir + "/event*").c_str(), 0, nullptr, &g) == 0) {
    for (size_t i = 0; i < g.gl_pathc; ++i)
      (::access(g.gl_pathv[i], R_OK) == 0 ? a.readable : a.unreadable)++;
  }
  globfree(&g);
  if (const passwd* pw = getpwuid(geteuid())) a.user = pw->pw_name;
  if (const group* gr = getgrnam("input")) {
    gid_t groups[256];
    int n = getgroups(256, groups);
    for (int i = 0; i < n; ++i) a.in_input_group = a.in_input_group || groups[i] == gr->gr_gid;
    a.in_input_group = a.in_input_group || getegid() == gr->gr_gid;
  }
  return a;
}

}  // namespace purrlin::platform::evdev
