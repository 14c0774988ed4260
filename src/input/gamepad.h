// The gamepad reader: controllers' reports folded into one snapshot of the controller in use, the
// rule that says whether the gamepad is in use, and the delivery to the pet page.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "platform/input.h"

namespace purrlin::input {

class InputHost;
struct DeviceFlags;
struct InputFlags;
struct OverlayFlags;

namespace pad {
inline constexpr uint16_t A = 1, B = 2, X = 4, Y = 8, LB = 16, RB = 32, UP = 64, DOWN = 128,
                          LEFT = 256, RIGHT = 512, START = 1024, BACK = 2048;
}

struct GamepadSnapshot {
  bool active = false;
  float lx = 0, ly = 0, rx = 0, ry = 0, lt = 0, rt = 0;
  uint16_t buttons = 0;
  bool operator==(const GamepadSnapshot&) const = default;
};

// {"active":..,"lx":..,"ly":..,"rx":..,"ry":..,"lt":..,"rt":..,"buttons":..}
std::string serialize_gamepad_snapshot(const GamepadSnapshot& s);

enum class ControllerProfile {
  NotGamepad,
  DualSense,
  DualShock4,
  OtherSony,
  SwitchPro,
  Xbox,
  SteamA,
  SteamB,
  Generic
};
ControllerProfile controller_profile(uint16_t vendor, uint16_t product);

// −1..1 with a dead zone of 0.18, positive towards the maximum (towards the minimum when inverted).
float normalize_stick(int32_t v, int32_t min, int32_t max, bool inverted);
// 0..1 with a dead zone of 0.1.
float normalize_trigger(int32_t v, int32_t min, int32_t max);
// The d-pad bits of a hat switch (positions 0 up .. 7 up-left, clockwise); 0 when centred.
uint16_t hat_bits(int32_t value, int32_t min, int32_t max);

// What a numbered HID button does on a controller.
struct PadButton {
  uint16_t bit = 0;
  int trigger = 0;  // 1 left, 2 right: the digital trigger button
};
// `common` means the buttons come in the common order whatever the maker (see platform/input.h).
PadButton pad_button(ControllerProfile p, bool common, uint32_t number);

// The raw state of one controller.
struct PadDevice {
  ControllerProfile profile = ControllerProfile::Generic;
  bool common_buttons = false;
  float lx = 0, ly = 0;
  bool seen_z = false, seen_rx = false, seen_ry = false, seen_rz = false;
  float z = 0, rx_stick = 0, rx_trigger = 0, ry_stick = 0, ry_trigger = 0, rz = 0;
  bool seen_brake = false, seen_accel = false;
  float brake = 0, accel = 0;
  uint16_t hat = 0, buttons = 0;
  bool lt_button = false, rt_button = false;

  // One report; false when the control is not one the reader uses.
  bool update(uint32_t page, uint32_t usage, int32_t value, int32_t min, int32_t max);
};

// The controller's snapshot (`active` false): sticks, triggers and buttons composed by profile.
GamepadSnapshot compose(const PadDevice& d);
bool snapshot_has_input(const GamepadSnapshot& s);
bool snapshot_changed(const GamepadSnapshot& a, const GamepadSnapshot& b);

// Whether the gamepad is in use: it has shown input, and shows it now or did within 14 s, unless
// the keyboard or mouse took over (used within 2.2 s while the pad has been still for 2.2 s).
bool gamepad_in_use(bool shows_input, std::optional<uint64_t> last_pad_input_ms, uint64_t now_ms,
                    bool keyboard_or_mouse_within_2200ms);

// The controllers and the snapshot of the one in use, shared by the device side and the reader.
class GamepadState {
 public:
  struct View {
    GamepadSnapshot snapshot;
    std::optional<uint64_t> last_input_ms;
    size_t devices = 0;
  };
  // Records of the platform's gamepad source; `now_ms` stamps input. Ignored while `paused`.
  void on_record(const platform::RawInput& r, uint64_t now_ms, bool paused);
  void clear();
  View view() const;
  // Waits up to `ms` for a change worth a look.
  void wait(std::chrono::milliseconds ms);

 private:
  void signal() { changed_ = true, cv_.notify_all(); }
  mutable std::mutex mu_;
  std::condition_variable cv_;
  bool changed_ = false;
  std::map<uint32_t, PadDevice> devices_;
  std::set<uint32_t> ignored_;  // not gamepads (3D mice)
  std::optional<uint32_t> current_;
  GamepadSnapshot snapshot_;
  std::optional<uint64_t> last_input_;
};

// The reader's decisions, one pass at a time.
class GamepadReader {
 public:
  using Deliver = std::function<void(const GamepadSnapshot&)>;
  using InputWithin = std::function<bool(uint64_t ms)>;
  GamepadReader(GamepadState& state, const std::atomic<bool>& paused, Deliver deliver,
                InputWithin keyboard_within)
      : state_(state),
        paused_(paused),
        deliver_(std::move(deliver)),
        within_(std::move(keyboard_within)) {}
  // Returns how long to wait before the next pass.
  std::chrono::milliseconds pass(uint64_t now_ms);

 private:
  void send(const GamepadSnapshot& s);
  GamepadState& state_;
  const std::atomic<bool>& paused_;
  Deliver deliver_;
  InputWithin within_;
  GamepadSnapshot last_sent_;  // all zero until the first snapshot
};

// To the overlay, the page (or "nilo-gamepad" to the pet window) and the live window; keeps the
// process-wide active flag.
void deliver_gamepad(InputHost& host, const OverlayFlags& overlay, DeviceFlags& devices,
                     const GamepadSnapshot& s);

// The two threads: the device side reading the platform's gamepads, and the reader.
void start_gamepad_reader(platform::Input& input, InputHost& host, const InputFlags& flags,
                          DeviceFlags& devices);

}  // namespace purrlin::input
