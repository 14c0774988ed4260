#include "wardrobe/repair.h"

#include <gtest/gtest.h>

#include "mcp_protocol/data_dir.h"
#include "wardrobe/files.h"
#include "wardrobe/sets.h"

using namespace purrlin;
using namespace purrlin::wardrobe;

namespace {

ImportedAccessory builtin(std::string dim, std::string slot, std::string id) {
  ImportedAccessory a;
  a.id = "acc-" + dim + "-" + slot + "-" + id;
  a.dimension = dim;
  a.slot = slot;
  a.accessoryId = id;
  a.name = id;
  return a;
}

ImportedSkin skin(std::string id, std::string mode) {
  ImportedSkin s;
  s.id = id;
  s.shortCode = "PL-X";
  s.name = id;
  s.preferredMode = mode;
  s.dimensions = {mode};
  s.skin.id = id;
  s.skin.furColor = "#222222";
  s.accessories = default_active_accessories();
  return s;
}

json::Value set_of(std::string_view text) {
  return json::Value::parse(text);
}

}  // namespace

TEST_F(DataDirTest, NoFileGivesDefaultsAndWritesNothing) {
  auto s = normalize_wardrobe_at_startup();
  EXPECT_EQ(wardrobe_json_compact(s), wardrobe_json_compact(default_wardrobe_state()));
  EXPECT_FALSE(exists("wardrobe.json"));
}

namespace {
// What lies aside as "wardrobe.json.corrupt-*", or nothing.
std::optional<std::string> kept_aside(const std::filesystem::path& dir) {
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename().string().starts_with("wardrobe.json.corrupt-"))
      return files::read_file(e.path(), 2 * files::STORED_FILE_MAX).value();
  return std::nullopt;
}
}  // namespace

// A file that does not read is kept aside before anything can be saved over it.
TEST_F(DataDirTest, UnreadableFileIsSetAsideNotLost) {
  auto s = default_wardrobe_state();
  s.importedSkins.push_back(skin("mine", "3d"));
  const std::string good = json::write_pretty(wardrobe_to_ordered(s));
  const std::string cases[] = {
      R"({"importedSkins":[{"id":"x"}]})",
      // One byte that is not UTF-8 inside a skin's name.
      std::string(good).replace(good.find("\"name\": \"mine\"") + 10, 1, "\xff"),
      // Over the stored-file cap.
      good + std::string(files::STORED_FILE_MAX, ' '),
  };
  for (const auto& text : cases) {
    SCOPED_TRACE(text.substr(0, 60));
    std::filesystem::remove_all(data());
    write("wardrobe.json", text);
    auto loaded = normalize_wardrobe_at_startup();
    EXPECT_TRUE(loaded.importedSkins.empty());
    EXPECT_EQ(kept_aside(data()), text);
  }
}

