#include "app/tray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace purrlin::app;
using namespace std::chrono_literals;

namespace {

TEST(TrayAnchor, IconCentreAndBottomWhenNearTheMouse) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    AnchorInputs in;
    std::optional<Anchor> want;
  };
  const TrayIconRect icon{2000, 0, 44, 44, true};
  const Case cases[] = {
      {"scale 2 icon", {1000, 1100, 1117, 2.0, icon}, Anchor{1011, 1095}},
      {"96 points away is still near",
       {1011 + 96, 1095.5 - 96, 1117, 2.0, icon},
       Anchor{1011, 1095}},
      {"icon too far: the mouse", {1011 + 96.5, 1090, 1117, 2.0, icon}, Anchor{1108, 1090}},
      {"logical rect: the mouse",
       {10.5, -20.5, 1117, 2.0, TrayIconRect{2000, 0, 44, 44, false}},
       Anchor{11, -21}},
      {"empty rect: the mouse",
       {5, 6, 1117, 2.0, TrayIconRect{2000, 0, 0, 44, true}},
       Anchor{5, 6}},
      {"no screen: 900 high, scale 1",
       {20, 880, std::nullopt, std::nullopt, TrayIconRect{0, 0, 40, 40, true}},
       Anchor{20, 860}},
      {"mouse not finite", {nan, 5, 1117, 1.0, std::nullopt}, std::nullopt},
      {"huge values clamp",
       {1e12, -1e12, 1117, 1.0, std::nullopt},
       Anchor{std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()}},
  };
  for (const auto& c : cases) EXPECT_EQ(tray_anchor(c.in), c.want) << c.what;
}

TEST(TrayToggle, HideOpenMenuAndIgnoreTheClickThatClosedIt) {
  struct Case {
    MenuToggleView v;
    MenuToggle want;
  };
  const Case cases[] = {
      {{true, true, 0ms}, MenuToggle::Hide},      {{true, false, 5s}, MenuToggle::Hide},
      {{false, true, 319ms}, MenuToggle::Ignore}, {{false, true, 320ms}, MenuToggle::Show},
      {{false, false, 10ms}, MenuToggle::Show},  // opened from the pet: no wait
      {{false, false, 10s}, MenuToggle::Show},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decide_menu_toggle(c.v), c.want)
        << c.v.menu_open << c.v.menu_from_tray << " "
        << std::chrono::duration_cast<std::chrono::milliseconds>(c.v.since_hidden).count();
  }
}

TEST(TrayIcon, EmbeddedPngIs64SquareRgba) {
  auto png = tray_icon_png();
  ASSERT_GT(png.size(), 33u);
  EXPECT_EQ(png.substr(0, 8), std::string_view("\x89PNG\r\n\x1a\n", 8));
  auto be32 = [&](size_t at) {
    return uint32_t(uint8_t(png[at])) << 24 | uint32_t(uint8_t(png[at + 1])) << 16 |
           uint32_t(uint8_t(png[at + 2])) << 8 | uint8_t(png[at + 3]);
  };
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  EXPECT_EQ(be32(16), 64u);
  EXPECT_EQ(be32(20), 64u);
  EXPECT_EQ(png[24], 8);  // bit depth
  EXPECT_EQ(png[25], 6);  // RGBA
  EXPECT_EQ(png[28], 0);  // not interlaced
}

}  // namespace
