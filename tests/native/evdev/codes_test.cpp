#include "platform/linux/evdev/codes.h"

#include <gtest/gtest.h>

using namespace purrlin::platform;
using namespace purrlin::platform::evdev;

TEST(EvdevCodes, KeysAsHidUsages) {
  struct Case {
    uint16_t code;
    std::optional<HidUsage> usage;
  };
  const Case cases[] = {
      {KEY_A, HidUsage{7, 4}},
      {KEY_Z, HidUsage{7, 29}},
      {KEY_1, HidUsage{7, 30}},
      {KEY_0, HidUsage{7, 39}},
      {KEY_ENTER, HidUsage{7, 40}},
      {KEY_KPENTER, HidUsage{7, 88}},
      {KEY_F12, HidUsage{7, 69}},
      {KEY_KP0, HidUsage{7, 98}},
      {KEY_CAPSLOCK, HidUsage{7, 57}},
      {KEY_RIGHTMETA, HidUsage{7, 231}},
      {KEY_VOLUMEUP, HidUsage{12, 0xE9}},
      {KEY_MUTE, HidUsage{12, 0xE2}},
      {KEY_PLAYPAUSE, HidUsage{12, 0xCD}},
      {KEY_SCALE, HidUsage{12, 0x29F}},
      {KEY_POWER, std::nullopt},
      {BTN_LEFT, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(keyboard_usage(c.code), c.usage) << c.code;
}

TEST(EvdevCodes, HatPositionsClockwiseFromUp) {
  struct Case {
    int x, y;
    std::optional<int> pos;
  };
  const Case cases[] = {{0, -1, 0}, {1, -1, 1}, {1, 0, 2},   {1, 1, 3},           {0, 1, 4},
                        {-1, 1, 5}, {-1, 0, 6}, {-1, -1, 7}, {0, 0, std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(hat_position(c.x, c.y), c.pos) << c.x << "," << c.y;
}

TEST(EvdevCodes, DevicesClassifiedByWhatTheyReport) {
  auto with = [](std::initializer_list<int> keys, std::initializer_list<int> abs,
                 std::initializer_list<int> props = {}) {
    DeviceCaps c;
    for (int k : keys) c.keys.set(size_t(k));
    for (int a : abs) c.abs[uint16_t(a)] = {0, 100, 0};
    for (int p : props) c.props.set(size_t(p));
    return c;
  };
  struct Case {
    const char* what;
    DeviceCaps caps;
    DeviceKind kind;
  };
  const Case cases[] = {
      {"pad", with({BTN_SOUTH, BTN_EAST}, {ABS_X, ABS_Y}), DeviceKind::Gamepad},
      {"joystick", with({BTN_TRIGGER, BTN_THUMB}, {ABS_X, ABS_Y}), DeviceKind::Gamepad},
      {"pad motion sensors", with({}, {ABS_X, ABS_Y, ABS_Z}, {INPUT_PROP_ACCELEROMETER}),
       DeviceKind::Other},
      {"touchpad",
       with({BTN_TOOL_FINGER, BTN_LEFT}, {ABS_X, ABS_Y, ABS_MT_POSITION_X, ABS_MT_POSITION_Y},
            {INPUT_PROP_POINTER}),
       DeviceKind::Touchpad},
      {"touchscreen",
       with({BTN_TOOL_FINGER, BTN_TOUCH}, {ABS_MT_POSITION_X, ABS_MT_POSITION_Y},
            {INPUT_PROP_DIRECT}),
       DeviceKind::Other},
      {"keyboard", with({KEY_ESC, KEY_A, KEY_ENTER}, {}), DeviceKind::Keyboard},
      {"media keys", with({KEY_VOLUMEUP, KEY_MUTE}, {}), DeviceKind::Keyboard},
      {"mouse", with({BTN_LEFT, BTN_RIGHT}, {}), DeviceKind::Other},
  };
  for (const auto& c : cases) EXPECT_EQ(classify(c.caps), c.kind) << c.what;
}

TEST(EvdevCodes, GamepadControlsAsHidUsages) {
  DeviceCaps std_pad;
  std_pad.keys.set(BTN_SOUTH);
  std_pad.vendor = 0x054C;
  std_pad.abs[ABS_RY] = {-128, 127, 0};
  DeviceCaps generic;
  generic.keys.set(BTN_TRIGGER);
  generic.abs[ABS_RY] = {0, 255, 0};
  DeviceCaps xbox = std_pad;
  xbox.vendor = 0x045E;
  struct Case {
    const char* what;
    const DeviceCaps* caps;
    uint16_t type, code;
    int32_t value;
    uint32_t page, usage;
  };
  const Case cases[] = {
      // Kernel drivers: right stick Y on RY is HID Rz; the south button is button 1 (A).
      {"std RY", &std_pad, EV_ABS, ABS_RY, 5, 1, 0x35},
      {"std south", &std_pad, EV_KEY, BTN_SOUTH, 1, 9, 1},
      {"std north is the top button", &std_pad, EV_KEY, BTN_NORTH, 1, 9, 4},
      {"xbox north is labelled X", &xbox, EV_KEY, BTN_NORTH, 1, 9, 3},
      {"std select", &std_pad, EV_KEY, BTN_SELECT, 1, 9, 9},
      // Generic HID joysticks keep their HID usages and button numbers.
      {"generic RY", &generic, EV_ABS, ABS_RY, 5, 1, 0x34},
      {"generic third button", &generic, EV_KEY, BTN_TRIGGER + 2, 1, 9, 3},
      {"brake", &generic, EV_ABS, ABS_BRAKE, 5, 2, 0xC5},
  };
  for (const auto& c : cases) {
    Decoder d(DeviceKind::Gamepad, *c.caps, 3);
    std::vector<RawInput> got;
    d.feed(input_event{{}, c.type, c.code, c.value}, [&](const RawInput& r) { got.push_back(r); });
    ASSERT_EQ(got.size(), 1u) << c.what;
    EXPECT_EQ(got[0].page, c.page) << c.what;
    EXPECT_EQ(got[0].usage, c.usage) << c.what;
    EXPECT_EQ(got[0].device, 3u) << c.what;
  }
}

TEST(EvdevCodes, DroppedEventsStartTheTouchSurfaceFromNothing) {
  DeviceCaps c;
  c.abs[ABS_MT_SLOT] = {0, 1, 0};
  c.abs[ABS_MT_POSITION_X] = {0, 100, 0};
  c.abs[ABS_MT_POSITION_Y] = {0, 100, 0};
  Decoder d(DeviceKind::Touchpad, c, 1);
  std::vector<RawInput> frames;
  auto sink = [&](const RawInput& r) { frames.push_back(r); };
  for (auto [t, code, v] : std::initializer_list<std::tuple<uint16_t, uint16_t, int32_t>>{
           {EV_ABS, ABS_MT_TRACKING_ID, 4},
           {EV_ABS, ABS_MT_POSITION_X, 50},
           {EV_SYN, SYN_REPORT, 0},
           {EV_SYN, SYN_DROPPED, 0},
           {EV_ABS, ABS_MT_POSITION_X, 70},
           {EV_SYN, SYN_REPORT, 0},
           {EV_SYN, SYN_REPORT, 0}})
    d.feed(input_event{{}, t, code, v}, sink);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].values, (std::vector<double>{4, 4, 0.5, 0}));
  EXPECT_TRUE(frames[1].values.empty());
}
