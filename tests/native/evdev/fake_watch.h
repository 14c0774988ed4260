// Devices for the hub's tests: each is a pipe that carries recorded input_event structs, plugged
// and unplugged by the test as a real device would come and go.
#pragma once

#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <vector>

#include "platform/linux/evdev/hub.h"

namespace evdev_test {

using namespace purrlin::platform;
using namespace purrlin::platform::evdev;

class FakeWatch final : public DeviceWatch {
 public:
  struct Shared {
    std::mutex mu;
    std::map<std::string, std::pair<DeviceCaps, int>> waiting;  // path → caps, read end
    std::vector<std::string> added;
    int event = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    DeviceAccess access{.known = true, .present = true};
  };
  explicit FakeWatch(std::shared_ptr<Shared> s) : s_(std::move(s)) {}

  DeviceAccess access() override { return s_->access; }
  std::vector<std::string> scan() override {
    std::lock_guard lock(s_->mu);
    std::vector<std::string> out;
    for (auto& [p, v] : s_->waiting) out.push_back(p);
    s_->added.clear();
    return out;
  }
  int fd() const override { return s_->event; }
  void changes(std::vector<std::string>& added, std::vector<std::string>&) override {
    uint64_t n;
    (void)!read(s_->event, &n, sizeof n);
    std::lock_guard lock(s_->mu);
    added.insert(added.end(), s_->added.begin(), s_->added.end());
    s_->added.clear();
  }
  std::optional<OpenedDevice> open(const std::string& path) override {
    std::lock_guard lock(s_->mu);
    auto it = s_->waiting.find(path);
    if (it == s_->waiting.end()) return std::nullopt;
    OpenedDevice o{it->second.first, it->second.second};
    s_->waiting.erase(it);
    return o;
  }

 private:
  std::shared_ptr<Shared> s_;
};

// Plugs a device in; returns the end the test writes its events to (closing it unplugs).
inline int plug(FakeWatch::Shared& s, const std::string& path, const DeviceCaps& caps) {
  int p[2];
  if (pipe2(p, O_CLOEXEC) != 0) return -1;
  fcntl(p[0], F_SETFL, O_NONBLOCK);
  {
    std::lock_guard lock(s.mu);
    s.waiting[path] = {caps, p[0]};
    s.added.push_back(path);
  }
  uint64_t one = 1;
  (void)!write(s.event, &one, sizeof one);
  return p[1];
}

inline void send(int fd, std::initializer_list<std::tuple<uint16_t, uint16_t, int32_t>> events) {
  for (auto [type, code, value] : events) {
    input_event e{};
    e.type = type;
    e.code = code;
    e.value = value;
    (void)!write(fd, &e, sizeof e);
  }
}

// The device capabilities the tests use.
inline DeviceCaps gamepad_caps(uint16_t vendor, uint16_t product) {
  DeviceCaps c;
  c.name = "pad";
  c.bustype = BUS_USB;
  c.vendor = vendor;
  c.product = product;
  for (int k : {BTN_SOUTH, BTN_EAST, BTN_NORTH, BTN_WEST, BTN_TL, BTN_TR, BTN_SELECT, BTN_START})
    c.keys.set(size_t(k));
  for (int a : {ABS_X, ABS_Y, ABS_RX, ABS_RY}) c.abs[uint16_t(a)] = {-32768, 32767, 0};
  for (int a : {ABS_Z, ABS_RZ}) c.abs[uint16_t(a)] = {0, 255, 0};
  for (int a : {ABS_HAT0X, ABS_HAT0Y}) c.abs[uint16_t(a)] = {-1, 1, 0};
  return c;
}

inline DeviceCaps touchpad_caps() {
  DeviceCaps c;
  c.name = "touchpad";
  c.bustype = BUS_I2C;
  c.keys.set(BTN_TOOL_FINGER);
  c.keys.set(BTN_TOUCH);
  c.keys.set(BTN_LEFT);
  c.abs[ABS_X] = {0, 1000, 10};
  c.abs[ABS_Y] = {0, 600, 10};
  c.abs[ABS_MT_SLOT] = {0, 4, 0};
  c.abs[ABS_MT_TRACKING_ID] = {0, 65535, 0};
  c.abs[ABS_MT_POSITION_X] = {0, 1000, 10};
  c.abs[ABS_MT_POSITION_Y] = {0, 600, 10};
  c.props.set(INPUT_PROP_POINTER);
  c.props.set(INPUT_PROP_BUTTONPAD);
  return c;
}

inline DeviceCaps keyboard_caps() {
  DeviceCaps c;
  c.name = "keyboard";
  c.bustype = BUS_USB;
  for (int k = KEY_ESC; k <= KEY_KPDOT; ++k) c.keys.set(size_t(k));
  for (int k : {KEY_VOLUMEUP, KEY_VOLUMEDOWN, KEY_MUTE}) c.keys.set(size_t(k));
  return c;
}

}  // namespace evdev_test
