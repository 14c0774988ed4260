#include "input/records.h"

#include <cstdio>
#include <cstdlib>

#include "core/json.h"

namespace purrlin::input {

namespace {

void append_member(std::string& out, std::string_view key) {
  out += ',';
  json::append_quoted(out, key);
  out += ':';
}

void open_kind(std::string& out, std::string_view kind) {
  out += "{\"kind\":";
  json::append_quoted(out, kind);
}

void append_key(std::string& out, std::string_view kind, uint32_t vk, uint32_t scan) {
  open_kind(out, kind);
  append_member(out, "vk");
  out += std::to_string(vk);
  append_member(out, "scan");
  out += std::to_string(scan);
}

}  // namespace

std::string format_f32(float v) {
  char buf[32];
  for (int prec = 6; prec <= 9; ++prec) {
    std::snprintf(buf, sizeof buf, "%.*g", prec, static_cast<double>(v));
    if (std::strtof(buf, nullptr) == v) break;
  }
  return json::format_f64(std::strtod(buf, nullptr));
}

std::string serialize_pad_point(const PadPoint& p) {
  return "{\"id\":" + std::to_string(p.id) + ",\"x\":" + format_f32(p.x) +
         ",\"y\":" + format_f32(p.y) + "}";
}

std::string serialize_input_event(const InputEvent& e) {
  std::string out;
  std::visit(
      [&out](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, ev::KeyDown>) {
          append_key(out, "keyDown", v.vk, v.scan);
          append_member(out, "repeat");
          out += v.repeat ? "true" : "false";
        } else if constexpr (std::is_same_v<T, ev::KeyUp>) {
          append_key(out, "keyUp", v.vk, v.scan);
        } else if constexpr (std::is_same_v<T, ev::Trackpad>) {
          open_kind(out, "trackpad");
          append_member(out, "points");
          out += '[';
          for (size_t i = 0; i < v.points.size(); ++i) {
            if (i) out += ',';
            out += serialize_pad_point(v.points[i]);
          }
          out += ']';
        } else if constexpr (std::is_same_v<T, ev::MouseDown>) {
          open_kind(out, "mouseDown");
          append_member(out, "button");
          json::append_quoted(out, v.button);
          if (v.point) {
            append_member(out, "point");
            out += serialize_pad_point(*v.point);
          }
        } else if constexpr (std::is_same_v<T, ev::MouseUp>) {
          open_kind(out, "mouseUp");
          append_member(out, "button");
          json::append_quoted(out, v.button);
        } else if constexpr (std::is_same_v<T, ev::MouseWheel>) {
          open_kind(out, "mouseWheel");
          append_member(out, "delta");
          out += std::to_string(v.delta);
        } else if constexpr (std::is_same_v<T, ev::MouseMove>) {
          open_kind(out, "mouseMove");
          append_member(out, "x");
          out += std::to_string(v.x);
          append_member(out, "y");
          out += std::to_string(v.y);
          append_member(out, "nx");
          out += json::format_f64(v.nx);
          append_member(out, "ny");
          out += json::format_f64(v.ny);
        } else {
          open_kind(out, "privacyTyping");
        }
      },
      e);
  out += '}';
  return out;
}

}  // namespace purrlin::input
