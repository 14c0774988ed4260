// Evdev decoding: what a device is, and its events as the HID usages the input layer reads. Pure.
#pragma once

#include <linux/input.h>

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/input.h"

namespace purrlin::platform::evdev {

struct AbsRange {
  int32_t min = 0, max = 0, resolution = 0;
};

// What a device says of itself when it is opened.
struct DeviceCaps {
  std::string name;
  uint16_t bustype = 0, vendor = 0, product = 0;
  std::bitset<KEY_CNT> keys;
  std::map<uint16_t, AbsRange> abs;
  std::bitset<INPUT_PROP_CNT> props;
  bool has_abs(uint16_t code) const { return abs.contains(code); }
};

enum class DeviceKind { Other, Keyboard, Touchpad, Gamepad };

// The same rules the desktop's device database uses: keys of letters or media make a keyboard,
// multitouch positions under a pointer with a finger tool make a touchpad, sticks with pad or
// joystick buttons make a gamepad.
DeviceKind classify(const DeviceCaps& caps);
// Neither USB nor Bluetooth: part of the machine.
bool built_in(const DeviceCaps& caps);

struct HidUsage {
  uint32_t page = 0, usage = 0;
  bool operator==(const HidUsage&) const = default;
};

// A key of a keyboard as its HID usage: page 7 keys, page 12 media keys; nothing for the rest.
std::optional<HidUsage> keyboard_usage(uint16_t code);

// The d-pad direction as a hat position 0 (up) to 7 (up-left) clockwise; nothing when centred.
std::optional<int> hat_position(int x, int y);

// Turns one device's events into records of the platform's input interface.
class Decoder {
 public:
  using Sink = std::function<void(const RawInput&)>;
  Decoder(DeviceKind kind, const DeviceCaps& caps, uint32_t device);
  // The record that announces the device.
  RawInput added() const;
  void feed(const input_event& e, const Sink& sink);

 private:
  void gamepad_key(uint16_t code, int32_t value, const Sink& sink);
  void gamepad_abs(uint16_t code, int32_t value, const Sink& sink);
  void emit_hat(const Sink& sink);
  void touch_abs(uint16_t code, int32_t value);
  void touch_frame(const Sink& sink);

  struct Slot {
    int32_t id = -1;
    int32_t x = 0, y = 0, distance = 0;
  };

  DeviceKind kind_;
  DeviceCaps caps_;
  uint32_t device_;
  // Gamepads: kernel drivers name their buttons by place (south, east, ...); generic HID joysticks
  // number them from BTN_TRIGGER.
  bool standard_layout_ = false;
  int hat_x_ = 0, hat_y_ = 0;
  bool dpad_[4] = {};  // up, down, left, right buttons
  std::vector<Slot> slots_;
  int slot_ = 0;
  bool dropped_ = false;
};

}  // namespace purrlin::platform::evdev
