// The input records: what a source queues (RawInput) and what the pet page receives (InputEvent).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace purrlin::input {

// Which key source reported a key; the consumer merges one physical press seen by several.
enum class InputSource : uint8_t { Tap = 0, Hid = 1, AppKit = 2 };

// Every virtual-key code fits below this; codes from 256 up are keys Windows has no code for.
inline constexpr uint32_t KEY_CODES = 512;

// Buttons are always one of these static texts.
inline constexpr std::string_view BUTTON_LEFT = "left";
inline constexpr std::string_view BUTTON_RIGHT = "right";
inline constexpr std::string_view BUTTON_MIDDLE = "middle";

namespace raw {
struct KeyDown {
  InputSource source;
  uint32_t vk;
  uint32_t scan;
};
struct KeyUp {
  InputSource source;
  uint32_t vk;
  uint32_t scan;
};
struct ButtonDown {
  std::string_view button;
};
struct ButtonUp {
  std::string_view button;
};
struct Wheel {
  int16_t delta;
};
struct Move {
  int32_t x;
  int32_t y;
};
}  // namespace raw

// The variant index is the record's tag (0 KeyDown ... 5 Move).
using RawInput =
    std::variant<raw::KeyDown, raw::KeyUp, raw::ButtonDown, raw::ButtonUp, raw::Wheel, raw::Move>;

struct PadPoint {
  int32_t id = 0;
  float x = 0;
  float y = 0;
};

namespace ev {
struct KeyDown {
  uint32_t vk;
  uint32_t scan;
  bool repeat;
};
struct KeyUp {
  uint32_t vk;
  uint32_t scan;
};
struct Trackpad {
  std::vector<PadPoint> points;
};
struct MouseDown {
  std::string_view button;
  std::optional<PadPoint> point;
};
struct MouseUp {
  std::string_view button;
};
struct MouseWheel {
  int16_t delta;
};
struct MouseMove {
  int32_t x;
  int32_t y;
  double nx;
  double ny;
};
struct PrivacyTyping {};
}  // namespace ev

using InputEvent = std::variant<ev::KeyDown, ev::KeyUp, ev::Trackpad, ev::MouseDown, ev::MouseUp,
                                ev::MouseWheel, ev::MouseMove, ev::PrivacyTyping>;

// A 32-bit float written as the shortest text that reads back to the same float, so 0.1f is 0.1
// rather than its widened double digits.
std::string format_f32(float v);
// {"id":..,"x":..,"y":..}
std::string serialize_pad_point(const PadPoint& p);
// One JSON object, "kind" first, the other members in their fixed order.
std::string serialize_input_event(const InputEvent& e);

}  // namespace purrlin::input
