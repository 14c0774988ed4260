#include "platform/pending_geometry.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/geometry.h"

using purrlin::platform::PendingGeometry;
using purrlin::platform::Size;

namespace {

struct Case {
  const char* name;
  std::vector<Size> asked;  // from a window of 420 x 440
  std::vector<Size> reports;
  std::optional<Size> stands;
};

}  // namespace

TEST(PendingGeometry, TheWindowStandsAsLastAskedUntilTheWindowManagerSaysOtherwise) {
  const Size base{420, 440}, stage{890, 440}, bubbles{890, 470}, other{600, 300};
  const std::vector<Case> cases = {
      {"nothing asked", {}, {base}, std::nullopt},
      {"asked, not yet reported", {stage}, {}, stage},
      {"asked and reported", {stage}, {stage}, std::nullopt},
      // The stage's resize lands after the bubbles asked for more: the window is still growing.
      {"an older request lands", {stage, bubbles}, {stage}, bubbles},
      {"an older request and the old size again",
       {stage, bubbles},
       {base, stage, stage, stage},
       bubbles},
      {"both land", {stage, bubbles}, {stage, bubbles}, std::nullopt},
      {"the newest lands first", {stage, bubbles}, {bubbles}, std::nullopt},
      // A move's notice carries the size from before the resize.
      {"the old size reported by a move", {stage}, {base}, stage},
      {"the old size more often than requests explain",
       {stage},
       {base, base, base, base},
       std::nullopt},
      {"a size of the window manager's own, once", {stage}, {other}, stage},
      {"a size of the window manager's own, twice", {stage}, {other, other}, std::nullopt},
  };
  for (const auto& c : cases) {
    PendingGeometry<Size> p;
    for (const auto& s : c.asked) p.asked(s, base);
    for (const auto& s : c.reports) p.reported(s);
    EXPECT_EQ(p.current(), c.stands) << c.name;
  }
}

TEST(PendingGeometry, ANewRequestAfterTheLastLandedStartsAfresh) {
  PendingGeometry<Size> p;
  p.asked({890, 440}, {420, 440});
  p.reported({600, 300});
  p.reported({890, 440});
  // The earlier foreign report does not count against the next request.
  p.asked({890, 470}, {890, 440});
  p.reported({1, 1});
  EXPECT_EQ(p.current(), (std::optional<Size>{{890, 470}}));
}
