#include "input/consumer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "core/clock.h"
#include "core/json.h"
#include "input/activity_stats.h"
#include "settings/hotkey.h"
#include "settings/store.h"
#include "temp_dir.h"

using namespace purrlin::input;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

struct FakeHost : InputHost {
  std::vector<std::string> page;     // __niloDispatchInput payloads
  std::vector<std::string> events;   // "label|event|payload"
  std::vector<std::string> overlay;  // "event|payload"
  bool page_ok = true;
  int toggles = 0;
  std::optional<bool> buttons[3];
  bool skill_host = false;

  bool call_page(std::string_view global, std::string_view json) override {
    EXPECT_EQ(global, "__niloDispatchInput");
    if (page_ok) page.emplace_back(json);
    return page_ok;
  }
  void emit(std::string_view l, std::string_view e, std::string_view p) override {
    events.push_back(std::string(l) + "|" + std::string(e) + "|" + std::string(p));
  }
  bool window_exists(std::string_view l) override { return skill_host && l == "skill-host"; }
  void toggle_pause_guard() override { ++toggles; }
  void overlay_broadcast(std::string_view e, std::string_view p) override {
    overlay.push_back(std::string(e) + "|" + std::string(p));
  }
  std::optional<bool> button_down(int b) override { return buttons[b]; }
  std::pair<int, int> main_display_size() override { return {1000, 500}; }
  std::vector<std::string> take() { return std::exchange(page, {}); }
};

std::string down(uint32_t vk, bool repeat = false, uint32_t scan = 0) {
  return R"({"kind":"keyDown","vk":)" + std::to_string(vk) + R"(,"scan":)" + std::to_string(scan) +
         R"(,"repeat":)" + (repeat ? "true" : "false") + "}";
}
std::string up(uint32_t vk, uint32_t scan = 0) {
  return R"({"kind":"keyUp","vk":)" + std::to_string(vk) + R"(,"scan":)" + std::to_string(scan) +
         "}";
}
std::string move_json(int x, int y, double nx, double ny) {
  char buf[160];
  std::snprintf(buf, sizeof buf, R"({"kind":"mouseMove","x":%d,"y":%d,"nx":%s,"ny":%s})", x, y,
                purrlin::json::format_f64(nx).c_str(), purrlin::json::format_f64(ny).c_str());
  return buf;
}
const std::string PRIVACY = R"({"kind":"privacyTyping"})";

constexpr auto TAP = InputSource::Tap;
constexpr auto HID = InputSource::Hid;

// Drives one consumer with a clock of its own.
class ConsumerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hotkeys.set_pause("Alt+Shift+P");
    hotkeys.set_expressions(false);
    consumer = std::make_unique<InputConsumer>(host, flags, flags.consumer, hotkeys, nullptr, t,
                                               [](std::function<void()> job) { job(); });
  }

  void feed(const RawInput& r, std::chrono::milliseconds after = 0ms) {
    t += after;
    consumer->on_record(r, t);
  }
  void key(uint32_t vk, InputSource s = TAP, uint32_t scan = 0) { feed(raw::KeyDown{s, vk, scan}); }
  void key_up(uint32_t vk, InputSource s = TAP, uint32_t scan = 0) {
    feed(raw::KeyUp{s, vk, scan});
  }
  void idle(std::chrono::milliseconds after) {
    t += after;
    consumer->on_timeout(t);
  }

  FakeHost host;
  InputFlags flags;
  purrlin::settings::Hotkeys hotkeys;
  Clock::time_point t = Clock::time_point{} + 100s;
  std::unique_ptr<InputConsumer> consumer;
};

}  // namespace

