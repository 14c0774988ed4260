#include "input/trackpad.h"

#include <gtest/gtest.h>

#include <cmath>

#include "input/flags.h"

using namespace purrlin::input;
using PlatformRecord = purrlin::platform::RawInput;
namespace platform = purrlin::platform;

namespace {

// A touch source the test feeds by hand.
struct Surfaces : platform::Input {
  struct Source : platform::InputSource {
    Surfaces& s;
    explicit Source(Surfaces& s) : s(s) {}
    std::expected<void, std::string> start(
        std::function<void(const PlatformRecord&)> sink) override {
      s.sink = std::move(sink);
      for (const auto& r : s.present) s.sink(r);
      return {};
    }
    void stop() override { s.sink = nullptr; }
    bool running() const override { return s.sink != nullptr; }
  };
  std::unique_ptr<platform::InputSource> open(platform::InputSourceKind) override {
    return std::make_unique<Source>(*this);
  }
  std::optional<uint32_t> buttons_down() const override { return std::nullopt; }
  std::optional<std::pair<int, int>> pointer_space() const override { return std::nullopt; }

  void plug(uint32_t device, bool builtin = true, double w = 0, double h = 0) {
    PlatformRecord r{.kind = PlatformRecord::Kind::Attached};
    r.device = device;
    r.builtin = builtin;
    r.width = w;
    r.height = h;
    present.push_back(r);
  }
  // One frame: (id, x, y from the top) per finger.
  void frame(uint32_t device, std::vector<std::array<double, 3>> fingers) {
    PlatformRecord r{.kind = PlatformRecord::Kind::Touch};
    r.device = device;
    for (auto [id, x, y] : fingers) r.values.insert(r.values.end(), {id, 4, x, y});
    sink(r);
  }
  std::vector<PlatformRecord> present;
  std::function<void(const PlatformRecord&)> sink;
};

// The reader's backend as the loop sees it.
struct FakePad : PadBackend {
  int count = 1;
  bool can_start = true;
  bool started = false;
  int starts = 0;
  std::vector<PadPoint> points;
  int start() override {
    ++starts;
    started = can_start;
    return can_start ? 0 : -1;
  }
  void stop() override { started = false; }
  int device_count() override { return started ? count : -1; }
  std::vector<PadPoint> snapshot() override { return started ? points : std::vector<PadPoint>{}; }
};

struct Loop {
  FakePad pad;
  InputFlags flags;
  std::vector<std::vector<PadPoint>> sent;
  std::vector<bool> unavailable;
  TrackpadLoop loop{pad,
                    flags.guards,
                    flags.devices,
                    true,
                    [this](const auto& p) { sent.push_back(p); },
                    [this](bool u) { unavailable.push_back(u); }};
};

}  // namespace

TEST(Trackpad, ContactFilter) {
  struct Case {
    int32_t state;
    float x, y_up;
    std::optional<std::pair<float, float>> point;
  };
  const Case cases[] = {
      {4, 0.25f, 0.75f, std::pair{0.25f, 0.25f}},
      {3, 0.5f, 0.5f, std::pair{0.5f, 0.5f}},
      {2, 0.5f, 0.5f, std::nullopt},           // hovering
      {4, 0.5f, 1.1f, std::pair{0.5f, 0.0f}},  // clamped after flipping
      {4, -0.2f, 0.5f, std::pair{0.0f, 0.5f}},
      {4, -0.3f, 0.5f, std::nullopt},  // off the surface
      {4, 0.5f, 1.3f, std::nullopt},
      {4, NAN, 0.5f, std::nullopt},
  };
  for (const auto& c : cases) {
    auto p = pad_contact(7, c.state, c.x, c.y_up);
    ASSERT_EQ(p.has_value(), c.point.has_value()) << c.state << " " << c.x << " " << c.y_up;
    if (!p) continue;
    EXPECT_EQ(p->id, 7);
    EXPECT_FLOAT_EQ(p->x, c.point->first);
    EXPECT_FLOAT_EQ(p->y, c.point->second);
  }
}

TEST(Trackpad, UsableSurfaces) {
  EXPECT_TRUE(is_usable_pad(true, 50, 100));    // built in: always
  EXPECT_FALSE(is_usable_pad(false, 50, 100));  // a mouse's touch surface, taller than wide
  EXPECT_TRUE(is_usable_pad(false, 100, 100));
  EXPECT_TRUE(is_usable_pad(false, 0, 0));  // size unknown
}

TEST(Trackpad, ClickPointWithinTheLiftWindow) {
  Surfaces s;
  s.plug(1);
  uint64_t now = 1000;
  PadContacts pad(s, [&now] { return now; });
  ASSERT_EQ(pad.start(), 0);
  s.frame(1, {{3, 0.2, 0.4}});
  s.frame(1, {});  // lifted
  now += 139;
  auto click = pad.click();
  ASSERT_TRUE(click);
  EXPECT_EQ(click->id, 3);
  EXPECT_FLOAT_EQ(click->x, 0.2f);
  EXPECT_FLOAT_EQ(click->y, 0.4f);
  now += 1;
  EXPECT_FALSE(pad.click());
  pad.stop();
  EXPECT_FALSE(pad.click());
}

