#include "input/consumer.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "core/clock.h"
#include "core/event_names.h"
#include "core/json.h"
#include "core/tasks.h"
#include "input/activity_stats.h"

namespace purrlin::input {

using namespace std::chrono_literals;

namespace {

constexpr auto PAUSE_HOTKEY_GAP = 240ms;
constexpr auto EXPRESSION_GAP = 160ms;
constexpr auto DUPLICATE_WINDOW = 40ms;
constexpr auto IDLE_TIMEOUT = 450ms;
constexpr auto STUCK_CHECK_EVERY = 450ms;
constexpr auto DISPLAY_REREAD = 2s;

constexpr std::string_view BUTTONS[3] = {BUTTON_LEFT, BUTTON_RIGHT, BUTTON_MIDDLE};
constexpr std::string_view EXPRESSIONS[7] = {"wake", "happy", "angry", "boop",
                                             "chin", "dizzy", "sleep"};

int button_index(std::string_view b) {
  return b == BUTTON_LEFT ? 0 : b == BUTTON_RIGHT ? 1 : 2;
}

bool is_alt(uint32_t c) {
  return c == 18 || c == 164 || c == 165;
}
bool is_ctrl(uint32_t c) {
  return c == 17 || c == 162 || c == 163;
}

// The expression a digit-row or keypad 0-6 selects.
std::optional<std::string_view> expression_for(uint32_t code) {
  if (code >= 48 && code <= 54) return EXPRESSIONS[code - 48];
  if (code >= 96 && code <= 102) return EXPRESSIONS[code - 96];
  return std::nullopt;
}

bool near(std::pair<int32_t, int32_t> a, std::pair<int32_t, int32_t> b) {
  return std::llabs(int64_t{a.first} - b.first) <= 1 &&
         std::llabs(int64_t{a.second} - b.second) <= 1;
}

}  // namespace

InputConsumer::InputConsumer(InputHost& host, const InputFlags& flags, ConsumerFlags& own,
                             const settings::Hotkeys& hotkeys, ActivityStore* stats,
                             Clock::time_point start, Spawn spawn)
    : host_(host),
      flags_(flags),
      own_(own),
      hotkeys_(hotkeys),
      stats_(stats),
      spawn_(std::move(spawn)),
      last_pause_(start - 1s),
      last_expression_(start - 1s),
      last_move_emit_(start - 1s),
      last_stuck_check_(start),
      generation_(flags.source.input_generation.load()),
      display_read_(start - 10s) {
  if (!spawn_) spawn_ = [](std::function<void()> job) { std::thread(std::move(job)).detach(); };
}

InputConsumer::Clock::duration InputConsumer::move_interval() const {
  return flags_.foreground.game_or_gpu() ? 66ms : 50ms;
}

InputConsumer::Clock::duration InputConsumer::receive_timeout(Clock::time_point now) const {
  if (!pending_move_) return IDLE_TIMEOUT;
  auto left = move_interval() - (now - last_move_emit_);
  return std::max<Clock::duration>(left, 4ms);
}

bool InputConsumer::is_modifier(uint32_t code) const {
  switch (code) {
    case 16:
    case 17:
    case 18:
    case 91:
    case 92:
    case 160:
    case 161:
    case 162:
    case 163:
    case 164:
    case 165:
      return true;
    default:
      return false;
  }
}

void InputConsumer::update_modifier_state(uint32_t code, bool down) {
  static constexpr std::pair<uint32_t, int> BITS[] = {
      {17, CTRL},  {162, CTRL_L},  {163, CTRL_R},  {18, ALT},   {164, ALT_L}, {165, ALT_R},
      {16, SHIFT}, {160, SHIFT_L}, {161, SHIFT_R}, {91, WIN_L}, {92, WIN_R}};
  for (auto [c, bit] : BITS)
    if (c == code) mods_[bit] = down;
}

int InputConsumer::dedupe_key_down(uint32_t code, InputSource source, Clock::time_point now) {
  if (code >= KEY_CODES) return 0;
  KeySlot& k = keys_[code];
  if (k.pressed) return (!k.pressed_at || k.source == source) ? 1 : 2;
  if (k.pressed_at && now - *k.pressed_at < DUPLICATE_WINDOW && k.source != source) return 2;
  k.pressed_at = now;
  k.source = source;
  k.pressed = true;
  return 0;
}

// True when the press was the pause hotkey (it is then never delivered).
bool InputConsumer::pause_hotkey(uint32_t code, Clock::time_point now) {
  auto chord = hotkeys_.pause_chord();
  if (!chord || is_modifier(code) || code != chord->key) return false;
  bool shift = any(SHIFT, SHIFT_L, SHIFT_R);
  bool alt = any(ALT, ALT_L, ALT_R);
  bool ctrl = any(CTRL, CTRL_L, CTRL_R) || mods_[WIN_L] || mods_[WIN_R];
  if (shift != chord->shift || alt != chord->alt || ctrl != chord->ctrl) return false;
  if (pause_latch_ == code) return false;  // auto-repeat of the latched key
  pause_latch_ = code;
  if (code < 256) swallowed_.set(code);
  if (now - last_pause_ >= PAUSE_HOTKEY_GAP) {
    last_pause_ = now;
    spawn_([&host = host_] { host.toggle_pause_guard(); });
  }
  return true;
}

void InputConsumer::on_record(const RawInput& record, Clock::time_point now) {
  if (const auto* k = std::get_if<raw::KeyDown>(&record)) {
    update_modifier_state(k->vk, true);
    if (pause_hotkey(k->vk, now)) return;
  } else if (const auto* u = std::get_if<raw::KeyUp>(&record)) {
    update_modifier_state(u->vk, false);
    if (pause_latch_ == u->vk) pause_latch_.reset();
  }
  if (flags_.guards.pause_guard.load()) return paused(now);
  cleared_while_paused_ = false;

  bool idle = std::visit(
      [&](const auto& r) -> bool {
        using T = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<T, raw::KeyDown>) {
          return key_down(r, now);
        } else if constexpr (std::is_same_v<T, raw::KeyUp>) {
          return key_up(r);
        } else if constexpr (std::is_same_v<T, raw::ButtonDown>) {
          button_down(r.button);
        } else if constexpr (std::is_same_v<T, raw::ButtonUp>) {
          button_up(r.button);
        } else if constexpr (std::is_same_v<T, raw::Wheel>) {
          dispatch(ev::MouseWheel{r.delta});
        } else {
          return move(r, now);
        }
        return true;
      },
      record);
  if (idle) idle_pass(now);
}

