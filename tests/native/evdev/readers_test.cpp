// The readers fed through the hub from recorded input_event streams, the way real devices feed it.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "fake_watch.h"
#include "input/flags.h"
#include "input/gamepad.h"
#include "input/hid_keyboard.h"
#include "input/trackpad.h"

using namespace evdev_test;
namespace in = purrlin::input;

namespace {

template <class F>
bool eventually(F&& ok) {
  for (int i = 0; i < 2000; ++i) {
    if (ok()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return ok();
}

struct Recorded {
  std::shared_ptr<FakeWatch::Shared> shared = std::make_shared<FakeWatch::Shared>();
  std::unique_ptr<EvdevSource> source(DeviceKind kind) {
    return std::make_unique<EvdevSource>(kind, "test-reader", std::make_unique<FakeWatch>(shared));
  }
};

// The platform of the app, with its touch surfaces from recorded streams.
class RecordedInput final : public Input {
 public:
  explicit RecordedInput(Recorded& r) : r_(r) {}
  std::unique_ptr<InputSource> open(InputSourceKind kind) override {
    if (kind != InputSourceKind::Trackpad) return nullptr;
    return r_.source(DeviceKind::Touchpad);
  }
  std::optional<uint32_t> buttons_down() const override { return std::nullopt; }
  std::optional<std::pair<int, int>> pointer_space() const override { return std::nullopt; }

 private:
  Recorded& r_;
};

}  // namespace

TEST(Readers, GamepadPluggedMovedAndUnpluggedWithAButtonHeld) {
  Recorded rec;
  in::GamepadState state;
  auto source = rec.source(DeviceKind::Gamepad);
  ASSERT_TRUE(source->start([&](const RawInput& r) { state.on_record(r, 1000, false); }));
  std::atomic<bool> paused{false};
  std::vector<in::GamepadSnapshot> sent;
  in::GamepadReader reader(
      state, paused, [&](const in::GamepadSnapshot& s) { sent.push_back(s); },
      [](uint64_t) { return false; });

  int pad = plug(*rec.shared, "/dev/input/event7", gamepad_caps(0x054C, 0x0CE6));  // DualSense
  ASSERT_TRUE(eventually([&] { return state.view().devices == 1; }));
  send(pad, {{EV_ABS, ABS_X, 32767},
             {EV_ABS, ABS_RY, -32768},
             {EV_ABS, ABS_Z, 255},
             {EV_KEY, BTN_WEST, 1},
             {EV_ABS, ABS_HAT0Y, -1},
             {EV_SYN, SYN_REPORT, 0}});
  ASSERT_TRUE(
      eventually([&] { return state.view().snapshot.buttons == (in::pad::X | in::pad::UP); }));
  reader.pass(1200);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(
      in::serialize_gamepad_snapshot(sent[0]),
      R"({"active":true,"lx":1.0,"ly":0.0,"rx":0.0,"ry":1.0,"lt":1.0,"rt":0.0,"buttons":68})");

  close(pad);  // unplugged with the square button held
  ASSERT_TRUE(eventually([&] { return state.view().devices == 0; }));
  reader.pass(1300);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1], in::GamepadSnapshot{});
  source->stop();
}

