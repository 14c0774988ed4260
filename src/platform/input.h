// Global input sources: keyboard, mouse, trackpad and gamepad, seen whatever window has focus.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace purrlin::platform {

// One raw record as a source reports it.
struct RawInput {
  enum class Kind {
    KeyDown,
    KeyUp,
    MouseDown,
    MouseUp,
    MouseWheel,
    MouseMove,
    // One frame of a touch surface: `values` holds id, state, x, y for each contact (x and y
    // 0..1 from the top left; state 4 touching, 2 hovering).
    Touch,
    // One control of a device changed: `page` and `usage` name it as HID does, `value` within
    // `min`..`max`.
    Usage,
    // A device of the source came or went; `device` names it in the records that follow.
    Attached,
    Detached,
    // The source was stopped for a long time (the machine slept): what it reported held may have
    // been let go meanwhile.
    Resumed
  };
  Kind kind = Kind::KeyDown;
  // Keys: `scan` is the PC scan code (the Linux evdev code); `vk` a Windows virtual-key code when
  // the source has one, else 0.
  uint32_t vk = 0;
  uint32_t scan = 0;
  bool repeat = false;
  int button = 0;                       // 1 left, 2 middle, 3 right, 8 and up other buttons
  int wheel = 0;                        // one step: +1 up or left, -1 down or right
  double x = 0, y = 0, dx = 0, dy = 0;  // pointer position in pixels of the whole desktop
  std::vector<double> values;           // touch contacts
  uint32_t device = 0;                  // keyboard, trackpad and gamepad records
  uint32_t page = 0, usage = 0;
  int32_t value = 0, min = 0, max = 0;
  // Attached: the maker's ids, whether it is built into the machine, and a touch surface's size
  // (0 when unknown).
  uint16_t vendor = 0, product = 0;
  bool builtin = false;
  // Gamepads whose buttons already come in the common order: 1 A, 2 B, 3 X, 4 Y, 5 LB, 6 RB, 7 and
  // 8 the trigger buttons, 9 BACK, 10 START.
  bool common_buttons = false;
  double width = 0, height = 0;
  // Pointer records: the device was a pen (a tablet's stylus or eraser), not a mouse.
  bool pen = false;
};

// What the user may read of the input devices, for the diagnosis.
struct DeviceAccess {
  bool known = false;    // false where the desktop has no device files
  bool present = false;  // the device folder exists
  int readable = 0, unreadable = 0;
  bool in_input_group = false;
  std::string user;
};

enum class InputSourceKind { KeysAndMouse, Keyboard, Trackpad, Gamepad };

// Whether a pointer device is a pen (a drawing tablet's stylus or eraser) by its name and the
// labels of its axes: tablets name their tools, and a pen reports pressure and tilt.
bool pen_device(std::string_view name, const std::vector<std::string>& axis_labels);

class InputSource {
 public:
  virtual ~InputSource() = default;
  // Starts delivering records on the source's own thread; the error says why it cannot.
  virtual std::expected<void, std::string> start(std::function<void(const RawInput&)> sink) = 0;
  // Stops the thread; no record is delivered after it returns.
  virtual void stop() = 0;
  virtual bool running() const = 0;
};

class Input {
 public:
  virtual ~Input() = default;
  // Nothing when this desktop has no such source.
  virtual std::unique_ptr<InputSource> open(InputSourceKind kind) = 0;
  // Pointer buttons held now (bit 0 left, 1 right, 2 middle); nothing when unknown.
  virtual std::optional<uint32_t> buttons_down() const = 0;
  // The size in pixels of the space pointer positions are reported in; nothing when unknown.
  virtual std::optional<std::pair<int, int>> pointer_space() const = 0;
  virtual DeviceAccess device_access() const { return {}; }
  // Whether a drawing tablet is connected; nothing when the desktop cannot tell.
  virtual std::optional<bool> digitizer_present() const { return std::nullopt; }
};

}  // namespace purrlin::platform
