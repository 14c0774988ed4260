#include "wardrobe/state.h"

#include <gtest/gtest.h>

#include <set>

#include "mcp_protocol/data_dir.h"

using namespace purrlin;
using namespace purrlin::wardrobe;

namespace {

constexpr std::string_view SKIN =
    R"({"id":"a","shortCode":"PL-A","name":"A","skin":{"id":"a","name":"A","furColor":"#111111"}})";

std::string with_skin(std::string_view extra) {
  std::string s(SKIN);
  s.insert(s.size() - 1, std::string(",") + std::string(extra));
  return R"({"importedSkins":[)" + s + "]}";
}

}  // namespace

TEST(WardrobeReader, EmptyObjectWritesTheDefaultKeysInOrder) {
  auto s = read_wardrobe_state("{}");
  ASSERT_TRUE(s) << s.error();
  EXPECT_EQ(wardrobe_json_compact(*s),
            R"({"plazaBaseUrl":"https://purrlin.app/skins","activeAccessories":{"face":null,)"
            R"("headTop":null,"headset":false,"neck":null},"activeAssetSkinId":null,)"
            R"("importedSkins":[],"importedAccessories":[]})");
}

TEST(WardrobeReader, TableOfTexts) {
  struct Case {
    std::string text;
    bool ok;
    std::string error_part;  // part of the error text when refused
  };
  const Case cases[] = {
      {with_skin(R"("hasSprite2D":true,"hasSprite2d":true)"), false,
       "duplicate field `hasSprite2D`"},
      {with_skin(R"("hasGlb3d":true,"hasGlb3D":false)"), false, "duplicate field `hasGlb3D`"},
      {with_skin(R"("hasCustomParts2d":true)"), true, ""},
      {R"({"plazaBaseUrl":"a","plazaBaseUrl":"b"})", false, "duplicate field `plazaBaseUrl`"},
      {R"({"activeAccessories":{"face":1,"face":2}})", false, "duplicate field `face`"},
      {R"({"importedAccessories":[{"id":"x","slot":"face","accessoryId":"y"}]})", false,
       "missing field `name`"},
      {R"({"importedAccessories":[{"id":"x","slot":"face","accessoryId":"y","name":"n","color":5}]})",
       false, "invalid type"},
      // A field the start-up repair can stand in for keeps its default; the rest reads.
      {R"({"skinAssetOwners":{"3d:black":7}})", true, ""},
      {R"({"unknown":[1,2],"activeAccessories":[1]})", true, ""},
      {R"(["https://x.example",null,"s1"])", true, ""},
      {R"(["a","b","c","d","e","f","g","h"])", false, "invalid length"},
      {with_skin(R"("importedAt":-1)"), false, "invalid"},
      {"{} x", false, "trailing"},
  };
  for (const auto& c : cases) {
    auto r = read_wardrobe_state(c.text);
    EXPECT_EQ(bool(r), c.ok) << c.text;
    if (!r && !c.ok) {
      EXPECT_NE(r.error().find(c.error_part), std::string::npos) << r.error();
    }
  }
}

TEST(WardrobeReader, DefaultsOfRecordsAndTheTwinSpelling) {
  auto s = read_wardrobe_state(
      with_skin(R"("hasCustomParts2d":true,"importedAt":18446744073709551615)"));
  ASSERT_TRUE(s) << s.error();
  const auto& skin = s->importedSkins.at(0);
  EXPECT_EQ(skin.preferredMode, "3d");
  EXPECT_EQ(skin.dimensions, (std::vector<std::string>{"3d", "2d"}));
  EXPECT_EQ(skin.accessories, default_active_accessories());
  EXPECT_TRUE(skin.hasCustomParts2D);
  EXPECT_EQ(skin.importedAt, 18446744073709551615ull);

  auto a = read_wardrobe_state(
      R"({"importedAccessories":[{"id":"x","slot":"face","accessoryId":"y","name":"n"}]})");
  ASSERT_TRUE(a) << a.error();
  EXPECT_EQ(a->importedAccessories.at(0).importedAt, 0u);
  // Every field of an accessory is written, null when empty; the maps only when they hold keys.
  auto text = wardrobe_json_compact(*a);
  EXPECT_NE(text.find(R"({"id":"x","sourceSkinId":null,"dimension":null,"slot":"face",)"
                      R"("accessoryId":"y","name":"n","shortCode":null,"communityMode":null,)"
                      R"("hasCommunitySpec":false,"color":null,"accent":null,"transform":null,)"
                      R"("hasCustomImage":false,"imageHash":null,"importedAt":0})"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("skinAccessories"), std::string::npos);
}

TEST(WardrobeReader, ArrayFormAndRoundTrip) {
  auto s = read_wardrobe_state(
      R"(["https://x.example",{"headTop":"halo"},"s1",{"3d:black":{"face":"f"}},{"3d:black":"s1"}])");
  ASSERT_TRUE(s) << s.error();
  EXPECT_EQ(s->plazaBaseUrl, "https://x.example");
  EXPECT_EQ(s->activeAssetSkinId, "s1");
  EXPECT_EQ(s->skinAssetOwners.at("3d:black"), "s1");
  auto again = read_wardrobe_state(wardrobe_json_compact(*s));
  ASSERT_TRUE(again);
  EXPECT_EQ(wardrobe_json_compact(*again), wardrobe_json_compact(*s));
}

TEST(WardrobeRules, ImportedSkinMode) {
  struct Case {
    std::string extra;
    std::string mode;
  };
  const Case cases[] = {
      {R"("hasSprite2D":true,"hasGlb3D":true)", "2d"},
      {R"("characterKind":"sprite_2d","hasGlb3D":true)", "2d"},
      {R"("hasProcedural3D":true,"preferredMode":"2d")", "3d"},
      {R"("characterKind":"glb_3d","preferredMode":"2d")", "3d"},
      {R"("hasCustomParts3D":true,"preferredMode":"2d")", "3d"},
      {R"("hasCustomParts2D":true)", "2d"},
      {R"("hasCustomParts2D":true,"hasCustomParts3D":true,"shortCode2":"x","preferredMode":"3d","dimensions":["2d"])",
       "2d"},
      {R"("preferredMode":"2d")", "2d"},
      {R"("dimensions":["2d"])", "2d"},
      {R"("dimensions":["2d","2d"])", "3d"},
      {"\"pinnedFirst\":false", "3d"},
  };
  for (const auto& c : cases) {
    auto s = read_wardrobe_state(with_skin(c.extra));
    ASSERT_TRUE(s) << c.extra << " " << s.error();
    EXPECT_EQ(imported_skin_mode(s->importedSkins[0]), c.mode) << c.extra;
  }
  ImportedSkin pl2d;
  pl2d.shortCode = "PL2D-ABC";
  pl2d.hasCustomParts2D = pl2d.hasCustomParts3D = true;
  EXPECT_EQ(imported_skin_mode(pl2d), "2d");
}

TEST(WardrobeRules, IdentityKeysAndHash) {
  auto acc = [](bool community, bool custom, std::optional<std::string> hash,
                std::optional<std::string> dim) {
    ImportedAccessory a;
    a.slot = "headTop";
    a.accessoryId = "witch-hat";
    a.name = "Hat";
    a.hasCommunitySpec = community;
    a.hasCustomImage = custom;
    a.imageHash = hash;
    a.dimension = dim;
    return a;
  };
  EXPECT_EQ(accessory_identity_key(acc(false, false, {}, "3d")), "builtin:3d:headTop:witch-hat");
  EXPECT_EQ(accessory_identity_key(acc(false, false, {}, std::nullopt)),
            "builtin:3d:headTop:witch-hat");
  EXPECT_EQ(accessory_identity_key(acc(true, true, "h", "2d")), "community:2d:headTop:witch-hat");
  EXPECT_EQ(accessory_identity_key(acc(false, true, "abcd", "2d")), "custom:2d:headTop:abcd");
  EXPECT_EQ(accessory_identity_key(acc(false, true, "", "2d")), "custom-name:2d:headTop:Hat");
  std::set<std::string> keys;
  EXPECT_TRUE(insert_accessory_identity_key(keys, acc(false, false, {}, "3d")));
  EXPECT_FALSE(insert_accessory_identity_key(keys, acc(false, false, {}, std::nullopt)));

  EXPECT_EQ(image_hash(""), "cbf29ce484222325");
  EXPECT_EQ(image_hash("a"), "af63dc4c8601ec8c");
  EXPECT_EQ(image_hash("foobar"), "85944171f73967e8");
}

TEST_F(DataDirTest, SaveWritesPrettyJsonWholeAndLeavesNoTemporary) {
  auto s = default_wardrobe_state();
  s.skinAccessories["3d:black"] = default_active_accessories();
  ASSERT_TRUE(save_wardrobe_state(s));
  std::string text = read("wardrobe.json");
  EXPECT_TRUE(text.starts_with("{\n  \"plazaBaseUrl\""));
  auto back = read_wardrobe_state(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(wardrobe_json_compact(*back), wardrobe_json_compact(s));
  for (const auto& e : std::filesystem::directory_iterator(data()))
    EXPECT_EQ(e.path().filename(), "wardrobe.json");
}

TEST_F(DataDirTest, SaveFailureIsReportedWithItsText) {
  std::filesystem::create_directories(data() / "wardrobe.json");  // a directory in the way
  auto r = save_wardrobe_state(default_wardrobe_state());
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("Failed to write wardrobe: ")) << r.error();
}
