#include "input/gamepad.h"

#include <gtest/gtest.h>

using namespace purrlin::input;
using PlatformRecord = purrlin::platform::RawInput;
using P = ControllerProfile;

namespace {

PlatformRecord added(uint32_t device, uint16_t vendor, uint16_t product, bool common = false) {
  PlatformRecord r{.kind = PlatformRecord::Kind::Attached};
  r.device = device;
  r.vendor = vendor;
  r.product = product;
  r.common_buttons = common;
  return r;
}
PlatformRecord removed(uint32_t device) {
  PlatformRecord r{.kind = PlatformRecord::Kind::Detached};
  r.device = device;
  return r;
}
PlatformRecord usage(uint32_t device, uint32_t page, uint32_t u, int32_t v, int32_t min = 0,
                     int32_t max = 1) {
  PlatformRecord r{.kind = PlatformRecord::Kind::Usage};
  r.device = device;
  r.page = page;
  r.usage = u;
  r.value = v;
  r.min = min;
  r.max = max;
  return r;
}

// The reader with a clock the test turns and a keyboard the test presses.
struct Bench {
  GamepadState state;
  std::atomic<bool> paused{false};
  uint64_t now = 10000;
  std::optional<uint64_t> last_key;
  std::vector<GamepadSnapshot> sent;
  GamepadReader reader{state, paused, [this](const GamepadSnapshot& s) { sent.push_back(s); },
                       [this](uint64_t ms) { return last_key && now - *last_key <= ms; }};
  void feed(const PlatformRecord& r) { state.on_record(r, now, paused.load()); }
  void pass() { reader.pass(now); }
};

}  // namespace

TEST(Gamepad, ProfilesByVendorAndProduct) {
  struct Case {
    uint16_t vendor, product;
    P profile;
  };
  const Case cases[] = {
      {0x256F, 0xC62E, P::NotGamepad},
      {0x046D, 0xC603, P::NotGamepad},
      {0x046D, 0xC603 + 79, P::NotGamepad},
      {0x046D, 0xC603 + 80, P::Generic},
      {0x054C, 0x0CE6, P::DualSense},
      {0x054C, 0x0DF2, P::DualSense},
      {0x054C, 0x09CC, P::DualShock4},
      {0x054C, 0x0268, P::OtherSony},
      {0x057E, 0x2009, P::SwitchPro},
      {0x057E, 0x2006, P::Generic},
      {0x045E, 0x0B13, P::Xbox},
      {0x045E, 0x028E, P::Generic},
      {0x28DE, 0x1142, P::SteamA},
      {0x28DE, 0x1304, P::SteamB},
      {0x28DE, 0x1306, P::Generic},
      {0x1234, 0x0001, P::Generic},
  };
  for (const auto& c : cases)
    EXPECT_EQ(controller_profile(c.vendor, c.product), c.profile) << c.vendor << ":" << c.product;
}

TEST(Gamepad, AxisNormalisation) {
  struct Case {
    int32_t v, min, max;
    bool inverted;
    float stick;
  };
  const Case sticks[] = {
      {128 + 13, 0, 255, false, 0},  // 10 % deflection is inside the dead zone
      {255, 0, 255, false, 1},          {0, 0, 255, false, -1}, {0, 0, 255, true, 1},
      {32767, -32768, 32767, false, 1}, {5, 5, 6, false, 0},  // a range of 1 reads nothing
  };
  for (const auto& c : sticks)
    EXPECT_FLOAT_EQ(normalize_stick(c.v, c.min, c.max, c.inverted), c.stick) << c.v;
  EXPECT_NEAR(normalize_stick(255 * 3 / 4, 0, 255, false), (0.5f - 0.18f) / 0.82f, 0.01f);
  EXPECT_FLOAT_EQ(normalize_trigger(25, 0, 255), 0);
  EXPECT_FLOAT_EQ(normalize_trigger(255, 0, 255), 1);
  EXPECT_NEAR(normalize_trigger(1023 / 2, 0, 1023), (0.5f - 0.1f) / 0.9f, 0.01f);
  EXPECT_FLOAT_EQ(normalize_trigger(1, 0, 1), 0);
}

