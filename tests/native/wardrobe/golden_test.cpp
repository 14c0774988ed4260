// "wardrobe.json" as written today, byte for byte, and read back.
#include "golden.h"

#include <gtest/gtest.h>

#include <limits>

#include "wardrobe/state.h"

using namespace purrlin;
using namespace purrlin::wardrobe;

namespace {

const std::filesystem::path DIR = GOLDEN_DIR;

WardrobeState sample_state() {
  WardrobeState s = default_wardrobe_state();
  s.activeAccessories["headTop"] = "witch-hat";
  s.activeAccessories["headset"] = true;
  s.activeAssetSkinId = "fox";
  s.skinAccessories["3d:black"] = default_active_accessories();
  s.skinAccessories["2d:fox"] = json::Value::parse(R"({"face":"glasses","extra":[1,2.5,null]})");
  s.skinAssetOwners["3d:fox"] = "fox";
  s.skinAssetOwners["2d:\"odd\" key"] = "猫";

  ImportedSkin skin;
  skin.id = "fox";
  skin.shortCode = "PL2D-FOX";
  skin.name = "Fox \"Red\"";
  skin.author = "Ann\\B";
  skin.description = "line one\nline two\t\x1f";
  skin.characterKind = "sprite_2d";
  skin.dimensions = {"2d"};
  skin.preferredMode = "2d";
  skin.skin.id = "fox";
  skin.skin.name = "Fox";
  skin.skin.furColor = "#e07020";
  skin.skin.headWidth = 1.25;
  skin.skin.tailHidden = true;
  skin.skin.spots = {{"head", 0.5, -0.25, 14, 9.5, 0.1, "#ffffff", 0.85}};
  skin.accessories = default_active_accessories();
  skin.hasCustomParts2D = true;
  skin.hasSprite2D = true;
  skin.pinnedFirst = true;
  skin.importedAt = std::numeric_limits<uint64_t>::max();

  ImportedSkin bare;  // every optional absent, the record's own defaults
  bare.id = "b";
  bare.shortCode = "PL-B";
  bare.name = "B";
  bare.skin.id = "b";
  bare.skin.name = "B";
  bare.skin.furColor = "#000";

  ImportedAccessory full;
  full.id = "acc-1";
  full.sourceSkinId = "fox";
  full.dimension = "2d";
  full.slot = "face";
  full.accessoryId = "glasses";
  full.name = "Glasses";
  full.shortCode = "PLA-1";
  full.communityMode = "sticker";
  full.hasCommunitySpec = true;
  full.color = "#123456";
  full.accent = "#abcdef";
  full.transform = json::Value::parse(R"({"y":-0.5,"x":1e-7,"scale":[1,2]})");
  full.hasCustomImage = true;
  full.imageHash = "85944171f73967e8";
  full.importedAt = 1700000000;

  ImportedAccessory minimal;
  minimal.id = "acc-2";
  minimal.slot = "neck";
  minimal.accessoryId = "bell";
  minimal.name = "Bell";

  s.importedSkins = {skin, bare};
  s.importedAccessories = {full, minimal};
  return s;
}

std::string pretty(const WardrobeState& s) {
  return json::write_pretty(wardrobe_to_ordered(s));
}

}  // namespace

TEST(WardrobeGolden, FileAndItsDefault) {
  struct Case {
    std::string name;
    WardrobeState state;
  };
  const Case cases[] = {{"wardrobe.json", sample_state()},
                        {"wardrobe_default.json", default_wardrobe_state()}};
  for (const auto& c : cases) {
    expect_golden(DIR, c.name, pretty(c.state));
    auto back = read_wardrobe_state(read_golden(DIR / c.name));
    ASSERT_TRUE(back) << c.name << ": " << back.error();
    EXPECT_EQ(pretty(*back), pretty(c.state)) << c.name;
  }
}

TEST(WardrobeGolden, PayloadIsTheCompactFormOfTheSameRecord) {
  expect_golden(DIR, "wardrobe_payload.json", wardrobe_json_compact(sample_state()));
}
