#include "input/desktop_source.h"

#include "core/clock.h"
#include "input/flags.h"
#include "input/key_tables.h"
#include "input/queue.h"

namespace purrlin::input {

std::optional<RawInput> translate_platform_input(const platform::RawInput& e) {
  using K = platform::RawInput::Kind;
  switch (e.kind) {
    case K::KeyDown:
    case K::KeyUp: {
      auto vk = e.vk ? std::optional<uint32_t>(e.vk) : evdev_to_vk(e.scan);
      if (!vk) return std::nullopt;
      if (e.kind == K::KeyDown) return raw::KeyDown{InputSource::Tap, *vk, e.scan};
      return raw::KeyUp{InputSource::Tap, *vk, e.scan};
    }
    case K::MouseDown:
    case K::MouseUp: {
      std::string_view b = e.button == 1   ? BUTTON_LEFT
                           : e.button == 3 ? BUTTON_RIGHT
                                           : BUTTON_MIDDLE;
      if (e.kind == K::MouseDown) return raw::ButtonDown{b};
      return raw::ButtonUp{b};
    }
    case K::MouseWheel:
      return raw::Wheel{static_cast<int16_t>(e.wheel)};
    case K::MouseMove:
      return raw::Move{static_cast<int32_t>(e.x), static_cast<int32_t>(e.y)};
    default:
      return std::nullopt;
  }
}

std::expected<std::unique_ptr<platform::InputSource>, std::string> start_keys_and_mouse(
    platform::Input& input, SourceFlags& f, HidFlags& hid, InputSender sender) {
  auto source = input.open(platform::InputSourceKind::KeysAndMouse);
  if (!source) return std::unexpected(std::string("this desktop has no global key source"));
  auto started = source->start([&f, &hid, sender = std::move(sender)](const platform::RawInput& e) {
    using K = platform::RawInput::Kind;
    if (e.kind == K::Resumed) {
      reconnect_input_channels(f, hid);
      return;
    }
    if (e.kind == K::MouseMove || (e.kind == K::MouseDown && e.button == 1))
      (e.pen ? f.last_pen_ms : f.last_mouse_ms).store(clock::clock_ms());
    auto record = translate_platform_input(e);
    if (!record) return;
    if (std::holds_alternative<raw::KeyDown>(*record)) f.key_downs.fetch_add(1);
    sender.send(*record);
  });
  if (!started) return std::unexpected(started.error());
  return source;
}

std::optional<bool> button_down(const platform::Input& input, int button) {
  auto mask = input.buttons_down();
  if (!mask) return std::nullopt;
  return (*mask & (1u << button)) != 0;
}

}  // namespace purrlin::input