TEST(Gamepad, HatCombinations) {
  const uint16_t want[] = {64, 576, 512, 640, 128, 384, 256, 320};
  for (int32_t v = 0; v < 8; ++v) EXPECT_EQ(hat_bits(v, 0, 7), want[v]) << v;
  EXPECT_EQ(hat_bits(8, 0, 7), 0);
  EXPECT_EQ(hat_bits(1, 1, 8), 64);  // counted from the logical minimum
  EXPECT_EQ(hat_bits(-1, 0, 7), 0);
}

TEST(Gamepad, ButtonTablesByProfile) {
  struct Case {
    P profile;
    bool common;
    uint32_t n;
    uint16_t bit;
    int trigger;
  };
  const Case cases[] = {
      {P::DualSense, false, 2, pad::A, 0}, {P::DualSense, false, 1, pad::X, 0},
      {P::DualSense, false, 7, 0, 1},      {P::DualShock4, false, 10, pad::START, 0},
      {P::Xbox, false, 4, pad::X, 0},      {P::Xbox, false, 12, pad::START, 0},
      {P::Xbox, false, 3, 0, 0},           {P::Xbox, false, 7, pad::LB, 0},
      {P::Generic, false, 3, pad::X, 0},   {P::SwitchPro, false, 8, 0, 2},
      {P::Generic, false, 11, 0, 0},       {P::DualSense, true, 1, pad::A, 0},
  };
  for (const auto& c : cases) {
    auto b = pad_button(c.profile, c.common, c.n);
    EXPECT_EQ(b.bit, c.bit) << int(c.profile) << " button " << c.n;
    EXPECT_EQ(b.trigger, c.trigger) << int(c.profile) << " button " << c.n;
  }
}

TEST(Gamepad, XboxWithPedalsTakesTriggersFromThemAndTheRightStickFromZ) {
  PadDevice d{.profile = P::Xbox};
  d.update(1, 0x32, 255, 0, 255);  // Z
  d.update(1, 0x35, 0, 0, 255);    // Rz, inverted: up
  d.update(1, 0x33, 255, 0, 255);  // Rx, not used for the triggers
  d.update(2, 0xC5, 1023, 0, 1023);
  d.update(2, 0xC4, 0, 0, 1023);
  auto s = compose(d);
  EXPECT_FLOAT_EQ(s.rx, 1);
  EXPECT_FLOAT_EQ(s.ry, 1);
  EXPECT_FLOAT_EQ(s.lt, 1);
  EXPECT_FLOAT_EQ(s.rt, 0);

  PadDevice sony{.profile = P::DualSense};
  sony.update(1, 0x33, 255, 0, 255);  // Rx is the left trigger
  sony.update(9, 8, 1, 0, 1);         // the right trigger's button, its axis at rest
  s = compose(sony);
  EXPECT_FLOAT_EQ(s.lt, 1);
  EXPECT_FLOAT_EQ(s.rt, 1);
  EXPECT_FLOAT_EQ(s.rx, 0);

  PadDevice plain{.profile = P::Generic};
  plain.update(1, 0x33, 0, 0, 255);  // without Z and Rz, Rx/Ry are the right stick
  s = compose(plain);
  EXPECT_FLOAT_EQ(s.rx, -1);
  EXPECT_FLOAT_EQ(s.lt, 0);
}

TEST(Gamepad, ChangedThresholds) {
  GamepadSnapshot a, b;
  b.lx = 0.024f;
  EXPECT_FALSE(snapshot_changed(a, b));
  b.lx = 0.025f;
  EXPECT_TRUE(snapshot_changed(a, b));
  b = {};
  b.rt = 0.039f;
  EXPECT_FALSE(snapshot_changed(a, b));
  b.rt = 0.04f;
  EXPECT_TRUE(snapshot_changed(a, b));
  b = {};
  b.active = true;
  EXPECT_TRUE(snapshot_changed(a, b));
}

