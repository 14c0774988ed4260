// The test build only: with PURRLIN_TEST_DEVICE_DIR set, input devices are the entries of that
// folder whose names start with their kind ("keyboard", "touchpad", "gamepad"), usually FIFOs. Each
// starts with one line of JSON that says what the device is ({"name", "bus", "vendor",
// "product", "keys": [codes], "abs": [[code, min, max, resolution]], "props": [bits]}); recorded
// input_event structs follow. The writer closing its end unplugs the device.
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/linux/test/test_hooks.h"

namespace purrlin::platform::gtk {

namespace {

using evdev::DeviceKind;

std::string_view prefix(DeviceKind k) {
  switch (k) {
    case DeviceKind::Keyboard:
      return "keyboard";
    case DeviceKind::Touchpad:
      return "touchpad";
    case DeviceKind::Gamepad:
      return "gamepad";
    default:
      return "";
  }
}

// One line, read a byte at a time so the events behind it stay in the pipe.
std::optional<std::string> header_line(int fd) {
  std::string line;
  for (int waits = 0; waits < 40;) {
    char c;
    ssize_t n = read(fd, &c, 1);
    if (n == 1) {
      if (c == '\n') return line;
      line += c;
      continue;
    }
    if (n == 0 || (errno != EAGAIN && errno != EINTR)) return std::nullopt;
    pollfd p{fd, POLLIN, 0};
    poll(&p, 1, 50);
    ++waits;
  }
  return std::nullopt;
}

class FolderWatch final : public evdev::DeviceWatch {
 public:
  FolderWatch(std::string dir, DeviceKind kind) : dir_(std::move(dir)), kind_(kind) {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ >= 0)
      inotify_add_watch(fd_, dir_.c_str(), IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM);
  }
  ~FolderWatch() override {
    if (fd_ >= 0) close(fd_);
  }

  DeviceAccess access() override {
    DeviceAccess a;
    a.known = true;
    a.present = std::filesystem::is_directory(dir_);
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir_, ec))
      (::access(e.path().c_str(), R_OK) == 0 ? a.readable : a.unreadable)++;
    return a;
  }

  std::vector<std::string> scan() override {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir_, ec))
      if (mine(e.path().filename().string())) out.push_back(e.path().string());
    return out;
  }

  int fd() const override { return fd_; }

  void changes(std::vector<std::string>& added, std::vector<std::string>& removed) override {
    alignas(inotify_event) char buf[4096];
    for (;;) {
      ssize_t n = read(fd_, buf, sizeof buf);
      if (n <= 0) return;
      for (char* p = buf; p < buf + n;) {
        auto* e = reinterpret_cast<inotify_event*>(p);
        std::string name = e->len ? e->name : "";
        if (mine(name)) {
          auto path = dir_ + "/" + name;
          if (e->mask & (IN_CREATE | IN_MOVED_TO)) added.push_back(path);
          if (e->mask & (IN_DELETE | IN_MOVED_FROM)) removed.push_back(path);
        }
        p += sizeof(inotify_event) + e->len;
      }
    }
  }

  std::optional<evdev::OpenedDevice> open(const std::string& path) override {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    auto line = header_line(fd);
    auto j = line ? nlohmann::json::parse(*line, nullptr, false) : nlohmann::json();
    if (!j.is_object()) {
      close(fd);
      return std::nullopt;
    }
    evdev::OpenedDevice o;
    o.fd = fd;
    o.caps.name = j.value("name", "");
    o.caps.bustype = j.value("bus", uint16_t(0));
    o.caps.vendor = j.value("vendor", uint16_t(0));
    o.caps.product = j.value("product", uint16_t(0));
    for (int k : j.value("keys", std::vector<int>{}))
      if (k >= 0 && k < KEY_CNT) o.caps.keys.set(size_t(k));
    for (const auto& a : j.value("abs", nlohmann::json::array()))
      o.caps.abs[a.at(0).get<uint16_t>()] = {a.at(1).get<int32_t>(), a.at(2).get<int32_t>(),
                                             a.size() > 3 ? a.at(3).get<int32_t>() : 0};
    for (int p : j.value("props", std::vector<int>{}))
      if (p >= 0 && p < INPUT_PROP_CNT) o.caps.props.set(size_t(p));
    return o;
  }

 private:
  bool mine(const std::string& name) const {
    return kind_ == DeviceKind::Other || name.starts_with(prefix(kind_));
  }

  std::string dir_;
  DeviceKind kind_;
  int fd_ = -1;
};

}  // namespace

std::unique_ptr<evdev::DeviceWatch> test_device_watch(evdev::DeviceKind kind) {
  const char* dir = std::getenv("PURRLIN_TEST_DEVICE_DIR");
  if (!dir || !*dir) return nullptr;
  return std::make_unique<FolderWatch>(dir, kind);
}

}  // namespace purrlin::platform::gtk
