#include "input/gamepad.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <thread>

#include "core/clock.h"
#include "core/event_names.h"
#include "core/log.h"
#include "core/tasks.h"
#include "input/consumer.h"
#include "input/flags.h"
#include "input/hid_keyboard.h"
#include "input/records.h"

namespace purrlin::input {

namespace {

using namespace std::chrono_literals;
using P = ControllerProfile;

constexpr float STICK_DEAD_ZONE = 0.18f;
constexpr float TRIGGER_DEAD_ZONE = 0.1f;
constexpr uint64_t SHOWN_FOR_MS = 14000;
constexpr uint64_t TAKE_OVER_MS = 2200;

bool sony(P p) {
  return p == P::DualSense || p == P::DualShock4 || p == P::OtherSony;
}

bool in(uint16_t v, std::initializer_list<uint16_t> list) {
  return std::find(list.begin(), list.end(), v) != list.end();
}

}  // namespace

std::string serialize_gamepad_snapshot(const GamepadSnapshot& s) {
  std::string out = "{\"active\":";
  out += s.active ? "true" : "false";
  const std::pair<const char*, float> axes[] = {{"lx", s.lx}, {"ly", s.ly}, {"rx", s.rx},
                                                {"ry", s.ry}, {"lt", s.lt}, {"rt", s.rt}};
  for (const auto& [k, v] : axes) {
    out += ",\"";
    out += k;
    out += "\":" + format_f32(v);
  }
  out += ",\"buttons\":" + std::to_string(s.buttons) + "}";
  return out;
}

ControllerProfile controller_profile(uint16_t vendor, uint16_t product) {
  switch (vendor) {
    case 0x256F:
      return P::NotGamepad;  // 3D mice
    case 0x046D:
      return product >= 0xC603 && product <= 0xC603 + 79 ? P::NotGamepad : P::Generic;
    case 0x054C:
      if (in(product, {0x0CE6, 0x0DF2})) return P::DualSense;
      if (in(product, {0x05C4, 0x09CC, 0x0BA0})) return P::DualShock4;
      return P::OtherSony;
    case 0x057E:
      return product == 0x2009 ? P::SwitchPro : P::Generic;
    case 0x045E:
      return in(product, {0x02E0, 0x02FD, 0x0B05, 0x0B0A, 0x0B13, 0x0B20, 0x0B22}) ? P::Xbox
                                                                                   : P::Generic;
    case 0x28DE:
      if (in(product, {0x1102, 0x1106, 0x1142, 0x1205})) return P::SteamA;
      if (product >= 0x1303 && product <= 0x1305) return P::SteamB;
      return P::Generic;
    default:
      return P::Generic;
  }
}

float normalize_stick(int32_t v, int32_t min, int32_t max, bool inverted) {
  double range = double(max) - double(min);
  if (range <= 1) return 0;
  double s = 2 * (double(v) - min) / range - 1;
  if (std::abs(s) <= STICK_DEAD_ZONE) return 0;
  double m = std::clamp((std::abs(s) - STICK_DEAD_ZONE) / (1 - STICK_DEAD_ZONE), 0.0, 1.0);
  float out = float(s < 0 ? -m : m);
  return inverted ? -out : out;
}

float normalize_trigger(int32_t v, int32_t min, int32_t max) {
  double range = double(max) - double(min);
  if (range <= 1) return 0;
  double t = std::clamp((double(v) - min) / range, 0.0, 1.0);
  if (t <= TRIGGER_DEAD_ZONE) return 0;
  return float(std::clamp((t - TRIGGER_DEAD_ZONE) / (1 - TRIGGER_DEAD_ZONE), 0.0, 1.0));
}

uint16_t hat_bits(int32_t value, int32_t min, int32_t max) {
  constexpr uint16_t BITS[8] = {
      pad::UP,   pad::UP | pad::RIGHT,  pad::RIGHT, pad::DOWN | pad::RIGHT,
      pad::DOWN, pad::DOWN | pad::LEFT, pad::LEFT,  pad::UP | pad::LEFT};
  if (value < min || value > max) return 0;
  int64_t i = int64_t(value) - min;
  return i >= 0 && i < 8 ? BITS[i] : 0;
}

PadButton pad_button(ControllerProfile p, bool common, uint32_t n) {
  using namespace pad;
  if (!common && p == P::Xbox) {
    switch (n) {
      case 1:
        return {A};
      case 2:
        return {B};
      case 4:
        return {X};
      case 5:
        return {Y};
      case 7:
        return {LB};
      case 8:
        return {RB};
      case 11:
        return {BACK};
      case 12:
        return {START};
      default:
        return {};
    }
  }
  if (!common && sony(p)) {
    constexpr PadButton SONY[] = {{X}, {A}, {B}, {Y}, {LB}, {RB}, {0, 1}, {0, 2}, {BACK}, {START}};
    return n >= 1 && n <= 10 ? SONY[n - 1] : PadButton{};
  }
  constexpr PadButton OTHERS[] = {{A}, {B}, {X}, {Y}, {LB}, {RB}, {0, 1}, {0, 2}, {BACK}, {START}};
  return n >= 1 && n <= 10 ? OTHERS[n - 1] : PadButton{};
}

bool PadDevice::update(uint32_t page, uint32_t usage, int32_t v, int32_t min, int32_t max) {
  auto set_bit = [&](uint16_t bit) {
    buttons = v != 0 ? uint16_t(buttons | bit) : uint16_t(buttons & ~bit);
  };
  switch (page) {
    case 1:
      switch (usage) {
        case 0x30:
          lx = normalize_stick(v, min, max, false);
          return true;
        case 0x31:
          ly = normalize_stick(v, min, max, true);
          return true;
        case 0x32:
          seen_z = true, z = normalize_stick(v, min, max, false);
          return true;
        case 0x33:
          seen_rx = true, rx_stick = normalize_stick(v, min, max, false);
          rx_trigger = normalize_trigger(v, min, max);
          return true;
        case 0x34:
          seen_ry = true, ry_stick = normalize_stick(v, min, max, true);
          ry_trigger = normalize_trigger(v, min, max);
          return true;
        case 0x35:
          seen_rz = true, rz = normalize_stick(v, min, max, true);
          return true;
        case 0x39:
          hat = hat_bits(v, min, max);
          return true;
        default:
          return false;
      }
    case 2:
      if (usage == 0xC5) return seen_brake = true, brake = normalize_trigger(v, min, max), true;
      if (usage == 0xC4) return seen_accel = true, accel = normalize_trigger(v, min, max), true;
      return false;
    case 12:
      if (usage == 0x40) return set_bit(pad::START), true;
      if (usage == 0x224) return set_bit(pad::BACK), true;
      return false;
    case 9: {
      PadButton b = pad_button(profile, common_buttons, usage);
      if (b.trigger == 1) return lt_button = v != 0, true;
      if (b.trigger == 2) return rt_button = v != 0, true;
      if (!b.bit) return false;
      set_bit(b.bit);
      return true;
    }
    default:
      return false;
  }
}

GamepadSnapshot compose(const PadDevice& d) {
  GamepadSnapshot s;
  s.lx = d.lx;
  s.ly = d.ly;
  const bool pedals = d.seen_brake || d.seen_accel;
  if (sony(d.profile) || pedals) {
    if (pedals) {
      bool zrz = d.seen_z || d.seen_rz;
      s.rx = zrz ? d.z : d.rx_stick;
      s.ry = zrz ? d.rz : d.ry_stick;
      s.lt = d.brake;
      s.rt = d.accel;
    } else {
      s.rx = d.z, s.ry = d.rz, s.lt = d.rx_trigger, s.rt = d.ry_trigger;
    }
  } else if (d.seen_z && d.seen_rz) {
    s.rx = d.z, s.ry = d.rz, s.lt = d.rx_trigger, s.rt = d.ry_trigger;
  } else {
    s.rx = d.rx_stick, s.ry = d.ry_stick;
  }
  if (d.lt_button && s.lt < 0.01f) s.lt = 1;
  if (d.rt_button && s.rt < 0.01f) s.rt = 1;
  s.buttons = uint16_t(d.hat | d.buttons);
  return s;
}

bool snapshot_has_input(const GamepadSnapshot& s) {
  auto moved = [](float v) { return std::abs(v) >= 0.01f; };
  return s.buttons != 0 || moved(s.lx) || moved(s.ly) || moved(s.rx) || moved(s.ry) ||
         s.lt >= 0.01f || s.rt >= 0.01f;
}

bool snapshot_changed(const GamepadSnapshot& a, const GamepadSnapshot& b) {
  auto stick = [](float x, float y) { return std::abs(x - y) >= 0.025f; };
  auto trigger = [](float x, float y) { return std::abs(x - y) >= 0.04f; };
  return a.active != b.active || a.buttons != b.buttons || stick(a.lx, b.lx) || stick(a.ly, b.ly) ||
         stick(a.rx, b.rx) || stick(a.ry, b.ry) || trigger(a.lt, b.lt) || trigger(a.rt, b.rt);
}

bool gamepad_in_use(bool shows_input, std::optional<uint64_t> last, uint64_t now,
                    bool keyboard_or_mouse_within) {
  if (!last) return false;
  if (shows_input) return true;
  uint64_t idle = now > *last ? now - *last : 0;
  if (keyboard_or_mouse_within && idle >= TAKE_OVER_MS) return false;
  return idle < SHOWN_FOR_MS;
}

void GamepadState::on_record(const platform::RawInput& r, uint64_t now_ms, bool paused) {
  using K = platform::RawInput::Kind;
  std::lock_guard lock(mu_);
  switch (r.kind) {
    case K::Attached: {
      auto profile = controller_profile(r.vendor, r.product);
      if (profile == P::NotGamepad) {
        ignored_.insert(r.device);
        return;
      }
      devices_[r.device] = PadDevice{.profile = profile, .common_buttons = r.common_buttons};
      signal();
      return;
    }
    case K::Detached:
      ignored_.erase(r.device);
      devices_.erase(r.device);
      if (current_ == r.device) {
        current_.reset();
        snapshot_ = {};
      }
      signal();
      return;
    case K::Usage: {
      if (paused || ignored_.contains(r.device)) return;
      if (r.page != 1 && r.page != 2 && r.page != 9 && r.page != 12) return;
      PadDevice& d = devices_[r.device];
      if (!d.update(r.page, r.usage, r.value, r.min, r.max)) return;
      GamepadSnapshot s = compose(d);
      bool input = snapshot_has_input(s);
      // A still report of another controller never takes over the one in use.
      if (!input && current_ && *current_ != r.device) return;
      bool changed = snapshot_changed(snapshot_, s) || current_ != r.device;
      current_ = r.device;
      snapshot_ = s;
      if (input) last_input_ = now_ms;
      if (changed) signal();
      return;
    }
    default:
      return;
  }
}

void GamepadState::clear() {
  std::lock_guard lock(mu_);
  devices_.clear();
  ignored_.clear();
  current_.reset();
  snapshot_ = {};
  signal();
}

GamepadState::View GamepadState::view() const {
  std::lock_guard lock(mu_);
  return {snapshot_, last_input_, devices_.size()};
}

void GamepadState::wait(std::chrono::milliseconds ms) {
  std::unique_lock lock(mu_);
  cv_.wait_for(lock, ms, [this] { return changed_; });
  changed_ = false;
}

std::chrono::milliseconds GamepadReader::pass(uint64_t now_ms) {
  if (paused_.load()) {
    if (last_sent_.active) send(GamepadSnapshot{});
    return 600ms;
  }
  auto v = state_.view();
  if (v.devices == 0) {
    if (last_sent_.active) send(GamepadSnapshot{});
    return 500ms;
  }
  GamepadSnapshot s = v.snapshot;
  s.active = gamepad_in_use(snapshot_has_input(s), v.last_input_ms, now_ms, within_(TAKE_OVER_MS));
  if (snapshot_changed(s, last_sent_)) send(s);
  return s.active ? 16ms : 200ms;
}

void GamepadReader::send(const GamepadSnapshot& s) {
  last_sent_ = s;
  deliver_(s);
}

void deliver_gamepad(InputHost& host, const OverlayFlags& overlay, DeviceFlags& devices,
                     const GamepadSnapshot& s) {
  devices.gamepad_active.store(s.active);
  std::string text = serialize_gamepad_snapshot(s);
  if (overlay.clients.load() > 0) host.overlay_broadcast("gamepad", text);
  if (!host.call_page("__niloDispatchGamepad", text)) host.emit("main", events::GAMEPAD, text);
  if (overlay.live_window_open.load()) host.emit("live", events::GAMEPAD, text);
}

void start_gamepad_reader(platform::Input& input, InputHost& host, const InputFlags& f,
                          DeviceFlags& devices) {
  // Both threads run for the whole process.
  auto* state = new GamepadState();
  std::thread([&input, state, &f] {
    set_thread_name("gamepad-hid");
    uint32_t retry = 0;
    std::string said;
    for (;;) {
      auto source = input.open(platform::InputSourceKind::Gamepad);
      if (!source) {
        log_line("gamepad reader off: this desktop has no gamepad devices to read");
        return;
      }
      uint64_t generation = f.source.input_generation.load();
      auto started = source->start([state, &f](const platform::RawInput& r) {
        state->on_record(r, clock::clock_ms(), f.guards.pause_guard.load());
      });
      if (!started) {
        if (started.error() != said) log_line("gamepad reader off: " + started.error());
        said = started.error();
        retry = std::min<uint32_t>(retry + 1, 1000);
        std::this_thread::sleep_for(std::chrono::seconds(backoff_seconds(retry)));
        continue;
      }
      said.clear();
      retry = 0;
      // A wake from sleep or a reconnection reads the controllers afresh.
      while (f.source.input_generation.load() == generation) std::this_thread::sleep_for(500ms);
      source->stop();
      state->clear();
      std::this_thread::sleep_for(500ms);
    }
  }).detach();
  std::thread([state, &host, &f, &devices] {
    set_thread_name("gamepad");
    GamepadReader reader(
        *state, f.guards.pause_guard,
        [&host, &f, &devices](const GamepadSnapshot& s) {
          deliver_gamepad(host, f.overlay, devices, s);
        },
        [&f](uint64_t ms) { return input_within_ms(f.consumer, ms); });
    for (;;) state->wait(reader.pass(clock::clock_ms()));
  }).detach();
}

}  // namespace purrlin::input
