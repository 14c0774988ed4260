#include "input/records.h"

#include <gtest/gtest.h>

#include "input/demo_input.h"
#include "input/desktop_source.h"
#include "input/flags.h"
#include "input/page_dispatch.h"
#include "input/queue.h"
#include "platform/headless/headless.h"

using namespace purrlin::input;

TEST(InputEventJson, EveryKindInMemberOrder) {
  struct Case {
    InputEvent e;
    const char* json;
  };
  const Case cases[] = {
      {ev::KeyDown{65, 0, false}, R"({"kind":"keyDown","vk":65,"scan":0,"repeat":false})"},
      {ev::KeyDown{4294967295u, 7, true},
       R"({"kind":"keyDown","vk":4294967295,"scan":7,"repeat":true})"},
      {ev::KeyUp{160, 56}, R"({"kind":"keyUp","vk":160,"scan":56})"},
      {ev::Trackpad{{{1, 0.25f, 0.1f}, {-2, 0, 1}}},
       R"({"kind":"trackpad","points":[{"id":1,"x":0.25,"y":0.1},{"id":-2,"x":0.0,"y":1.0}]})"},
      {ev::Trackpad{}, R"({"kind":"trackpad","points":[]})"},
      {ev::MouseDown{BUTTON_LEFT, std::nullopt}, R"({"kind":"mouseDown","button":"left"})"},
      {ev::MouseDown{BUTTON_RIGHT, PadPoint{3, 0.5f, 0.75f}},
       R"({"kind":"mouseDown","button":"right","point":{"id":3,"x":0.5,"y":0.75}})"},
      {ev::MouseUp{BUTTON_MIDDLE}, R"({"kind":"mouseUp","button":"middle"})"},
      {ev::MouseWheel{-32768}, R"({"kind":"mouseWheel","delta":-32768})"},
      {ev::MouseMove{-5, 400, 0, 0.4}, R"({"kind":"mouseMove","x":-5,"y":400,"nx":0.0,"ny":0.4})"},
      {ev::PrivacyTyping{}, R"({"kind":"privacyTyping"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(serialize_input_event(c.e), c.json);
}

TEST(PageDispatch, ScriptGuardsTheGlobal) {
  EXPECT_EQ(page_dispatch_script("__niloDispatchInput", R"({"kind":"privacyTyping"})"),
            R"(window.__niloDispatchInput&&window.__niloDispatchInput({"kind":"privacyTyping"}))");
}

TEST(PlatformTranslate, KeysButtonsWheelAndMotion) {
  using K = purrlin::platform::RawInput::Kind;
  auto tr = [](K kind, uint32_t scan = 0, int button = 0) {
    return translate_platform_input({.kind = kind, .scan = scan, .button = button});
  };
  // Evdev code 30 is A; the scan is the evdev code.
  auto a = tr(K::KeyDown, 30);
  ASSERT_TRUE(a && std::holds_alternative<raw::KeyDown>(*a));
  auto kd = std::get<raw::KeyDown>(*a);
  EXPECT_EQ(kd.vk, 65u);
  EXPECT_EQ(kd.scan, 30u);
  EXPECT_EQ(kd.source, InputSource::Tap);
  auto up = tr(K::KeyUp, 42);  // left Shift
  ASSERT_TRUE(up && std::holds_alternative<raw::KeyUp>(*up));
  EXPECT_EQ(std::get<raw::KeyUp>(*up).vk, 160u);
  EXPECT_FALSE(tr(K::KeyDown, 191));  // F13: no row
  // A code the source already knows is taken as it is.
  auto given = translate_platform_input({.kind = K::KeyDown, .vk = 90, .scan = 30});
  ASSERT_TRUE(given);
  EXPECT_EQ(std::get<raw::KeyDown>(*given).vk, 90u);

  struct ButtonCase {
    int button;
    std::string_view name;
  };
  for (auto [b, name] : {ButtonCase{1, "left"}, {2, "middle"}, {3, "right"}, {8, "middle"}}) {
    auto d = tr(K::MouseDown, 0, b);
    ASSERT_TRUE(d && std::holds_alternative<raw::ButtonDown>(*d)) << b;
    EXPECT_EQ(std::get<raw::ButtonDown>(*d).button, name);
    auto u = tr(K::MouseUp, 0, b);
    ASSERT_TRUE(u && std::holds_alternative<raw::ButtonUp>(*u)) << b;
    EXPECT_EQ(std::get<raw::ButtonUp>(*u).button, name);
  }
  for (int step : {1, -1}) {
    auto w = translate_platform_input({.kind = K::MouseWheel, .wheel = step});
    ASSERT_TRUE(w && std::holds_alternative<raw::Wheel>(*w)) << step;
    EXPECT_EQ(std::get<raw::Wheel>(*w).delta, step);
  }
  auto m = translate_platform_input({.kind = K::MouseMove, .x = 12, .y = -3});
  ASSERT_TRUE(m && std::holds_alternative<raw::Move>(*m));
  EXPECT_EQ(std::get<raw::Move>(*m).x, 12);
  EXPECT_EQ(std::get<raw::Move>(*m).y, -3);
  EXPECT_FALSE(tr(K::Resumed));
}

TEST(DesktopSource, RecordsOfThePlatformSourceReachTheQueue) {
  using K = purrlin::platform::RawInput::Kind;
  purrlin::platform::headless::HeadlessInput desktop;
  auto queue = InputQueue::create();
  InputFlags flags;
  auto source = start_keys_and_mouse(desktop, flags.source, flags.hid, queue->sender());
  ASSERT_TRUE(source);
  EXPECT_TRUE((*source)->running());

  const auto generation = flags.source.input_generation.load();
  desktop.inject({.kind = K::KeyDown, .scan = 30});
  desktop.inject({.kind = K::Resumed});
  desktop.inject({.kind = K::KeyDown, .scan = 191});  // no row: dropped
  desktop.inject({.kind = K::MouseDown, .button = 3});
  auto first = queue->recv_for(std::chrono::seconds(1));
  ASSERT_EQ(first.status, RecvStatus::Record);
  EXPECT_EQ(std::get<raw::KeyDown>(first.record).vk, 65u);
  auto second = queue->recv_for(std::chrono::seconds(1));
  ASSERT_EQ(second.status, RecvStatus::Record);
  EXPECT_EQ(std::get<raw::ButtonDown>(second.record).button, BUTTON_RIGHT);
  EXPECT_EQ(queue->size(), 0u);
  EXPECT_EQ(flags.source.input_generation.load(), generation + 1);
  EXPECT_TRUE(flags.hid.restart.load());  // the keyboard device channel starts again too

  desktop.set_buttons_down(0b100);
  EXPECT_EQ(button_down(desktop, 2), true);
  EXPECT_EQ(button_down(desktop, 0), false);
  desktop.set_buttons_down(std::nullopt);
  EXPECT_EQ(button_down(desktop, 0), std::nullopt);

  (*source)->stop();
  desktop.inject({.kind = K::KeyDown, .scan = 30});
  EXPECT_EQ(queue->size(), 0u);
  // The stopped source let go of the queue's only sending end: the consumer's receive ends.
  EXPECT_EQ(queue->recv_for(std::chrono::seconds(1)).status, RecvStatus::Disconnected);
}

// The script waits for the page before its first step: a page that loads late misses nothing.
TEST(DemoInput, FixedScriptAfterThePageIsReadyLeavesKAndLeftButtonDown) {
  std::vector<std::string> steps;
  std::vector<int> slept;
  run_demo_input(
      [&](std::string_view event, std::string_view payload) {
        EXPECT_EQ(event, "nilo-input");
        steps.emplace_back(payload);
      },
      [&] { steps.emplace_back("page ready"); },
      [&](std::chrono::milliseconds d) { slept.push_back(static_cast<int>(d.count())); });
  std::vector<std::string> want{"page ready"};
  for (int vk : {70, 83, 65, 69, 32, 160, 75}) {
    want.push_back(R"({"kind":"keyDown","vk":)" + std::to_string(vk) +
                   R"(,"scan":0,"repeat":false})");
    want.push_back(R"({"kind":"keyUp","vk":)" + std::to_string(vk) + R"(,"scan":0})");
  }
  want.push_back(R"({"kind":"mouseMove","x":400,"y":400,"nx":0.25,"ny":0.4})");
  want.push_back(R"({"kind":"mouseDown","button":"left"})");
  want.push_back(R"({"kind":"keyDown","vk":75,"scan":0,"repeat":false})");
  EXPECT_EQ(steps, want);
  EXPECT_EQ(slept, (std::vector<int>{100, 100, 100, 100, 100, 100, 100}));
}
