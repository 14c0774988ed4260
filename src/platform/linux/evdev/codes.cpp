#include "platform/linux/evdev/codes.h"

#include <algorithm>

namespace purrlin::platform::evdev {

namespace {

constexpr uint32_t KEYBOARD = 7, CONSUMER = 12, DESKTOP = 1, BUTTON = 9, SIMULATION = 2;
constexpr uint32_t HAT = 0x39;

bool any_key(const DeviceCaps& c, int from, int to) {
  for (int k = from; k <= to; ++k)
    if (c.keys.test(size_t(k))) return true;
  return false;
}

// Keyboard page usages by evdev code, the inverse of the kernel's HID keyboard table.
struct KeyUsage {
  uint16_t code;
  uint32_t page, usage;
};
constexpr KeyUsage KEYS[] = {
    {KEY_A, KEYBOARD, 4},
    {KEY_B, KEYBOARD, 5},
    {KEY_C, KEYBOARD, 6},
    {KEY_D, KEYBOARD, 7},
    {KEY_E, KEYBOARD, 8},
    {KEY_F, KEYBOARD, 9},
    {KEY_G, KEYBOARD, 10},
    {KEY_H, KEYBOARD, 11},
    {KEY_I, KEYBOARD, 12},
    {KEY_J, KEYBOARD, 13},
    {KEY_K, KEYBOARD, 14},
    {KEY_L, KEYBOARD, 15},
    {KEY_M, KEYBOARD, 16},
    {KEY_N, KEYBOARD, 17},
    {KEY_O, KEYBOARD, 18},
    {KEY_P, KEYBOARD, 19},
    {KEY_Q, KEYBOARD, 20},
    {KEY_R, KEYBOARD, 21},
    {KEY_S, KEYBOARD, 22},
    {KEY_T, KEYBOARD, 23},
    {KEY_U, KEYBOARD, 24},
    {KEY_V, KEYBOARD, 25},
    {KEY_W, KEYBOARD, 26},
    {KEY_X, KEYBOARD, 27},
    {KEY_Y, KEYBOARD, 28},
    {KEY_Z, KEYBOARD, 29},
    {KEY_1, KEYBOARD, 30},
    {KEY_2, KEYBOARD, 31},
    {KEY_3, KEYBOARD, 32},
    {KEY_4, KEYBOARD, 33},
    {KEY_5, KEYBOARD, 34},
    {KEY_6, KEYBOARD, 35},
    {KEY_7, KEYBOARD, 36},
    {KEY_8, KEYBOARD, 37},
    {KEY_9, KEYBOARD, 38},
    {KEY_0, KEYBOARD, 39},
    {KEY_ENTER, KEYBOARD, 40},
    {KEY_ESC, KEYBOARD, 41},
    {KEY_BACKSPACE, KEYBOARD, 42},
    {KEY_TAB, KEYBOARD, 43},
    {KEY_SPACE, KEYBOARD, 44},
    {KEY_MINUS, KEYBOARD, 45},
    {KEY_EQUAL, KEYBOARD, 46},
    {KEY_LEFTBRACE, KEYBOARD, 47},
    {KEY_RIGHTBRACE, KEYBOARD, 48},
    {KEY_BACKSLASH, KEYBOARD, 49},
    {KEY_SEMICOLON, KEYBOARD, 51},
    {KEY_APOSTROPHE, KEYBOARD, 52},
    {KEY_GRAVE, KEYBOARD, 53},
    {KEY_COMMA, KEYBOARD, 54},
    {KEY_DOT, KEYBOARD, 55},
    {KEY_SLASH, KEYBOARD, 56},
    {KEY_CAPSLOCK, KEYBOARD, 57},
    {KEY_F1, KEYBOARD, 58},
    {KEY_F2, KEYBOARD, 59},
    {KEY_F3, KEYBOARD, 60},
    {KEY_F4, KEYBOARD, 61},
    {KEY_F5, KEYBOARD, 62},
    {KEY_F6, KEYBOARD, 63},
    {KEY_F7, KEYBOARD, 64},
    {KEY_F8, KEYBOARD, 65},
    {KEY_F9, KEYBOARD, 66},
    {KEY_F10, KEYBOARD, 67},
    {KEY_F11, KEYBOARD, 68},
    {KEY_F12, KEYBOARD, 69},
    {KEY_SYSRQ, KEYBOARD, 70},
    {KEY_SCROLLLOCK, KEYBOARD, 71},
    {KEY_PAUSE, KEYBOARD, 72},
    {KEY_INSERT, KEYBOARD, 73},
    {KEY_HOME, KEYBOARD, 74},
    {KEY_PAGEUP, KEYBOARD, 75},
    {KEY_DELETE, KEYBOARD, 76},
    {KEY_END, KEYBOARD, 77},
    {KEY_PAGEDOWN, KEYBOARD, 78},
    {KEY_RIGHT, KEYBOARD, 79},
    {KEY_LEFT, KEYBOARD, 80},
    {KEY_DOWN, KEYBOARD, 81},
    {KEY_UP, KEYBOARD, 82},
    {KEY_NUMLOCK, KEYBOARD, 83},
    {KEY_KPSLASH, KEYBOARD, 84},
    {KEY_KPASTERISK, KEYBOARD, 85},
    {KEY_KPMINUS, KEYBOARD, 86},
    {KEY_KPPLUS, KEYBOARD, 87},
    {KEY_KPENTER, KEYBOARD, 88},
    {KEY_KP1, KEYBOARD, 89},
    {KEY_KP2, KEYBOARD, 90},
    {KEY_KP3, KEYBOARD, 91},
    {KEY_KP4, KEYBOARD, 92},
    {KEY_KP5, KEYBOARD, 93},
    {KEY_KP6, KEYBOARD, 94},
    {KEY_KP7, KEYBOARD, 95},
    {KEY_KP8, KEYBOARD, 96},
    {KEY_KP9, KEYBOARD, 97},
    {KEY_KP0, KEYBOARD, 98},
    {KEY_KPDOT, KEYBOARD, 99},
    {KEY_102ND, KEYBOARD, 100},
    {KEY_LEFTCTRL, KEYBOARD, 224},
    {KEY_LEFTSHIFT, KEYBOARD, 225},
    {KEY_LEFTALT, KEYBOARD, 226},
    {KEY_LEFTMETA, KEYBOARD, 227},
    {KEY_RIGHTCTRL, KEYBOARD, 228},
    {KEY_RIGHTSHIFT, KEYBOARD, 229},
    {KEY_RIGHTALT, KEYBOARD, 230},
    {KEY_RIGHTMETA, KEYBOARD, 231},
    // Media keys arrive on the consumer page.
    {KEY_BRIGHTNESSUP, CONSUMER, 0x6F},
    {KEY_BRIGHTNESSDOWN, CONSUMER, 0x70},
    {KEY_NEXTSONG, CONSUMER, 0xB5},
    {KEY_PREVIOUSSONG, CONSUMER, 0xB6},
    {KEY_PLAYPAUSE, CONSUMER, 0xCD},
    {KEY_VOICECOMMAND, CONSUMER, 0xCF},
    {KEY_MUTE, CONSUMER, 0xE2},
    {KEY_VOLUMEUP, CONSUMER, 0xE9},
    {KEY_VOLUMEDOWN, CONSUMER, 0xEA},
    {KEY_SEARCH, CONSUMER, 0x221},
    {KEY_SCALE, CONSUMER, 0x29F},
};

// Pad buttons named by place, as HID button numbers in the common order.
std::optional<uint32_t> named_button(uint16_t code, uint16_t vendor) {
  // The Xbox driver names its buttons by their labels, not their places.
  const bool labels = vendor == 0x045E;
  switch (code) {
    case BTN_SOUTH:
      return 1;
    case BTN_EAST:
      return 2;
    case BTN_NORTH:
      return labels ? 3 : 4;
    case BTN_WEST:
      return labels ? 4 : 3;
    case BTN_TL:
      return 5;
    case BTN_TR:
      return 6;
    case BTN_TL2:
      return 7;
    case BTN_TR2:
      return 8;
    case BTN_SELECT:
      return 9;
    case BTN_START:
      return 10;
    default:
      return std::nullopt;
  }
}

}  // namespace

DeviceKind classify(const DeviceCaps& c) {
  if (c.props.test(INPUT_PROP_ACCELEROMETER)) return DeviceKind::Other;
  if (c.has_abs(ABS_MT_POSITION_X) && c.has_abs(ABS_MT_POSITION_Y) &&
      c.keys.test(BTN_TOOL_FINGER) && !c.props.test(INPUT_PROP_DIRECT))
    return DeviceKind::Touchpad;
  if (c.has_abs(ABS_X) && c.has_abs(ABS_Y) &&
      (any_key(c, BTN_GAMEPAD, BTN_THUMBR) || any_key(c, BTN_JOYSTICK, BTN_DEAD)))
    return DeviceKind::Gamepad;
  if (any_key(c, KEY_ESC, KEY_MICMUTE)) return DeviceKind::Keyboard;
  return DeviceKind::Other;
}

bool built_in(const DeviceCaps& c) {
  return c.bustype != BUS_USB && c.bustype != BUS_BLUETOOTH;
}

std::optional<HidUsage> keyboard_usage(uint16_t code) {
  for (const auto& k : KEYS)
    if (k.code == code) return HidUsage{k.page, k.usage};
  return std::nullopt;
}

std::optional<int> hat_position(int x, int y) {
  // Clockwise from up; indexed by (y + 1) * 3 + (x + 1).
  constexpr int POS[9] = {7, 0, 1, 6, -1, 2, 5, 4, 3};
  x = std::clamp(x, -1, 1);
  y = std::clamp(y, -1, 1);
  int p = POS[(y + 1) * 3 + (x + 1)];
  if (p < 0) return std::nullopt;
  return p;
}

Decoder::Decoder(DeviceKind kind, const DeviceCaps& caps, uint32_t device)
    : kind_(kind), caps_(caps), device_(device) {
  standard_layout_ = caps.keys.test(BTN_SOUTH);
  if (kind == DeviceKind::Touchpad) {
    auto it = caps.abs.find(ABS_MT_SLOT);
    int n = it == caps.abs.end() ? 1 : std::clamp(it->second.max + 1, 1, 64);
    slots_.resize(size_t(n));
  }
}

RawInput Decoder::added() const {
  RawInput r{.kind = RawInput::Kind::Attached};
  r.device = device_;
  r.vendor = caps_.vendor;
  r.product = caps_.product;
  r.builtin = built_in(caps_);
  r.common_buttons = standard_layout_;
  // The surface in millimetres when the device gives its resolution, else in its own units.
  auto side = [&](uint16_t code) {
    auto it = caps_.abs.find(code);
    if (it == caps_.abs.end()) return 0.0;
    double span = double(it->second.max) - double(it->second.min);
    return it->second.resolution > 0 ? span / it->second.resolution : span;
  };
  r.width = side(ABS_MT_POSITION_X);
  r.height = side(ABS_MT_POSITION_Y);
  return r;
}

void Decoder::feed(const input_event& e, const Sink& sink) {
  if (e.type == EV_SYN) {
    if (e.code == SYN_DROPPED) {
      // The kernel's buffer overflowed: what is held is unknown, so start from nothing.
      dropped_ = true;
      for (auto& s : slots_) s = Slot{};
      return;
    }
    if (e.code == SYN_REPORT) {
      if (dropped_) {
        dropped_ = false;
        return;
      }
      if (kind_ == DeviceKind::Touchpad) touch_frame(sink);
    }
    return;
  }
  if (dropped_) return;
  switch (kind_) {
    case DeviceKind::Keyboard:
      // Auto-repeat (value 2) is the key source's business.
      if (e.type == EV_KEY && (e.value == 0 || e.value == 1)) {
        if (auto u = keyboard_usage(e.code)) {
          sink(RawInput{.kind = RawInput::Kind::Usage,
                        .device = device_,
                        .page = u->page,
                        .usage = u->usage,
                        .value = e.value,
                        .min = 0,
                        .max = 1});
        }
      }
      break;
    case DeviceKind::Gamepad:
      if (e.type == EV_KEY) gamepad_key(e.code, e.value, sink);
      if (e.type == EV_ABS) gamepad_abs(e.code, e.value, sink);
      break;
    case DeviceKind::Touchpad:
      if (e.type == EV_ABS) touch_abs(e.code, e.value);
      break;
    default:
      break;
  }
}

void Decoder::gamepad_key(uint16_t code, int32_t value, const Sink& sink) {
  if (value == 2) return;
  if (code >= BTN_DPAD_UP && code <= BTN_DPAD_RIGHT) {
    dpad_[code - BTN_DPAD_UP] = value != 0;
    hat_x_ = (dpad_[3] ? 1 : 0) - (dpad_[2] ? 1 : 0);
    hat_y_ = (dpad_[1] ? 1 : 0) - (dpad_[0] ? 1 : 0);
    emit_hat(sink);
    return;
  }
  std::optional<uint32_t> n;
  if (code >= BTN_TRIGGER && code <= BTN_DEAD && !standard_layout_) n = code - BTN_TRIGGER + 1;
  if (standard_layout_) n = named_button(code, caps_.vendor);
  if (!n) return;
  sink(RawInput{.kind = RawInput::Kind::Usage,
                .device = device_,
                .page = BUTTON,
                .usage = *n,
                .value = value ? 1 : 0,
                .min = 0,
                .max = 1});
}

void Decoder::gamepad_abs(uint16_t code, int32_t value, const Sink& sink) {
  if (code == ABS_HAT0X || code == ABS_HAT0Y) {
    (code == ABS_HAT0X ? hat_x_ : hat_y_) = value;
    emit_hat(sink);
    return;
  }
  HidUsage u;
  switch (code) {
    case ABS_X:
      u = {DESKTOP, 0x30};
      break;
    case ABS_Y:
      u = {DESKTOP, 0x31};
      break;
    // Kernel drivers put the right stick on RX/RY and the triggers on Z/RZ; HID pads of that
    // layout report the right stick as Z/Rz and the triggers as Rx/Ry.
    case ABS_Z:
      u = {DESKTOP, standard_layout_ ? 0x33u : 0x32u};
      break;
    case ABS_RX:
      u = {DESKTOP, standard_layout_ ? 0x32u : 0x33u};
      break;
    case ABS_RY:
      u = {DESKTOP, standard_layout_ ? 0x35u : 0x34u};
      break;
    case ABS_RZ:
      u = {DESKTOP, standard_layout_ ? 0x34u : 0x35u};
      break;
    case ABS_BRAKE:
      u = {SIMULATION, 0xC5};
      break;
    case ABS_GAS:
      u = {SIMULATION, 0xC4};
      break;
    default:
      return;
  }
  auto it = caps_.abs.find(code);
  AbsRange range = it == caps_.abs.end() ? AbsRange{} : it->second;
  sink(RawInput{.kind = RawInput::Kind::Usage,
                .device = device_,
                .page = u.page,
                .usage = u.usage,
                .value = value,
                .min = range.min,
                .max = range.max});
}

void Decoder::emit_hat(const Sink& sink) {
  // Centred is a value past the logical range, as HID hats report it.
  auto p = hat_position(hat_x_, hat_y_);
  sink(RawInput{.kind = RawInput::Kind::Usage,
                .device = device_,
                .page = DESKTOP,
                .usage = HAT,
                .value = p.value_or(8),
                .min = 0,
                .max = 7});
}

void Decoder::touch_abs(uint16_t code, int32_t value) {
  if (code == ABS_MT_SLOT) {
    slot_ = std::clamp(value, 0, int(slots_.size()) - 1);
    return;
  }
  Slot& s = slots_[size_t(slot_)];
  switch (code) {
    case ABS_MT_TRACKING_ID:
      s.id = value;
      if (value < 0) s = Slot{};
      break;
    case ABS_MT_POSITION_X:
      s.x = value;
      break;
    case ABS_MT_POSITION_Y:
      s.y = value;
      break;
    case ABS_MT_DISTANCE:
      s.distance = value;
      break;
    default:
      break;
  }
}

void Decoder::touch_frame(const Sink& sink) {
  auto unit = [&](uint16_t code, int32_t v) {
    auto it = caps_.abs.find(code);
    if (it == caps_.abs.end() || it->second.max <= it->second.min) return 0.0;
    return (double(v) - it->second.min) / (double(it->second.max) - it->second.min);
  };
  RawInput r{.kind = RawInput::Kind::Touch};
  r.device = device_;
  for (const auto& s : slots_) {
    if (s.id < 0) continue;
    // A finger hovering above the surface is near, not touching.
    r.values.insert(r.values.end(), {double(s.id), s.distance > 0 ? 2.0 : 4.0,
                                     unit(ABS_MT_POSITION_X, s.x), unit(ABS_MT_POSITION_Y, s.y)});
  }
  sink(r);
}

}  // namespace purrlin::platform::evdev
