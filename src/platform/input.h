// Global input sources: keyboard, mouse, trackpad and gamepad, seen whatever window has focus.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace purrlin::platform {

// One raw record as a source reports it; keys are Windows virtual-key codes.
struct RawInput {
  enum class Kind { KeyDown, KeyUp, MouseDown, MouseUp, MouseWheel, MouseMove, Touch, Pad };
  Kind kind = Kind::KeyDown;
  uint32_t vk = 0;
  uint32_t scan = 0;
  bool repeat = false;
  int button = 0;  // 1 left, 2 middle, 3 right
  double x = 0, y = 0, dx = 0, dy = 0;
  std::vector<double> values;  // touch contacts or pad axes, by source
};

enum class InputSourceKind { KeysAndMouse, Keyboard, Trackpad, Gamepad };

class InputSource {
 public:
  virtual ~InputSource() = default;
  // Starts delivering records on the source's own thread; the error says why it cannot.
  virtual std::expected<void, std::string> start(std::function<void(const RawInput&)> sink) = 0;
  virtual void stop() = 0;
  virtual bool running() const = 0;
};

class Input {
 public:
  virtual ~Input() = default;
  // Nothing when this desktop has no such source.
  virtual std::unique_ptr<InputSource> open(InputSourceKind kind) = 0;
};

}  // namespace purrlin::platform