void InputConsumer::on_timeout(Clock::time_point now) {
  if (flags_.guards.pause_guard.load()) return paused(now);
  idle_pass(now);
}

void InputConsumer::paused(Clock::time_point) {
  if (!cleared_while_paused_) {
    swallowed_.reset();
    cleared_while_paused_ = true;
  }
  release_all();
  pending_move_.reset();
}

void InputConsumer::count(bool key) {
  if (!stats_ || !stats_->tracking()) return;
  stats_->count(key ? ActivityStore::Count::Key : ActivityStore::Count::Click);
  if (host_.window_exists("skill-host") && stats_->tick_due())
    host_.emit("skill-host", events::ACTIVITY_TICK,
               serialize_snapshot(stats_->snapshot_for_date({})));
}

bool InputConsumer::key_down(const raw::KeyDown& k, Clock::time_point now) {
  own_.last_input_ms.store(clock::clock_ms());
  if (is_ctrl(k.vk)) own_.ctrl_down.store(true);
  if (is_alt(k.vk)) own_.alt_down.store(true);

  int dedupe = dedupe_key_down(k.vk, k.source, now);
  if (flags_.guards.private_typing.load()) {
    if (dedupe == 0) dispatch(ev::PrivacyTyping{});
    return false;
  }
  if (dedupe == 2) return true;

  if (hotkeys_.expressions()) {
    bool alt = any(ALT, ALT_L, ALT_R) || own_.alt_down.load();
    bool shift = any(SHIFT, SHIFT_L, SHIFT_R);
    auto expression = expression_for(k.vk);
    if (alt && shift && !any(CTRL, CTRL_L, CTRL_R) && expression) {
      swallowed_.set(k.vk);
      if (dedupe != 1 && now - last_expression_ >= EXPRESSION_GAP) {
        json::Ordered payload = json::Ordered::object();
        payload["kind"] = "emotion";
        payload["emotion"] = *expression;
        payload["source"] = "hotkey";
        std::string text = json::write_compact(payload);
        if (flags_.overlay.clients.load() > 0) host_.overlay_broadcast("petInteraction", text);
        host_.emit("", events::PET_INTERACTION, text);
        last_expression_ = now;
      }
      return false;
    }
  }

  if (dedupe == 0) {
    own_.accepted_key_presses.fetch_add(1);
    count(true);
  }
  dispatch(ev::KeyDown{k.vk, k.scan, dedupe == 1});
  return true;
}

void InputConsumer::deliver_key_up(uint32_t code, uint32_t scan) {
  dispatch(ev::KeyUp{code, scan});
}

bool InputConsumer::key_up(const raw::KeyUp& k) {
  bool idle = true;
  if (k.vk >= KEY_CODES) {
    deliver_key_up(k.vk, k.scan);
  } else {
    bool pressed = keys_[k.vk].pressed;
    bool was_delivered = delivered_.test(k.vk);
    bool swallowed = k.vk < 256 && swallowed_.test(k.vk);
    keys_[k.vk].pressed = false;
    if (k.vk < 256) swallowed_.reset(k.vk);
    if (flags_.guards.private_typing.load() || swallowed) {
      // A key whose press reached the page before private typing began (or before it became a
      // hotkey's repeat) still gets its release, so no paw stays down.
      if (was_delivered) deliver_key_up(k.vk, k.scan);
      idle = false;
    } else if (pressed) {
      deliver_key_up(k.vk, k.scan);
    }
  }
  auto still = [this](uint32_t a, uint32_t b, uint32_t c) {
    return keys_[a].pressed || keys_[b].pressed || keys_[c].pressed;
  };
  if (is_alt(k.vk) && !still(18, 164, 165)) own_.alt_down.store(false);
  if (is_ctrl(k.vk) && !still(17, 162, 163)) own_.ctrl_down.store(false);
  return idle;
}