TEST(Trackpad, AnIdleSecondSurfaceKeepsTheFingersOfTheFirst) {
  Surfaces s;
  s.plug(1);
  s.plug(2, false, 120, 80);
  s.plug(3, false, 40, 80);  // taller than wide: not read
  PadContacts pad(s, [] { return uint64_t(1); });
  ASSERT_EQ(pad.start(), 0);
  EXPECT_EQ(pad.device_count(), 2);
  s.frame(1, {{1, 0.5, 0.5}, {2, 0.6, 0.6}});
  s.frame(2, {});
  s.frame(3, {{9, 0.1, 0.1}});
  EXPECT_EQ(pad.snapshot().size(), 2u);
  s.frame(1, {});
  EXPECT_TRUE(pad.snapshot().empty());
}

TEST(Trackpad, NoSurfaceMeansUnavailableOnceAndSwitchingOffClearsIt) {
  Loop l;
  l.pad.can_start = false;
  EXPECT_EQ(l.loop.pass(100, 100), std::chrono::milliseconds(3000));
  l.loop.pass(3200, 3200);
  EXPECT_EQ(l.unavailable, std::vector<bool>{true});
  EXPECT_TRUE(l.flags.devices.trackpad_unavailable.load());
  EXPECT_EQ(l.pad.starts, 2);
  l.loop.set_enabled(false);
  EXPECT_EQ(l.loop.pass(3300, 3300), std::nullopt);  // waits for the switch
  EXPECT_EQ(l.unavailable, (std::vector<bool>{true, false}));
  EXPECT_TRUE(l.sent.empty());
}

TEST(Trackpad, FingersSentOnChangeOnly) {
  Loop l;
  l.pad.points = {{1, 0.5f, 0.5f}, {2, 0.25f, 0.75f}};
  EXPECT_EQ(l.loop.pass(100, 100), std::chrono::milliseconds(16));
  l.loop.pass(116, 116);
  ASSERT_EQ(l.sent.size(), 1u);
  EXPECT_EQ(l.sent[0].size(), 2u);
  l.pad.points[1].x = 0.3f;
  l.loop.pass(132, 132);
  ASSERT_EQ(l.sent.size(), 2u);
  l.pad.points.clear();
  l.loop.pass(148, 148);
  ASSERT_EQ(l.sent.size(), 3u);
  EXPECT_TRUE(l.sent[2].empty());
  EXPECT_EQ(l.loop.pass(164 + 2000, 164 + 2000), std::chrono::milliseconds(40));
}

TEST(Trackpad, PauseAndPrivateTypingStopTheReader) {
  for (auto flag : {&GuardFlags::pause_guard, &GuardFlags::private_typing}) {
    Loop l;
    l.loop.pass(100, 100);
    ASSERT_TRUE(l.pad.started);
    (l.flags.guards.*flag).store(true);
    l.pad.points = {{1, 0.5f, 0.5f}};
    EXPECT_EQ(l.loop.pass(116, 116), std::chrono::milliseconds(200));
    EXPECT_FALSE(l.pad.started);
    EXPECT_TRUE(l.sent.empty());
    EXPECT_TRUE(l.unavailable.empty());
  }
}

TEST(Trackpad, ASleepOrAChangedSurfaceCountRestartsTheReader) {
  Loop l;
  l.loop.pass(100, 100);
  EXPECT_EQ(l.pad.starts, 1);
  l.loop.pass(200, 100 + 3001);  // the wall clock jumped: the machine slept
  EXPECT_EQ(l.pad.starts, 2);
  l.loop.pass(300, 50);  // a clock set back is no sleep
  EXPECT_EQ(l.pad.starts, 2);
  l.pad.count = 2;
  l.loop.pass(200 + 19999, 60);
  EXPECT_EQ(l.pad.starts, 2);
  l.loop.pass(200 + 20000, 70);  // recounted: a surface came, read them all afresh
  EXPECT_EQ(l.pad.starts, 3);
  EXPECT_TRUE(l.pad.started);
}

TEST(Trackpad, SwitchChannelHandsOverValuesInOrder) {
  SwitchChannel ch;
  ch.send(true);
  ch.send(false);
  EXPECT_EQ(ch.recv(std::chrono::milliseconds(0)).value, true);
  EXPECT_EQ(ch.recv(std::nullopt).value, false);
  EXPECT_FALSE(ch.recv(std::chrono::milliseconds(0)).value);
  ch.close();
  EXPECT_TRUE(ch.recv(std::nullopt).closed);
}