// One field that does not read, or an address the wardrobe could never open, is repaired; the
// skins stay and nothing is set aside.
TEST_F(DataDirTest, OneBadFieldIsRepairedAndTheRestKept) {
  auto s = default_wardrobe_state();
  s.importedSkins.push_back(skin("mine", "3d"));
  s.activeAssetSkinId = "mine";
  const std::string good = json::write_pretty(wardrobe_to_ordered(s));
  const std::string url = "\"plazaBaseUrl\": \"" + std::string(DEFAULT_PLAZA_BASE_URL) + "\"";
  ASSERT_NE(good.find(url), std::string::npos);
  auto with = [&](std::string_view member) {
    return std::string(good).replace(good.find(url), url.size(), member);
  };
  struct Case {
    std::string text;
    std::optional<std::string> asset_skin;
  };
  const Case cases[] = {
      {with(R"x("plazaBaseUrl": "javascript:alert(document.cookie)")x"), "mine"},
      {with(R"("plazaBaseUrl": "http://skins.example.net")"), "mine"},
      {with(R"("plazaBaseUrl": 5)"), "mine"},
      {with(R"("plazaBaseUrl": ["https://skins.example"])"), "mine"},
      {with(R"("plazaBaseUrl": null, "skinAssetOwners": 7, "skinAccessories": [])"), "mine"},
      {std::string(good).replace(good.find("\"activeAssetSkinId\": \"mine\""),
                                 std::string("\"activeAssetSkinId\": \"mine\"").size(),
                                 "\"activeAssetSkinId\": {}"),
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::filesystem::remove_all(data());
    write("wardrobe.json", c.text);
    auto loaded = normalize_wardrobe_at_startup();
    ASSERT_EQ(loaded.importedSkins.size(), 1u);
    EXPECT_EQ(loaded.importedSkins[0].id, "mine");
    EXPECT_EQ(loaded.plazaBaseUrl, DEFAULT_PLAZA_BASE_URL);
    EXPECT_EQ(loaded.activeAssetSkinId, c.asset_skin);
    EXPECT_EQ(kept_aside(data()), std::nullopt);
  }
}

TEST(WardrobeRepair, PlazaAddressCases) {
  struct Case {
    std::string stored, want;
  };
  const Case cases[] = {
      {" // ", std::string(DEFAULT_PLAZA_BASE_URL)},
      {"", std::string(DEFAULT_PLAZA_BASE_URL)},
      {"http://127.0.0.1:5179/", std::string(DEFAULT_PLAZA_BASE_URL)},
      {"http://127.0.0.1:5179", std::string(DEFAULT_PLAZA_BASE_URL)},
      {"https://skins.example/x/", "https://skins.example/x/"},
      {" http://127.0.0.1:5180 ", " http://127.0.0.1:5180 "},
  };
  for (const auto& c : cases) {
    auto s = default_wardrobe_state();
    s.plazaBaseUrl = c.stored;
    repair_wardrobe_state(s);
    EXPECT_EQ(s.plazaBaseUrl, c.want) << c.stored;
  }
}

TEST(WardrobeRepair, DimensionsDuplicatesAndActiveSet) {
  auto s = default_wardrobe_state();
  s.activeAccessories = json::Value::array();
  s.importedSkins = {skin("cat-3d", "3d")};
  auto a = builtin("3d", "face", "x");
  a.dimension.reset();
  a.sourceSkinId = "gone-2d";
  auto b = a;
  b.sourceSkinId.reset();
  auto c = a;
  c.accessoryId = "y";
  c.sourceSkinId = "cat-3d";
  auto d1 = builtin("3d", "headTop", "halo"), d2 = d1;
  d2.name = "second";
  s.importedAccessories = {a, b, c, d1, d2};
  repair_wardrobe_state(s);
  EXPECT_EQ(s.activeAccessories, default_active_accessories());
  ASSERT_EQ(s.importedAccessories.size(), 4u);
  EXPECT_EQ(s.importedAccessories[0].dimension, "2d");
  EXPECT_EQ(s.importedAccessories[1].dimension, "3d");
  EXPECT_EQ(s.importedAccessories[2].dimension, "3d");
  EXPECT_EQ(s.importedAccessories[3].name, "halo");  // the first of the two twins stays
}

TEST_F(DataDirTest, StartupPrunesASkinsDanglingReferenceAndSaves) {
  auto s = default_wardrobe_state();
  auto sk = skin("night-3d", "3d");
  sk.accessories["headTop"] = "witch-hat";
  sk.accessories["headTopColor"] = "#000000";
  sk.accessories["transforms"] = set_of(R"({"headTop":{"x":1}})");
  s.importedSkins = {sk};
  s.importedAccessories = {builtin("2d", "headTop", "witch-hat")};
  s.skinAccessories["2d:black"] = set_of(R"({"headTop":"gone"})");
  s.skinAssetOwners["2d:black"] = "night-3d";
  s.skinAccessories["x:black"] = set_of(R"({"headTop":"witch-hat"})");
  s.activeAccessories = set_of(R"({"headTop":" gone ","face":"gone"})");
  ASSERT_TRUE(save_wardrobe_state(s));
  ASSERT_TRUE(save_wardrobe_thumb_file("cat-3d-night-3d", "data:image/png;base64,AA"));
  ASSERT_TRUE(save_wardrobe_thumb_file("cat-2d-night-3d-x", "data:image/png;base64,AA"));
  ASSERT_TRUE(save_wardrobe_thumb_file("cat-3d-other", "data:image/png;base64,AA"));

  auto r = normalize_wardrobe_at_startup();
  EXPECT_EQ(r.importedSkins[0].accessories, default_active_accessories());
  EXPECT_FALSE(r.skinAccessories.contains("2d:black"));
  EXPECT_FALSE(r.skinAssetOwners.contains("2d:black"));
  // No dimension in the key: the 2D-only record still counts.
  EXPECT_EQ(r.skinAccessories.at("x:black")["headTop"], "witch-hat");
  // A padded dangling id is tested trimmed but compared as stored, so it stays.
  EXPECT_EQ(r.activeAccessories["headTop"], " gone ");
  EXPECT_TRUE(r.activeAccessories["face"].is_null());
  EXPECT_FALSE(exists("wardrobe-thumbs/cat-3d-night-3d.thumb"));
  EXPECT_FALSE(exists("wardrobe-thumbs/cat-2d-night-3d-x.thumb"));
  EXPECT_TRUE(exists("wardrobe-thumbs/cat-3d-other.thumb"));
  auto saved = read_wardrobe_state(read("wardrobe.json"));
  ASSERT_TRUE(saved);
  EXPECT_EQ(wardrobe_json_compact(*saved), wardrobe_json_compact(r));
}

TEST_F(DataDirTest, CustomSlotEntriesAreCheckedAgainstTheSourceSkinsImage) {
  std::string url = "data:image/png;base64,QUJD";
  ASSERT_TRUE(write_skin_assets(
      "src-3d",
      json::Value::parse(R"({"customSlotAccessories":{"face":{"dataUrl":")" + url + R"("}}})")));
  ImportedAccessory img;
  img.id = "acc-custom-3d-face-xxxxxxxx";
  img.dimension = "3d";
  img.slot = "face";
  img.accessoryId = "custom";
  img.name = "pic";
  img.hasCustomImage = true;
  img.imageHash = image_hash(url);
  auto s = default_wardrobe_state();
  s.importedAccessories = {img};
  s.activeAccessories =
      set_of(R"({"customSlotMeta":{"face":{"id":"custom","sourceSkinId":"src-3d"},)"
             R"("neck":{"id":"custom","sourceSkinId":"src-3d"}},"transforms":{"neck":{}}})");
  prune_wardrobe_accessory_refs(s);
  EXPECT_TRUE(s.activeAccessories["customSlotMeta"].contains("face"));
  EXPECT_FALSE(s.activeAccessories["customSlotMeta"].contains("neck"));
  EXPECT_FALSE(s.activeAccessories.contains("transforms"));
}

TEST(WardrobeRenderMode, Cases) {
  auto s = default_wardrobe_state();
  s.importedAccessories = {builtin("2d", "face", "pixel-shades")};
  s.skinAccessories["2d:ragdoll"] = set_of(R"({"face":"pixel-shades"})");
  s.activeAssetSkinId = "x";

  EXPECT_EQ(normalize_render_mode(s, "rivad", "2d"), "3d");
  EXPECT_EQ(s.activeAccessories, default_active_accessories());
  EXPECT_FALSE(s.activeAssetSkinId);

  EXPECT_EQ(normalize_render_mode(s, " Ragdoll ", "2d"), std::nullopt);
  EXPECT_EQ(s.activeAccessories["face"], "pixel-shades");
  EXPECT_EQ(normalize_render_mode(s, "ragdoll", "3d"), std::nullopt);
  EXPECT_EQ(s.activeAccessories, default_active_accessories());

  for (auto mode : {"2d", "3d"}) {
    auto sk = skin("parts-3d", mode);
    sk.dimensions = {"3d", "2d"};
    sk.hasCustomParts3D = true;
    s.importedSkins = {sk};
    EXPECT_EQ(normalize_render_mode(s, "parts-3d", "3d"), mode);
    EXPECT_EQ(s.activeAssetSkinId, "parts-3d");
  }
}

TEST(WardrobeSets, HelpersTable) {
  auto set =
      set_of(R"({"headTop":"halo","headTopColor":"#fff","headTopAccent":"#000","headset":true,)"
             R"("transforms":{"headTop":{"x":1},"headset":{"x":0}},"keep":1})");
  EXPECT_FALSE(clear_slot_ref(set, "headTop", "other"));
  EXPECT_TRUE(clear_slot_ref(set, "headTop", "halo"));
  EXPECT_TRUE(set["headTop"].is_null());
  EXPECT_FALSE(set.contains("headTopColor"));
  EXPECT_TRUE(clear_slot_ref(set, "headset", "anything"));
  EXPECT_FALSE(set.contains("transforms"));
  EXPECT_EQ(set["keep"], 1);
  EXPECT_FALSE(has_any_accessory(set));
  json::Value not_object = json::Value::array();
  EXPECT_FALSE(clear_slot_ref(not_object, "face", "x"));
  EXPECT_FALSE(has_any_accessory(set_of(R"({"face":"  "})")));
  EXPECT_TRUE(has_any_accessory(set_of(R"({"communitySlotMeta":{"face":{}}})")));
}

TEST(WardrobeSets, NormalizeActiveAccessories) {
  auto n = normalize_active_accessories(set_of(
      R"({"headTop":"halo","extra":1,"customSlotAccessories":{"face":{"dataUrl":"data:a"},"neck":{"dataUrl":""}},)"
      R"("communitySlotAccessories":{"headTop":{"id":" abc ","spec":{"mode":"glb_3d"}},"face":{"id":""}}})"));
  EXPECT_FALSE(n.contains("extra"));
  EXPECT_EQ(n["customSlotMeta"].size(), 1u);
  EXPECT_EQ(n["customSlotMeta"]["face"]["name"], "自定义饰品");
  EXPECT_EQ(n["customSlotMeta"]["face"]["imageHash"], image_hash("data:a"));
  EXPECT_EQ(n["communitySlotMeta"]["headTop"]["id"], "community:abc");
  EXPECT_EQ(n["communitySlotMeta"]["headTop"]["mode"], "glb_3d");
  EXPECT_EQ(normalize_active_accessories(json::Value("x")), default_active_accessories());
}
