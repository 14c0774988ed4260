#include "core/event_names.h"

#include <gtest/gtest.h>

#include <set>

using namespace purrlin;

TEST(EventNames, OneNamePerEventAllInTheAppsNamespace) {
  std::set<std::string_view> seen;
  for (auto name : events::ALL) {
    EXPECT_TRUE(seen.insert(name).second) << "listed twice: " << name;
    EXPECT_TRUE(name.starts_with("nilo-")) << name;
  }
  EXPECT_EQ(events::SETTINGS, "nilo-settings");
  EXPECT_EQ(events::INPUT, "nilo-input");
}