TEST(Gamepad, KeyboardTakesOverAfterTheStickRests) {
  Bench b;
  b.feed(added(1, 0x045E, 0x0B13));
  b.pass();
  EXPECT_TRUE(b.sent.empty());  // no input yet: nothing to say
  b.feed(usage(1, 1, 0x30, 255, 0, 255));
  b.pass();
  ASSERT_EQ(b.sent.size(), 1u);
  EXPECT_TRUE(b.sent.back().active);
  b.feed(usage(1, 1, 0x30, 128, 0, 255));  // back to rest
  b.now += 3000;
  b.pass();
  EXPECT_TRUE(b.sent.back().active);  // resting 3 s, no typing: still in use
  b.last_key = b.now;                 // typing
  b.pass();
  EXPECT_FALSE(b.sent.back().active);
  b.feed(usage(1, 1, 0x31, 0, 0, 255));  // the stick again
  b.pass();
  EXPECT_TRUE(b.sent.back().active);
  EXPECT_FLOAT_EQ(b.sent.back().ly, 1);
}

TEST(Gamepad, IdleFor14SecondsIsNotInUse) {
  Bench b;
  b.feed(added(1, 0x1234, 1));
  b.feed(usage(1, 9, 1, 1));
  b.feed(usage(1, 9, 1, 0));
  b.pass();
  EXPECT_TRUE(b.sent.back().active);
  b.now += 13999;
  b.pass();
  EXPECT_EQ(b.sent.size(), 1u);
  b.now += 1;
  b.pass();
  EXPECT_FALSE(b.sent.back().active);
}

TEST(Gamepad, UnpluggedWithAButtonHeldSendsNeutral) {
  Bench b;
  b.feed(added(1, 0x054C, 0x0CE6));
  b.feed(usage(1, 9, 2, 1));
  b.pass();
  EXPECT_EQ(b.sent.back().buttons, pad::A);
  b.feed(removed(1));
  b.pass();
  EXPECT_EQ(b.sent.back(), GamepadSnapshot{});
}

TEST(Gamepad, PauseSendsOneZeroSnapshot) {
  Bench b;
  b.feed(added(1, 0x1234, 1));
  b.feed(usage(1, 9, 1, 1));
  b.pass();
  b.paused = true;
  b.pass();
  b.feed(usage(1, 9, 2, 1));  // ignored while paused
  b.pass();
  ASSERT_EQ(b.sent.size(), 2u);
  EXPECT_EQ(b.sent[1], GamepadSnapshot{});
}

TEST(Gamepad, NotGamepadsProduceNothing) {
  Bench b;
  b.feed(added(1, 0x256F, 0xC62E));
  b.feed(added(2, 0x046D, 0xC603 + 5));
  b.feed(usage(1, 9, 1, 1));
  b.feed(usage(2, 1, 0x30, 255, 0, 255));
  b.pass();
  EXPECT_TRUE(b.sent.empty());
  EXPECT_EQ(b.state.view().devices, 0u);
}

TEST(Gamepad, AStillPadNeverTakesOverTheOneInUse) {
  Bench b;
  b.feed(added(1, 0x1234, 1));
  b.feed(added(2, 0x1234, 2));
  b.feed(usage(1, 9, 1, 1));
  b.feed(usage(2, 1, 0x30, 128, 0, 255));  // neutral report of the other pad
  EXPECT_EQ(b.state.view().snapshot.buttons, pad::A);
  b.feed(usage(2, 9, 4, 1));  // the other pad shows input: it takes over
  EXPECT_EQ(b.state.view().snapshot.buttons, pad::Y);
}

TEST(Gamepad, SnapshotJson) {
  GamepadSnapshot s{.active = true,
                    .lx = 0.1f,
                    .ly = -1,
                    .rx = 0,
                    .ry = 0.5f,
                    .lt = 1,
                    .rt = 0,
                    .buttons = 1024 + 1};
  EXPECT_EQ(
      serialize_gamepad_snapshot(s),
      R"({"active":true,"lx":0.1,"ly":-1.0,"rx":0.0,"ry":0.5,"lt":1.0,"rt":0.0,"buttons":1025})");
}