TEST_F(ConsumerTest, OnePressSeenByTwoSourcesIsOneKeyDownAndOneKeyUp) {
  key(65, TAP);
  feed(raw::KeyDown{HID, 65, 4}, 5ms);
  key_up(65, HID, 4);
  key_up(65, TAP);
  EXPECT_EQ(host.take(), (std::vector{down(65), up(65, 4)}));
  // The other order, the second report arriving after the release.
  key(66, HID);
  key_up(66, HID);
  feed(raw::KeyDown{TAP, 66, 0}, 10ms);
  key_up(66, TAP);
  EXPECT_EQ(host.take(), (std::vector{down(66), up(66)}));
  // Past 40 ms another source's press counts as a new press.
  feed(raw::KeyDown{TAP, 66, 0}, 50ms);
  EXPECT_EQ(host.take(), (std::vector{down(66)}));
}

TEST_F(ConsumerTest, HeldKeyRepeatsOnlyFromTheSourceThatReportedItFirst) {
  key(70, TAP);
  key(70, HID);
  key(70, TAP);
  key(70, TAP);
  key_up(70, TAP);
  EXPECT_EQ(host.take(), (std::vector{down(70), down(70, true), down(70, true), up(70)}));
  EXPECT_EQ(flags.consumer.accepted_key_presses.load(), 1u);
}

TEST_F(ConsumerTest, CodesFrom512UpAreNeverTrackedAndAlwaysReleased) {
  key(600);
  key(600);
  key_up(600);
  key_up(600);
  EXPECT_EQ(host.take(), (std::vector{down(600), down(600), up(600), up(600)}));
}

TEST_F(ConsumerTest, ReleaseWithoutPressIsNotDelivered) {
  key_up(160);  // a release whose press was never seen
  EXPECT_TRUE(host.take().empty());
}

TEST_F(ConsumerTest, PauseHotkeyFiresOncePerPressAndAtMostEvery240ms) {
  key(164);
  key(160);
  host.take();
  key(80);  // Alt+Shift+P
  EXPECT_EQ(host.toggles, 1);
  key(80);  // auto-repeat while latched: no second toggle, an ordinary press
  EXPECT_EQ(host.toggles, 1);
  key_up(80);
  EXPECT_EQ(host.take(), (std::vector{down(80), up(80)}));
  feed(raw::KeyDown{TAP, 80, 0}, 100ms);  // again within 240 ms: swallowed, no toggle
  EXPECT_EQ(host.toggles, 1);
  key_up(80);
  feed(raw::KeyDown{TAP, 80, 0}, 300ms);
  EXPECT_EQ(host.toggles, 2);
  key_up(80);
  for (const auto& p : host.take()) EXPECT_EQ(p.find(R"("vk":80,)"), std::string::npos) << p;
}

TEST_F(ConsumerTest, PauseHotkeyNeedsExactlyTheChordsModifiers) {
  struct Case {
    std::vector<uint32_t> held;
    bool fires;
  };
  const Case cases[] = {
      {{164, 160}, true},       {{18, 16}, true}, {{165, 161}, true}, {{164}, false},  // no Shift
      {{164, 160, 162}, false},                                                        // Ctrl too
      {{164, 160, 91}, false},  // Command counts as Ctrl
      {{160}, false},
  };
  for (const auto& c : cases) {
    SetUp();
    host = FakeHost{};
    for (auto m : c.held) key(m);
    key(80);
    EXPECT_EQ(host.toggles, c.fires ? 1 : 0) << ::testing::PrintToString(c.held);
    for (auto m : c.held) key_up(m);
    key_up(80);
    t += 1s;
  }
  // With Ctrl in the chord, Command stands for it.
  hotkeys.set_pause("Ctrl+Alt+Shift+P");
  host = FakeHost{};
  for (auto m : {91u, 164u, 160u}) key(m);
  key(80);
  EXPECT_EQ(host.toggles, 1);
}

TEST_F(ConsumerTest, DisabledPauseHotkeyIsAnOrdinaryKey) {
  hotkeys.set_pause("");
  key(164);
  key(160);
  key(80);
  EXPECT_EQ(host.toggles, 0);
  EXPECT_EQ(host.take().back(), down(80));
}