TEST(Readers, TwoFingersTouchAndLift) {
  Recorded rec;
  RecordedInput input(rec);
  uint64_t now = 5000;
  in::PadContacts pad(input, [&now] { return now; });
  in::InputFlags flags;
  std::vector<std::vector<in::PadPoint>> sent;
  in::TrackpadLoop loop(
      pad, flags.guards, flags.devices, true,
      [&](const std::vector<in::PadPoint>& p) { sent.push_back(p); }, [](bool) {});

  int fd = plug(*rec.shared, "/dev/input/event4", touchpad_caps());
  loop.pass(now, 1);
  ASSERT_TRUE(loop.started());
  send(fd, {{EV_ABS, ABS_MT_SLOT, 0},
            {EV_ABS, ABS_MT_TRACKING_ID, 10},
            {EV_ABS, ABS_MT_POSITION_X, 250},
            {EV_ABS, ABS_MT_POSITION_Y, 150},
            {EV_ABS, ABS_MT_SLOT, 1},
            {EV_ABS, ABS_MT_TRACKING_ID, 11},
            {EV_ABS, ABS_MT_POSITION_X, 750},
            {EV_ABS, ABS_MT_POSITION_Y, 450},
            {EV_SYN, SYN_REPORT, 0}});
  ASSERT_TRUE(eventually([&] { return pad.snapshot().size() == 2; }));
  loop.pass(now, 2);
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_EQ(sent[0].size(), 2u);
  EXPECT_EQ(sent[0][0].id, 10);
  EXPECT_FLOAT_EQ(sent[0][0].x, 0.25f);
  EXPECT_FLOAT_EQ(sent[0][0].y, 0.25f);
  EXPECT_EQ(sent[0][1].id, 11);
  EXPECT_FLOAT_EQ(sent[0][1].x, 0.75f);
  EXPECT_FLOAT_EQ(sent[0][1].y, 0.75f);

  send(fd, {{EV_ABS, ABS_MT_SLOT, 0},
            {EV_ABS, ABS_MT_TRACKING_ID, -1},
            {EV_ABS, ABS_MT_SLOT, 1},
            {EV_ABS, ABS_MT_TRACKING_ID, -1},
            {EV_SYN, SYN_REPORT, 0}});
  ASSERT_TRUE(eventually([&] { return pad.snapshot().empty(); }));
  loop.pass(now, 3);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_TRUE(sent[1].empty());

  // A click just after the lift still has the fingers' centroid.
  now += 100;
  auto click = pad.click();
  ASSERT_TRUE(click);
  EXPECT_EQ(click->id, 10);
  EXPECT_FLOAT_EQ(click->x, 0.5f);
  EXPECT_FLOAT_EQ(click->y, 0.5f);
  now += 41;
  EXPECT_FALSE(pad.click());
  close(fd);
  loop.stop();
}

TEST(Readers, VolumeKeyFromTheKeyboardChannel) {
  Recorded rec;
  auto source = rec.source(DeviceKind::Keyboard);
  in::HidKeyboard keyboard;
  std::mutex mu;
  std::vector<in::RawInput> keys;
  int fd = plug(*rec.shared, "/dev/input/event2", keyboard_caps());
  ASSERT_TRUE(source->start([&](const RawInput& r) {
    if (r.kind != RawInput::Kind::Usage) return;
    if (auto k = keyboard.on_value(r.device, r.page, r.usage, r.value != 0)) {
      std::lock_guard lock(mu);
      keys.push_back(*k);
    }
  }));
  send(fd, {{EV_KEY, KEY_VOLUMEUP, 1},
            {EV_SYN, SYN_REPORT, 0},
            {EV_KEY, KEY_VOLUMEUP, 2},
            {EV_SYN, SYN_REPORT, 0},
            {EV_KEY, KEY_VOLUMEUP, 0},
            {EV_SYN, SYN_REPORT, 0},
            {EV_KEY, KEY_KPENTER, 1},
            {EV_SYN, SYN_REPORT, 0}});
  ASSERT_TRUE(eventually([&] {
    std::lock_guard lock(mu);
    return keys.size() == 3;
  }));
  source->stop();
  auto down = std::get<in::raw::KeyDown>(keys[0]);
  EXPECT_EQ(down.source, in::InputSource::Hid);
  EXPECT_EQ(down.vk, 175u);
  EXPECT_EQ(down.scan, 0xE9u);
  EXPECT_EQ(std::get<in::raw::KeyUp>(keys[1]).vk, 175u);
  EXPECT_EQ(std::get<in::raw::KeyDown>(keys[2]).vk, 269u);
  close(fd);
}

TEST(Readers, WithoutReadAccessAReaderIsOffAndSaysWhy) {
  Recorded rec;
  rec.shared->access = {.known = true,
                        .present = true,
                        .readable = 0,
                        .unreadable = 3,
                        .in_input_group = false,
                        .user = "alice"};
  auto source = rec.source(DeviceKind::Gamepad);
  auto r = source->start([](const RawInput&) {});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "cannot read /dev/input/event*: user alice is not in the input group");
  EXPECT_FALSE(source->running());
  rec.shared->access = {.known = true, .present = false};
  EXPECT_EQ(rec.source(DeviceKind::Keyboard)->start([](const RawInput&) {}).error(),
            "this machine has no /dev/input");
}
