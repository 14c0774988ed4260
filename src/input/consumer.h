// The input consumer: the one thread that decides what the pet may see of the queued records.
#pragma once

#include <bitset>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "input/flags.h"
#include "input/queue.h"
#include "input/records.h"
#include "settings/hotkey.h"

namespace purrlin::input {

class ActivityStore;

// What the consumer needs of the rest of the app.
class InputHost {
 public:
  virtual ~InputHost() = default;
  // Calls a global of the pet page; false when the call could not be made.
  virtual bool call_page(std::string_view global, std::string_view json) = 0;
  // To one window, or to all windows when `label` is empty. Failures are ignored.
  virtual void emit(std::string_view label, std::string_view event, std::string_view payload) = 0;
  virtual bool window_exists(std::string_view label) = 0;
  // Turns the pause guard over with all its window work; the consumer calls it on a thread of its
  // own so that it never waits for the main thread.
  virtual void toggle_pause_guard() = 0;
  // Sends to the streaming overlay's clients (called only while there are any).
  virtual void overlay_broadcast(std::string_view, std::string_view) {}
  // The trackpad's current click contact, if any.
  virtual std::optional<PadPoint> pad_click() { return std::nullopt; }
  // Whether a button (0 left, 1 right, 2 middle) is down now; nothing when unknown.
  virtual std::optional<bool> button_down(int) { return std::nullopt; }
  // The main display's size in points.
  virtual std::pair<int, int> main_display_size() { return {1440, 900}; }
  // Keyboard input is being withheld by the system (a secure text entry).
  virtual bool secure_input() { return false; }
};

class InputConsumer {
 public:
  using Clock = std::chrono::steady_clock;
  using Spawn = std::function<void(std::function<void()>)>;

  // The consumer writes `own` and reads the other groups of `flags`. `stats` may be null (nothing
  // is counted); `spawn` runs the pause toggle off the consumer thread (a detached thread when
  // unset).
  InputConsumer(InputHost& host, const InputFlags& flags, ConsumerFlags& own,
                const settings::Hotkeys& hotkeys, ActivityStore* stats, Clock::time_point start,
                Spawn spawn = {});

  Clock::duration receive_timeout(Clock::time_point now) const;
  void on_record(const RawInput& record, Clock::time_point now);
  void on_timeout(Clock::time_point now);

  // Delivery to the page (and the overlay and the live window).
  void dispatch(const InputEvent& e);
  // Releases every held button and key.
  void release_all();

  // 0 fresh, 1 repeat (same source while held), 2 duplicate (another source).
  int dedupe_key_down(uint32_t code, InputSource source, Clock::time_point now);
  std::pair<double, double> normalize_mouse_position(int32_t x, int32_t y, Clock::time_point now);

 private:
  struct KeySlot {
    std::optional<Clock::time_point> pressed_at;
    InputSource source = InputSource::Tap;
    bool pressed = false;
  };
  enum Mod { CTRL, CTRL_L, CTRL_R, ALT, ALT_L, ALT_R, SHIFT, SHIFT_L, SHIFT_R, WIN_L, WIN_R, MODS };

  Clock::duration move_interval() const;
  bool is_modifier(uint32_t code) const;
  void update_modifier_state(uint32_t code, bool down);
  bool any(Mod a, Mod b, Mod c) const { return mods_[a] || mods_[b] || mods_[c]; }
  bool pause_hotkey(uint32_t code, Clock::time_point now);
  void paused(Clock::time_point now);
  // Each returns whether the idle pass follows.
  bool key_down(const raw::KeyDown& k, Clock::time_point now);
  bool key_up(const raw::KeyUp& k);
  bool move(const raw::Move& m, Clock::time_point now);
  void button_down(std::string_view button);
  void button_up(std::string_view button);
  void emit_move(int32_t x, int32_t y, Clock::time_point now);
  void idle_pass(Clock::time_point now);
  void count(bool key);
  void deliver_key_up(uint32_t code, uint32_t scan);

  InputHost& host_;
  const InputFlags& flags_;
  ConsumerFlags& own_;
  const settings::Hotkeys& hotkeys_;
  ActivityStore* stats_;
  Spawn spawn_;

  KeySlot keys_[KEY_CODES];
  std::bitset<256> swallowed_;
  std::bitset<KEY_CODES> delivered_;  // a keyDown reached the page and its keyUp has not
  bool held_[3] = {false, false, false};
  bool mods_[MODS] = {};
  std::optional<uint32_t> pause_latch_;
  Clock::time_point last_pause_, last_expression_, last_move_emit_, last_stuck_check_;
  std::optional<std::pair<int32_t, int32_t>> pending_move_, last_move_;
  bool interrupted_ = false;
  bool cleared_while_paused_ = false;
  uint64_t generation_ = 0;
  std::pair<int, int> display_{1440, 900};
  Clock::time_point display_read_;
};

// To the overlay, the pet page (or "nilo-input" to the pet window) and the live window.
void deliver_input_event(InputHost& host, const OverlayFlags& overlay, const InputEvent& e);

// The thread body: runs until every sending end of the queue is gone. Keys and clicks are counted
// into `stats` while it tracks (never without one).
void run_input_consumer(const std::shared_ptr<InputQueue>& queue, InputHost& host,
                        const InputFlags& flags, ConsumerFlags& own,
                        const settings::Hotkeys& hotkeys, ActivityStore* stats);

}  // namespace purrlin::input