TEST_F(ConsumerTest, WhilePausedOnlyReleasesOfHeldInputGetThrough) {
  key(65);
  feed(raw::ButtonDown{BUTTON_LEFT});
  host.take();
  flags.guards.pause_guard = true;
  key(66);
  feed(raw::ButtonDown{BUTTON_RIGHT});
  feed(raw::Move{300, 300});
  EXPECT_EQ(host.take(),
            (std::vector<std::string>{R"({"kind":"mouseUp","button":"left"})", up(65)}));
  idle(500ms);
  EXPECT_TRUE(host.take().empty());
  // The pause hotkey still works.
  key(164);
  key(160);
  key(80);
  EXPECT_EQ(host.toggles, 1);
  EXPECT_TRUE(host.take().empty());
}

TEST_F(ConsumerTest, ExpressionHotkeyFiresOnceAndSwallowsPressAndRelease) {
  hotkeys.set_expressions(true);
  flags.overlay.clients = 1;
  key(164);
  key(160);
  host.take();
  host.overlay.clear();
  key(51);  // Alt+Shift+3
  key_up(51);
  const std::string payload = R"({"kind":"emotion","emotion":"boop","source":"hotkey"})";
  EXPECT_EQ(host.events, (std::vector<std::string>{"|nilo-pet-interaction|" + payload}));
  EXPECT_EQ(host.overlay, (std::vector<std::string>{"petInteraction|" + payload}));
  EXPECT_TRUE(host.take().empty());
  // Within 160 ms: swallowed, nothing emitted.
  feed(raw::KeyDown{TAP, 99, 0}, 100ms);  // keypad 3
  key_up(99);
  EXPECT_EQ(host.events.size(), 1u);
  EXPECT_TRUE(host.take().empty());
  // Keypad 6 later: "sleep".
  feed(raw::KeyDown{TAP, 102, 0}, 200ms);
  EXPECT_EQ(host.events.back(),
            R"(|nilo-pet-interaction|{"kind":"emotion","emotion":"sleep","source":"hotkey"})");
  key_up(102);
  // With Ctrl also held it is an ordinary key; 7 is no expression.
  key(162);
  feed(raw::KeyDown{TAP, 51, 0}, 300ms);
  key_up(162);
  key(55);
  EXPECT_EQ(host.take(), (std::vector{down(162), down(51), up(162), down(55)}));
}

TEST_F(ConsumerTest, ExpressionHotkeysOffDeliverTheKey) {
  key(164);
  key(160);
  key(51);
  EXPECT_TRUE(host.events.empty());
  EXPECT_EQ(host.take().back(), down(51));
}

TEST_F(ConsumerTest, PrivateTypingSendsOnePulsePerFreshPressAndCountsNothing) {
  key(65);  // down before private typing began
  host.take();
  flags.guards.private_typing = true;
  key(66);
  key(66);       // repeat
  key(66, HID);  // duplicate from another source
  key_up(66);
  key(67);
  key_up(65);  // its press reached the page, so its release does too
  feed(raw::ButtonDown{BUTTON_LEFT});
  EXPECT_EQ(host.take(), (std::vector<std::string>{PRIVACY, PRIVACY, up(65),
                                                   R"({"kind":"mouseDown","button":"left"})"}));
  EXPECT_EQ(flags.consumer.accepted_key_presses.load(), 1u);
}

TEST_F(ConsumerTest, RepeatOfThePauseKeyAfterItsPressGetsItsRelease) {
  // After the toggle turned the pause off, auto-repeats of the held hotkey reach the page; the
  // swallowed release must still free the paw.
  key(164);
  key(160);
  key(80);
  key(80);
  key_up(80);
  auto got = host.take();
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[got.size() - 2], down(80));
  EXPECT_EQ(got.back(), up(80));
}

TEST_F(ConsumerTest, AltAndCtrlFlagsFollowTheLastHeldKey) {
  key(164);
  key(165);
  EXPECT_TRUE(flags.consumer.alt_down);
  key_up(164);
  EXPECT_TRUE(flags.consumer.alt_down);
  key_up(165);
  EXPECT_FALSE(flags.consumer.alt_down);
  key(162);
  EXPECT_TRUE(flags.consumer.ctrl_down);
  key_up(162);
  EXPECT_FALSE(flags.consumer.ctrl_down);
  EXPECT_GT(flags.consumer.last_input_ms.load(), 0u);
}

