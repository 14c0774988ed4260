// Global input sources: keyboard, mouse, trackpad and gamepad, seen whatever window has focus.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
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
    Touch,
    Pad,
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
  std::vector<double> values;           // touch contacts or pad axes, by source
};

enum class InputSourceKind { KeysAndMouse, Keyboard, Trackpad, Gamepad };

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
};

}  // namespace purrlin::platform
