#include "input/records.h"

#include <gtest/gtest.h>

#include "input/demo_input.h"
#include "input/page_dispatch.h"
#include "input/x11_source.h"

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

TEST(PageDispatch, ScriptGuardsTheGlobalAndFailsWithoutAPage) {
  EXPECT_EQ(page_dispatch_script("__niloDispatchInput", R"({"kind":"privacyTyping"})"),
            R"(window.__niloDispatchInput&&window.__niloDispatchInput({"kind":"privacyTyping"}))");
  set_pet_page_evaluator(nullptr);
  EXPECT_FALSE(call_webview_dispatch("__niloDispatchInput", "{}"));
  std::string seen;
  set_pet_page_evaluator([&](std::string_view s) {
    seen = s;
    return true;
  });
  EXPECT_TRUE(call_webview_dispatch("f", "1"));
  EXPECT_EQ(seen, "window.f&&window.f(1)");
  set_pet_page_evaluator([](std::string_view) { return false; });
  EXPECT_FALSE(call_webview_dispatch("f", "1"));
  set_pet_page_evaluator(nullptr);
}

TEST(X11Translate, KeysButtonsWheelAndMotion) {
  auto tr = [](uint32_t type, uint32_t detail, int32_t x = 0, int32_t y = 0) {
    return translate_x_event(PurrlinXEvent{type, detail, x, y});
  };
  // X key code 38 is A (evdev 30); the scan is the evdev code.
  auto a = tr(PURRLIN_X_KEY_PRESS, 38);
  ASSERT_TRUE(a && std::holds_alternative<raw::KeyDown>(*a));
  auto kd = std::get<raw::KeyDown>(*a);
  EXPECT_EQ(kd.vk, 65u);
  EXPECT_EQ(kd.scan, 30u);
  EXPECT_EQ(kd.source, InputSource::Tap);
  auto up = tr(PURRLIN_X_KEY_RELEASE, 50);  // left Shift
  ASSERT_TRUE(up && std::holds_alternative<raw::KeyUp>(*up));
  EXPECT_EQ(std::get<raw::KeyUp>(*up).vk, 160u);
  EXPECT_FALSE(tr(PURRLIN_X_KEY_PRESS, 191 + 8));  // F13: no row

  struct ButtonCase {
    uint32_t button;
    std::string_view name;
  };
  for (auto [b, name] : {ButtonCase{1, "left"}, {2, "middle"}, {3, "right"}, {8, "middle"}}) {
    auto d = tr(PURRLIN_X_BUTTON_PRESS, b);
    ASSERT_TRUE(d && std::holds_alternative<raw::ButtonDown>(*d)) << b;
    EXPECT_EQ(std::get<raw::ButtonDown>(*d).button, name);
    auto u = tr(PURRLIN_X_BUTTON_RELEASE, b);
    ASSERT_TRUE(u && std::holds_alternative<raw::ButtonUp>(*u)) << b;
    EXPECT_EQ(std::get<raw::ButtonUp>(*u).button, name);
  }
  struct WheelCase {
    uint32_t button;
    int16_t delta;
  };
  for (auto [b, delta] : {WheelCase{4, 1}, {5, -1}, {6, 1}, {7, -1}}) {
    auto w = tr(PURRLIN_X_BUTTON_PRESS, b);
    ASSERT_TRUE(w && std::holds_alternative<raw::Wheel>(*w)) << b;
    EXPECT_EQ(std::get<raw::Wheel>(*w).delta, delta);
    EXPECT_FALSE(tr(PURRLIN_X_BUTTON_RELEASE, b));
  }
  auto m = tr(PURRLIN_X_MOTION, 0, 12, -3);
  ASSERT_TRUE(m && std::holds_alternative<raw::Move>(*m));
  EXPECT_EQ(std::get<raw::Move>(*m).x, 12);
  EXPECT_EQ(std::get<raw::Move>(*m).y, -3);
  EXPECT_FALSE(tr(PURRLIN_X_SLEEP_GAP, 0));
}

TEST(DemoInput, FixedScriptLeavesKAndLeftButtonDown) {
  std::vector<std::string> sent;
  std::vector<int> slept;
  run_demo_input(
      [&](std::string_view event, std::string_view payload) {
        EXPECT_EQ(event, "nilo-input");
        sent.emplace_back(payload);
      },
      [&](std::chrono::milliseconds d) { slept.push_back(static_cast<int>(d.count())); });
  std::vector<std::string> want;
  for (int vk : {70, 83, 65, 69, 32, 160, 75}) {
    want.push_back(R"({"kind":"keyDown","vk":)" + std::to_string(vk) +
                   R"(,"scan":0,"repeat":false})");
    want.push_back(R"({"kind":"keyUp","vk":)" + std::to_string(vk) + R"(,"scan":0})");
  }
  want.push_back(R"({"kind":"mouseMove","x":400,"y":400,"nx":0.25,"ny":0.4})");
  want.push_back(R"({"kind":"mouseDown","button":"left"})");
  want.push_back(R"({"kind":"keyDown","vk":75,"scan":0,"repeat":false})");
  EXPECT_EQ(sent, want);
  EXPECT_EQ(slept, (std::vector<int>{1200, 100, 100, 100, 100, 100, 100, 100}));
}