TEST(InputFlagsTest, RecentInputIsJudgedFromTheLastPress) {
  ConsumerFlags f;
  EXPECT_FALSE(input_within_ms(f, 60'000));  // nothing pressed yet
  f.last_input_ms = purrlin::clock::clock_ms();
  EXPECT_TRUE(input_within_ms(f, 60'000));
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_FALSE(input_within_ms(f, 1));
}

TEST_F(ConsumerTest, PointerMovesAreThrottledAndSmallStepsDropped) {
  feed(raw::Move{100, 100});
  feed(raw::Move{101, 101}, 5ms);  // within 1 point
  feed(raw::Move{110, 100}, 5ms);
  feed(raw::Move{120, 100}, 10ms);
  feed(raw::Move{130, 100}, 10ms);  // the last position wins
  EXPECT_EQ(host.take(), (std::vector{move_json(100, 100, 0.1, 0.2)}));
  EXPECT_EQ(consumer->receive_timeout(t), 20ms);
  idle(10ms);
  EXPECT_TRUE(host.take().empty());
  idle(10ms);
  EXPECT_EQ(host.take(), (std::vector{move_json(130, 100, 0.13, 0.2)}));
  EXPECT_EQ(consumer->receive_timeout(t), 450ms);
  // Moving 1 point at a time after an emitted move produces nothing.
  for (int i = 0; i < 5; ++i) feed(raw::Move{131, 101}, 60ms);
  EXPECT_TRUE(host.take().empty());
  // A pending move that ends within 1 point of the last emitted one is discarded.
  feed(raw::Move{140, 100}, 60ms);
  feed(raw::Move{150, 100}, 10ms);
  feed(raw::Move{141, 101}, 10ms);
  idle(60ms);
  EXPECT_EQ(host.take(), (std::vector{move_json(140, 100, 0.14, 0.2)}));
  // A game in front slows moves to one per 66 ms.
  flags.foreground.game_active = true;
  feed(raw::Move{200, 200}, 100ms);
  feed(raw::Move{210, 200}, 60ms);
  idle(5ms);
  EXPECT_EQ(host.take(), (std::vector{move_json(200, 200, 0.2, 0.4)}));
  idle(1ms);
  EXPECT_EQ(host.take(), (std::vector{move_json(210, 200, 0.21, 0.4)}));
  EXPECT_GT(flags.consumer.last_mouse_move_ms.load(), 0u);
}

TEST_F(ConsumerTest, PositionsNormaliseOverTheMainDisplayAndClamp) {
  EXPECT_EQ(consumer->normalize_mouse_position(500, 250, t), std::pair(0.5, 0.5));
  EXPECT_EQ(consumer->normalize_mouse_position(-20, 900, t), std::pair(0.0, 1.0));
}

TEST_F(ConsumerTest, ReceiveTimeoutIsAtLeast4msWhileAMoveIsPending) {
  feed(raw::Move{10, 10});
  feed(raw::Move{50, 50}, 48ms);
  EXPECT_EQ(consumer->receive_timeout(t), 4ms);
  EXPECT_EQ(consumer->receive_timeout(t + 1s), 4ms);
}

TEST_F(ConsumerTest, InterruptionsAndGenerationChangesReleaseEverythingHeld) {
  key(65);
  feed(raw::ButtonDown{BUTTON_MIDDLE});
  host.take();
  flags.guards.display_asleep = true;
  idle(10ms);
  EXPECT_EQ(host.take(),
            (std::vector<std::string>{R"({"kind":"mouseUp","button":"middle"})", up(65)}));
  idle(10ms);  // still asleep: not again
  flags.guards.display_asleep = false;
  key(66);
  host.take();
  reconnect_input_channels(flags.source, flags.hid);
  idle(10ms);
  EXPECT_EQ(host.take(), (std::vector{up(66)}));
  EXPECT_FALSE(flags.consumer.alt_down);
}

TEST_F(ConsumerTest, StuckButtonIsReleasedByTheCheck) {
  feed(raw::ButtonDown{BUTTON_LEFT});
  feed(raw::ButtonDown{BUTTON_RIGHT});
  host.take();
  host.buttons[0] = false;  // left was let go, its release lost
  host.buttons[1] = true;
  idle(100ms);
  EXPECT_TRUE(host.take().empty());  // checked at most every 450 ms
  idle(400ms);
  EXPECT_EQ(host.take(), (std::vector<std::string>{R"({"kind":"mouseUp","button":"left"})"}));
}

TEST_F(ConsumerTest, DeliveryFallsBackToTheEventAndCopiesToTheLiveWindow) {
  host.page_ok = false;
  flags.overlay.live_window_open = true;
  feed(raw::Wheel{-3});
  const std::string w = R"({"kind":"mouseWheel","delta":-3})";
  EXPECT_EQ(host.events,
            (std::vector<std::string>{"main|nilo-input|" + w, "live|nilo-input|" + w}));
  host.page_ok = true;
  host.events.clear();
  flags.overlay.live_window_open = false;
  flags.overlay.clients = 2;
  feed(raw::Wheel{1});
  EXPECT_TRUE(host.events.empty());
  EXPECT_EQ(host.overlay.back(), R"(input|{"kind":"mouseWheel","delta":1})");
}

TEST(ConsumerCounting, FreshPressesAndClicksCountWhileTrackingAndTickAtMostEachSecond) {
  TempDir tmp;
  const auto& dir = tmp.path();
  int64_t wall = 1'000'000;
  ActivityClock clock;
  clock.local = [] { return LocalTime{2025, 3, 4, 9, 30}; };
  clock.wall_ms = [&] { return wall; };
  ActivityStore store(dir / "activity_stats.json", clock);
  store.load();
  FakeHost host;
  host.skill_host = true;
  InputFlags flags;
  purrlin::settings::Hotkeys hotkeys;
  auto t = Clock::now();
  InputConsumer c(host, flags, flags.consumer, hotkeys, &store, t,
                  [](std::function<void()> j) { j(); });
  c.on_record(raw::KeyDown{TAP, 65, 0}, t);  // tracking off: not counted
  c.on_record(raw::KeyUp{TAP, 65, 0}, t);
  store.set_tracking(true);
  for (int i = 0; i < 3; ++i) {
    c.on_record(raw::KeyDown{TAP, 66, 0}, t);  // one fresh press, two repeats
    wall += 400;
  }
  c.on_record(raw::KeyDown{HID, 67, 0}, t);
  c.on_record(raw::ButtonDown{BUTTON_LEFT}, t);
  flags.guards.private_typing = true;
  c.on_record(raw::KeyDown{TAP, 68, 0}, t);
  c.on_record(raw::ButtonDown{BUTTON_RIGHT}, t);
  auto snap = store.snapshot_for_date("2025-03-04");
  EXPECT_EQ(snap.hourly_keys[9], 2u);
  EXPECT_EQ(snap.hourly_clicks[9], 2u);
  int ticks = 0;
  for (const auto& e : host.events) ticks += e.starts_with("skill-host|nilo-activity-tick|");
  EXPECT_EQ(ticks, 2);  // at 1'000'000 and at 1'001'200
}

TEST(ConsumerThread, EndsWhenEverySenderIsGone) {
  auto q = InputQueue::create();
  FakeHost host;
  {
    auto s = q->sender();
    s.send(raw::Wheel{2});
    purrlin::settings::Hotkeys hotkeys;
    InputFlags flags;
    std::thread th([&] { run_input_consumer(q, host, flags, flags.consumer, hotkeys, nullptr); });
    s = InputSender{};
    th.join();
  }
  EXPECT_EQ(host.page, (std::vector<std::string>{R"({"kind":"mouseWheel","delta":2})"}));
}
