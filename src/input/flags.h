// The input flags and stamps, read and written without locks by the input threads, the cursor
// loop and the shell. The app owns one set; they are grouped by who writes them, so each writer is
// handed its own group and reads the others through a const view.
#pragma once

#include <atomic>
#include <cstdint>

namespace purrlin::input {

// Written by the app: the pause guard, the display-sleep watch and the password-field guard.
struct GuardFlags {
  std::atomic<bool> pause_guard{false};
  std::atomic<bool> display_asleep{false};
  std::atomic<bool> private_typing{false};
};

// Written by the foreground classifier; they slow pointer moves down.
struct ForegroundFlags {
  std::atomic<bool> game_active{false};
  std::atomic<bool> gpu_economy{false};
  std::atomic<bool> tablet_active{false};

  // A game or a GPU-heavy program is in front.
  bool game_or_gpu() const { return game_active.load() || gpu_economy.load(); }
};

// Written by the overlay: its server counts the clients, the live window says whether it is open.
struct OverlayFlags {
  std::atomic<uint32_t> clients{0};
  std::atomic<bool> live_window_open{false};
};

// Written by the input consumer (the pause guard and an update's restart clear the two key flags
// too, as nothing held is delivered after them).
struct ConsumerFlags {
  std::atomic<bool> alt_down{false};
  std::atomic<bool> ctrl_down{false};
  // The clock::clock_ms() stamp of the most recent key or button press, 0 before the first one.
  std::atomic<uint64_t> last_input_ms{0};
  std::atomic<uint64_t> last_mouse_move_ms{0};
  std::atomic<uint64_t> accepted_key_presses{0};
};

// Written by the key and mouse source.
struct SourceFlags {
  // Raised by a reconnection of the input channels or a wake from sleep: the consumer then
  // releases everything held.
  std::atomic<uint64_t> input_generation{0};
  std::atomic<uint64_t> key_downs{0};
  std::atomic<uint64_t> last_mouse_ms{0};
  // A pen (tablet stylus or eraser) moved or touched; read by the foreground classifier.
  std::atomic<uint64_t> last_pen_ms{0};
};

// Written by the keyboard device channel: whether it reads, how many keyboards it reads and how
// many presses it has sent; and its restart request, raised by the source's reconnection and taken
// by the channel with an exchange.
struct HidFlags {
  std::atomic<bool> restart{false};
  std::atomic<bool> active{false};
  std::atomic<int64_t> device_count{0};
  std::atomic<uint64_t> key_downs{0};
};

// Written by the trackpad and gamepad readers.
struct DeviceFlags {
  std::atomic<bool> trackpad_unavailable{false};
  std::atomic<bool> gamepad_active{false};
};

struct InputFlags {
  GuardFlags guards;
  ForegroundFlags foreground;
  OverlayFlags overlay;
  ConsumerFlags consumer;
  SourceFlags source;
  HidFlags hid;
  DeviceFlags devices;
};

// Adds one to the input generation so the consumer lets go of everything held, and asks the
// keyboard device channel to start again.
void reconnect_input_channels(SourceFlags& source, HidFlags& hid);

// Whether the last key or button press is at most `limit_ms` old (false before any).
bool input_within_ms(const ConsumerFlags& flags, uint64_t limit_ms);

}  // namespace purrlin::input
