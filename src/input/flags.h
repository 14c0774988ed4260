// The input flags and stamps, read and written without locks by the input threads, the cursor
// loop and the shell. The app owns one set and hands it to each of them. Each says who writes it.
#pragma once

#include <atomic>
#include <cstdint>

namespace purrlin::input {

struct InputFlags {
  // Written by the shell.
  std::atomic<bool> pause_guard{false};
  std::atomic<bool> display_asleep{false};
  std::atomic<bool> live_window_open{false};
  // Written by the password-field guard.
  std::atomic<bool> private_typing{false};
  // Written by the foreground classifier; they slow pointer moves down.
  std::atomic<bool> game_active{false};
  std::atomic<bool> gpu_economy{false};
  std::atomic<bool> tablet_active{false};
  // Written by the overlay server.
  std::atomic<uint32_t> overlay_clients{0};
  // Raised by a reconnection of the input channels or a wake from sleep: the consumer then
  // releases everything held.
  std::atomic<uint64_t> input_generation{0};

  // Written by the consumer (the shell's pause guard clears the two key flags too).
  std::atomic<bool> alt_down{false};
  // The clock::clock_ms() stamp of the most recent key or button press, 0 before the first one.
  std::atomic<uint64_t> last_input_ms{0};
  std::atomic<bool> ctrl_down{false};
  std::atomic<uint64_t> last_mouse_move_ms{0};
  std::atomic<uint64_t> accepted_key_presses{0};

  // Written by the key and mouse source.
  std::atomic<uint64_t> source_key_downs{0};
  std::atomic<uint64_t> last_mouse_ms{0};
  // A pen (tablet stylus or eraser) moved or touched; read by the foreground classifier.
  std::atomic<uint64_t> last_pen_ms{0};

  // The keyboard device channel: a restart request (taken with an exchange), whether it reads,
  // how many keyboards it reads and how many presses it has sent.
  std::atomic<bool> hid_restart{false};
  std::atomic<bool> hid_active{false};
  std::atomic<int64_t> hid_device_count{0};
  std::atomic<uint64_t> hid_key_downs{0};

  // Written by the trackpad and gamepad readers.
  std::atomic<bool> trackpad_unavailable{false};
  std::atomic<bool> gamepad_active{false};
};

// Adds one to the input generation so the consumer lets go of everything held, and asks the
// keyboard device channel to start again.
void reconnect_input_channels(InputFlags& flags);

// Whether the last key or button press is at most `limit_ms` old (false before any).
bool input_within_ms(const InputFlags& flags, uint64_t limit_ms);

}  // namespace purrlin::input
