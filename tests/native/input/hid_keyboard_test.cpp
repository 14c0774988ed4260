#include "input/hid_keyboard.h"

#include <gtest/gtest.h>

using namespace purrlin::input;

TEST(HidKeyboard, UsageTable) {
  struct Case {
    uint32_t page, usage;
    std::optional<uint32_t> vk;
  };
  const Case cases[] = {
      {7, 4, 65},
      {7, 29, 90},
      {7, 30, 49},
      {7, 39, 48},
      {7, 40, 13},
      {7, 88, 269},
      {7, 50, 220},
      {7, 49, 220},
      {7, 58, 112},
      {7, 69, 123},
      {7, 89, 97},
      {7, 98, 96},
      {7, 57, 20},
      {7, 231, 92},
      {7, 0, std::nullopt},
      {7, 70, std::nullopt},
      {7, 100, std::nullopt},
      {7, 232, std::nullopt},
      {12, 0xE9, 175},
      {12, 0xEA, 174},
      {12, 0xE2, 173},
      {12, 0x29F, 322},
      {12, 0x6F, 321},
      {12, 0x40, std::nullopt},
      {1, 0x9B, 325},
      {1, 0x30, std::nullopt},
      {9, 1, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(usage_vk(c.page, c.usage), c.vk) << c.page << ":" << c.usage;
}

TEST(HidKeyboard, BackoffSteps) {
  const int want[] = {2, 2, 4, 8, 16, 30, 60, 60};
  for (uint32_t i = 0; i < std::size(want); ++i) EXPECT_EQ(backoff_seconds(i), want[i]) << i;
  EXPECT_EQ(backoff_seconds(100000), 60);
}

TEST(HidKeyboard, EnvironmentSwitch) {
  struct Case {
    const char* value;
    bool off;
  };
  const Case cases[] = {{" Yes ", true}, {"1", true},      {"TRUE", true},
                        {"on", true},    {"0", false},     {"no", false},
                        {"", false},     {nullptr, false}, {"yes please", false}};
  for (const auto& c : cases)
    EXPECT_EQ(hid_disabled_by(c.value), c.off) << (c.value ? c.value : "unset");
}

TEST(HidKeyboard, ModifierRulesFirstMatchDecides) {
  const int64_t page7 = int64_t(7) << 32;
  const std::vector<ModifierPair> rules = {
      {page7 + 57, page7 + 224},                 // Caps Lock sends left Control
      {page7 + 226, (int64_t(0xFF) << 32) + 3},  // left Alt sends something off the keyboard
      {page7 + 57, page7 + 225},                 // a later rule for Caps Lock is not read
  };
  EXPECT_EQ(mapped_modifier_usage(rules, 57), 224u);
  EXPECT_EQ(mapped_modifier_usage(rules, 226), 0u);
  EXPECT_EQ(mapped_modifier_usage(rules, 227), 227u);
  EXPECT_EQ(mapped_modifier_usage({}, 57), 57u);
}

TEST(HidKeyboard, RemappedModifierKeepsItsKeyUntilReleased) {
  const int64_t page7 = int64_t(7) << 32;
  std::vector<ModifierPair> rules = {{page7 + 57, page7 + 224}, {page7 + 226, 0}};
  HidKeyboard kb(
      [&rules](uint32_t, uint32_t usage) { return mapped_modifier_usage(rules, usage); });

  auto down = kb.on_value(5, 7, 57, true);
  ASSERT_TRUE(down);
  EXPECT_EQ(std::get<raw::KeyDown>(*down).vk, 162u);
  EXPECT_EQ(std::get<raw::KeyDown>(*down).scan, 57u);
  EXPECT_EQ(std::get<raw::KeyDown>(*down).source, InputSource::Hid);
  rules.clear();  // the user changes the mapping while the key is held
  auto up = kb.on_value(5, 7, 57, false);
  ASSERT_TRUE(up);
  EXPECT_EQ(std::get<raw::KeyUp>(*up).vk, 162u);

  rules = {{page7 + 226, (int64_t(12) << 32) + 0xE9}};
  EXPECT_FALSE(kb.on_value(5, 7, 226, true));  // remapped to no key: nothing

  // A keyboard unplugged while its remapped key is held: the release is the key itself.
  rules = {{page7 + 57, page7 + 224}};
  ASSERT_TRUE(kb.on_value(6, 7, 57, true));
  kb.device_removed(6);
  auto released = kb.on_value(6, 7, 57, false);
  ASSERT_TRUE(released);
  EXPECT_EQ(std::get<raw::KeyUp>(*released).vk, 20u);
}