void InputConsumer::button_down(std::string_view button) {
  own_.last_input_ms.store(clock::clock_ms());
  held_[button_index(button)] = true;
  count(false);
  std::optional<PadPoint> point;
  if (!flags_.guards.pause_guard.load() && !flags_.guards.private_typing.load())
    point = host_.pad_click();
  dispatch(ev::MouseDown{button, point});
}

void InputConsumer::button_up(std::string_view button) {
  held_[button_index(button)] = false;
  dispatch(ev::MouseUp{button});
}

void InputConsumer::emit_move(int32_t x, int32_t y, Clock::time_point now) {
  auto [nx, ny] = normalize_mouse_position(x, y, now);
  dispatch(ev::MouseMove{x, y, nx, ny});
  last_move_ = std::pair{x, y};
  last_move_emit_ = now;
  pending_move_.reset();
}

bool InputConsumer::move(const raw::Move& m, Clock::time_point now) {
  std::pair pos{m.x, m.y};
  if (last_move_ && near(pos, *last_move_)) {
    pending_move_.reset();
    return false;
  }
  if (now - last_move_emit_ >= move_interval()) {
    emit_move(m.x, m.y, now);
  } else {
    pending_move_ = pos;
  }
  return true;
}

void InputConsumer::idle_pass(Clock::time_point now) {
  if (pending_move_ && now - last_move_emit_ >= move_interval()) {
    auto pos = *pending_move_;
    pending_move_.reset();
    if (!last_move_ || !near(pos, *last_move_)) emit_move(pos.first, pos.second, now);
  }

  bool interrupted = host_.secure_input() || flags_.guards.display_asleep.load();
  uint64_t generation = flags_.source.input_generation.load();
  if ((interrupted && !interrupted_) || generation != generation_) {
    release_all();
    generation_ = generation;
  }
  interrupted_ = interrupted;

  if (now - last_stuck_check_ >= STUCK_CHECK_EVERY) {
    last_stuck_check_ = now;
    for (int b = 0; b < 3; ++b) {
      if (!held_[b]) continue;
      if (host_.button_down(b) == false) {
        held_[b] = false;
        dispatch(ev::MouseUp{BUTTONS[b]});
      }
    }
  }
}

void InputConsumer::release_all() {
  for (int b = 0; b < 3; ++b) {
    if (!held_[b]) continue;
    held_[b] = false;
    dispatch(ev::MouseUp{BUTTONS[b]});
  }
  for (uint32_t c = 0; c < KEY_CODES; ++c) {
    if (!keys_[c].pressed) continue;
    keys_[c].pressed = false;
    dispatch(ev::KeyUp{c, 0});
  }
  delivered_.reset();
  own_.alt_down.store(false);
  own_.ctrl_down.store(false);
}

std::pair<double, double> InputConsumer::normalize_mouse_position(int32_t x, int32_t y,
                                                                  Clock::time_point now) {
  if (now - display_read_ >= DISPLAY_REREAD) {
    auto [w, h] = host_.main_display_size();
    display_ = {std::max(w, 1), std::max(h, 1)};
    display_read_ = now;
  }
  return {std::clamp(double(x) / display_.first, 0.0, 1.0),
          std::clamp(double(y) / display_.second, 0.0, 1.0)};
}

void InputConsumer::dispatch(const InputEvent& e) {
  if (const auto* k = std::get_if<ev::KeyDown>(&e); k && k->vk < KEY_CODES) delivered_.set(k->vk);
  if (const auto* k = std::get_if<ev::KeyUp>(&e); k && k->vk < KEY_CODES) delivered_.reset(k->vk);
  if (std::holds_alternative<ev::MouseMove>(e)) own_.last_mouse_move_ms.store(clock::clock_ms());
  deliver_input_event(host_, flags_.overlay, e);
}

void deliver_input_event(InputHost& host, const OverlayFlags& overlay, const InputEvent& e) {
  std::string text = serialize_input_event(e);
  if (overlay.clients.load() > 0) host.overlay_broadcast("input", text);
  if (!host.call_page("__niloDispatchInput", text)) host.emit("main", events::INPUT, text);
  if (overlay.live_window_open.load()) host.emit("live", events::INPUT, text);
}

void run_input_consumer(const std::shared_ptr<InputQueue>& queue, InputHost& host,
                        const InputFlags& flags, ConsumerFlags& own,
                        const settings::Hotkeys& hotkeys, ActivityStore* stats) {
  set_thread_name("input-consumer");
  using Clock = InputConsumer::Clock;
  InputConsumer consumer(host, flags, own, hotkeys, stats, Clock::now());
  for (;;) {
    auto got = queue->recv_for(consumer.receive_timeout(Clock::now()));
    if (got.status == RecvStatus::Disconnected) return;
    if (got.status == RecvStatus::Timeout)
      consumer.on_timeout(Clock::now());
    else
      consumer.on_record(got.record, Clock::now());
  }
}

}  // namespace purrlin::input
