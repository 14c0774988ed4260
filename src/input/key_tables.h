// Key-code translation: macOS virtual key codes and X11 key codes to Windows virtual-key codes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace purrlin::input {

struct KeyRow {
  uint32_t code;         // the platform's key code
  std::string_view key;  // the key at that position on a US layout
  uint32_t vk;
};

// The macOS table (codes 0-126); codes without a row are not delivered.
std::span<const KeyRow> mac_key_rows();
std::optional<uint32_t> mac_keycode_to_vk(uint32_t code);

enum class ModifierState { Down, Up, NotModifier };
// For a flags-changed event: whether the modifier at `code` went down or up, from the event flags.
ModifierState modifier_key_state(uint32_t code, uint64_t flags);

// The X11 table, by evdev code (the X key code minus 8, which is the PC scan code).
std::span<const KeyRow> evdev_key_rows();
std::optional<uint32_t> evdev_to_vk(uint32_t evdev_code);
inline std::optional<uint32_t> x11_keycode_to_vk(uint32_t keycode) {
  if (keycode < 8) return std::nullopt;
  return evdev_to_vk(keycode - 8);
}

}  // namespace purrlin::input
