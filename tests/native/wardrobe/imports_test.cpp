#include "wardrobe/imports.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include "cats/cat_store.h"
#include "core/text.h"
#include "mcp_protocol/data_dir.h"
#include "nested_json.h"
#include "settings/settings.h"
#include "wardrobe/dropin.h"
#include "wardrobe/edits.h"
#include "wardrobe/files.h"
#include "wardrobe/import_journal.h"

using namespace purrlin;
using namespace purrlin::wardrobe;
namespace fs = std::filesystem;

namespace {

json::Value pkg(std::string_view extra = "") {
  std::string text =
      R"({"kind":"purrlin_skin_package","skin":{"id":"x","name":"Skin","furColor":"#333333"})";
  if (!extra.empty()) text += std::string(",") + std::string(extra);
  return json::Value::parse(text + "}");
}

bool has_cat(std::string_view id) {
  for (const auto& c : cats::load_all_cats())
    if (c.id == id) return true;
  return false;
}

class Imports : public DataDirTest {
 protected:
  WardrobeState w = default_wardrobe_state();
  ImportedSkin must_import(const json::Value& p) {
    auto r = import_skin_export_code(w, p);
    EXPECT_TRUE(r) << (r ? "" : r.error());
    return r ? *r : ImportedSkin{};
  }
};

}  // namespace

TEST(WardrobeIds, SkinIdRules) {
  struct Case {
    std::string wished, code, mode, want;
  };
  const std::string long_name(60, 'n');
  const Case cases[] = {
      {"black", "PL-WITCH1", "3d", "plaza-pl-witch1-3d"},
      {"black-3d", "PL-WITCH1", "3d", "plaza-pl-witch1-3d"},
      {"My Cat", "PL-X", "3d", "my-cat-3d"},
      {"my-cat-2d", "PL-X", "2d", "my-cat-2d"},
      {"", "PL3D-123456", "3d", "plaza-pl3d-123456-3d"},
      {long_name, "PL-X", "2d", std::string(33, 'n') + "-2d"},
      {long_name, "PL-X", "3d", std::string(33, 'n') + "-3d"},
      {std::string(32, 'a') + "-bbbb", "PL-X", "3d", std::string(32, 'a') + "-3d"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(imported_skin_id(c.wished, c.code, c.mode), c.want) << c.wished;
}

TEST(WardrobeIds, RealShareCodes) {
  for (auto code : {"PL-WITCH1", "PL3D-WITCH1", "PL2D-ANGL88", "PL3D-1234567"})
    EXPECT_TRUE(is_real_share_code(code)) << code;
  for (auto code : {"", "PL-CUSTOM", "PL2D-CUSTOM", "PL3D-CUSTOM", "PL2D-7", "PL3D-123456"})
    EXPECT_FALSE(is_real_share_code(code)) << code;
}

TEST_F(Imports, PackageFieldsCodesTitlesAndCuts) {
  auto s = must_import(pkg(R"("id":"black","shortCode":" pl-witch1 ","preferredMode":"3d",)"
                           R"("title":")" +
                           std::string(40, 'T') + R"(","author":")" + std::string(30, 'A') +
                           R"(","dimensions":["2D","3d","3d"])"));
  EXPECT_EQ(s.id, "plaza-pl-witch1-3d");
  EXPECT_EQ(s.shortCode, "PL-WITCH1");
  EXPECT_EQ(s.name, std::string(32, 'T'));
  EXPECT_EQ(s.author, std::string(24, 'A'));
  EXPECT_EQ(s.dimensions, (std::vector<std::string>{"3d", "3d"}));
  EXPECT_EQ(s.characterKind, std::nullopt);  // "kind" names no character
  EXPECT_TRUE(has_cat("plaza-pl-witch1-3d"));

  auto sprite =
      must_import(pkg(R"("id":"spr","preferredMode":"3d","sprite2d":{"layers":{"body":{}}},)"
                      R"("customParts2D":{"head":{}})"));
  EXPECT_TRUE(sprite.shortCode.starts_with("PL2D-"));
  EXPECT_EQ(sprite.preferredMode, "2d");
  EXPECT_EQ(sprite.dimensions, (std::vector<std::string>{"2d"}));
  EXPECT_FALSE(sprite.hasCustomParts2D);
  EXPECT_EQ(sprite.author, "社区创作者");
  EXPECT_EQ(w.activeAssetSkinId, "spr-2d");
  EXPECT_TRUE(load_skin_assets("spr-2d").contains("sprite2d"));

  std::string ten = "一二三四五六七八九十";
  auto chinese = must_import(pkg(R"("id":"zh","title":")" + ten + ten + ten + ten + "\""));
  EXPECT_EQ(text::count_chars(chinese.name), 32u);
}

TEST_F(Imports, ShownTextsLoseControlsAndInvisibleCharacters) {
  struct Case {
    std::string fields;  // JSON members of the package
    std::string name, author;
  } cases[] = {
      {R"("title":"\u001b[31mRed\u202Etxt.exe","author":"A\u200Bnn\u2066a")", "[31mRedtxt.exe",
       "Anna"},
      {R"("title":"\u200B\u202E\u00AD","author":" \u0007 ")", "Skin", ""},  // the cat's name
      {R"("title":"Two\n\tlines","author":"\uFEFFBo")", "Two lines", "Bo"},
  };
  int n = 0;
  for (const auto& c : cases) {
    auto s = must_import(pkg(R"("id":"t)" + std::to_string(n++) + R"(",)" + c.fields));
    EXPECT_EQ(s.name, c.name) << c.fields;
    EXPECT_EQ(s.author, c.author) << c.fields;
  }
}

TEST_F(Imports, ReimportKeepsOneRecordAndCodeCollisionsNeedARealCode) {
  auto first = must_import(pkg(R"("id":"one","shortCode":"PL-CUSTOM")"));
  auto second = must_import(pkg(R"("id":"two","shortCode":"PL-CUSTOM")"));
  ASSERT_EQ(w.importedSkins.size(), 2u);  // a default code replaces nothing

  auto gen1 = must_import(pkg(R"("id":"g1")"));
  auto gen2 = must_import(pkg(R"("id":"g2")"));
  EXPECT_NE(gen1.shortCode, gen2.shortCode);  // generated codes are unique
  ASSERT_EQ(w.importedSkins.size(), 4u);

  auto a = must_import(pkg(R"("id":"a","shortCode":"PL-REAL1")"));
  size_t at = 0;
  while (w.importedSkins[at].id != a.id) ++at;
  auto b = must_import(pkg(R"("id":"renamed","shortCode":"PL-REAL1")"));
  EXPECT_EQ(w.importedSkins.size(), 5u);  // the real code names the same skin
  EXPECT_EQ(w.importedSkins[at].id, b.id);
  EXPECT_GE(b.importedAt, a.importedAt + 1);

  auto again = must_import(pkg(R"("id":"one","shortCode":"PL-CUSTOM")"));
  EXPECT_GE(again.importedAt, first.importedAt + 1);
  EXPECT_EQ(w.importedSkins.size(), 5u);
  (void)second;
}

TEST_F(Imports, TwoDAndThreeDOfOneLongNameGetTwoIds) {
  std::string name(50, 'q');
  auto d3 = must_import(pkg(R"("id":")" + name + R"(","preferredMode":"3d")"));
  auto d2 = must_import(pkg(R"("id":")" + name + R"(","preferredMode":"2d")"));
  EXPECT_NE(d3.id, d2.id);
  EXPECT_EQ(w.importedSkins.size(), 2u);
}

TEST_F(Imports, RefusalsChangeNothing) {
  struct Case {
    json::Value payload;
    std::string error;
  };
  const std::string big_image(ACCESSORY_IMAGE_MAX_BYTES + 1, 'a');
  const std::string big_asset(DATA_URL_MAX_BYTES + 1, 'a');
  const std::string huge(PACKAGE_MAX_BYTES, 'a');
  const Case cases[] = {
      {json::Value::array(), "导出码内容必须是合法 JSON 对象"},
      {json::Value::parse(R"({"id":"x"})"), "缺少 skin 字段，无法导入"},
      {json::Value::parse(R"({"skin":5})"), "皮肤参数格式无效："},
      {pkg(R"("notes":")" + huge + "\""), "皮肤包体积过大，超过 24 MB 限制"},
      {pkg(R"("accessories":{"customSlotAccessories":{"face":{"dataUrl":"data:)" + big_image +
           R"("}}})"),
       "饰品图片体积过大，超过 2 MB 限制"},
      {pkg(R"("customParts2D":{"head":{"croppedDataUrl":"data:)" + big_asset + R"("}})"),
       "皮肤资源体积过大"},
  };
  for (const auto& c : cases) {
    auto before = wardrobe_json_compact(w);
    auto r = import_skin_export_code(w, c.payload);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with(c.error)) << r.error();
    EXPECT_EQ(wardrobe_json_compact(w), before);
  }
  EXPECT_FALSE(exists("cats.json"));
  EXPECT_FALSE(exists("wardrobe.json"));
  EXPECT_FALSE(exists("wardrobe-skins"));
}

TEST_F(Imports, AFailedLaterWriteTakesTheCatAndFilesBack) {
  must_import(pkg(R"("id":"keep")"));
  const std::string cats_before = read("cats.json");
  const std::string state_before = wardrobe_json_compact(w);
  // The side-file folder is a file: the accessory definition is written, then the asset write
  // fails.
  write("wardrobe-skins", "in the way");
  auto r = import_skin_export_code(
      w,
      pkg(R"("id":"new","customParts3D":{"tail":{"croppedDataUrl":"data:x"}},)"
          R"("accessories":{"communitySlotAccessories":{"face":{"id":"c1","spec":{"mode":"glb_3d"}}}})"));
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("Failed to create wardrobe-skins dir: ")) << r.error();
  EXPECT_FALSE(has_cat("new-3d"));
  EXPECT_EQ(read("cats.json"), cats_before);
  EXPECT_FALSE(exists("wardrobe-accessories/community-c1.json"));
  EXPECT_EQ(wardrobe_json_compact(w), state_before);
  EXPECT_FALSE(fs::exists(import_note_path()));
}

TEST_F(Imports, PackageAccessoriesAndReimportWithoutAssets) {
  auto p = pkg(
      R"("id":"deco","preferredMode":"3d","accessories":{"headTop":"witch-hat","headTopColor":"#123456",)"
      R"("headset":true,"customSlotAccessories":{"face":{"dataUrl":"data:img","name":"Pic"}},)"
      R"("communitySlotAccessories":{"neck":{"id":"bow","shortCode":"pla-b","spec":{"mode":"sticker_2d"}}}})");
  auto s = must_import(p);
  EXPECT_EQ(s.accessories["customSlotMeta"]["face"]["sourceSkinId"], "deco-3d");
  std::vector<std::string> ids;
  for (const auto& a : w.importedAccessories) ids.push_back(a.id);
  EXPECT_EQ(ids,
            (std::vector<std::string>{"acc-2d-neck-community:bow", "acc-3d-neck-community:bow",
                                      "acc-custom-3d-face-" + image_hash("data:img").substr(0, 8),
                                      "acc-3d-headTop-witch-hat"}));
  EXPECT_EQ(w.importedAccessories[3].color, "#123456");
  EXPECT_EQ(w.importedAccessories[0].shortCode, "PLA-B");
  EXPECT_TRUE(exists("wardrobe-accessories/community-bow.json"));
  EXPECT_EQ(w.activeAssetSkinId, "deco-3d");

  auto plain = must_import(pkg(R"("id":"deco","preferredMode":"3d")"));
  EXPECT_EQ(w.importedSkins.size(), 1u);
  EXPECT_FALSE(exists("wardrobe-skins/deco-3d.json"));
  EXPECT_FALSE(w.activeAssetSkinId);
  EXPECT_EQ(w.importedAccessories.size(), 4u);
  (void)plain;
}

TEST_F(Imports, AccessoryImportValidationTable) {
  struct Case {
    std::string payload, error;
  };
  const Case cases[] = {
      {"[]", "饰品包格式无效：必须为 JSON 对象"},
      {R"({"slot":"tail","id":"x"})", "饰品槽位无效（仅支持 headTop / face / neck / headset）"},
      {R"({"slot":"face","id":"  "})", "饰品 ID 无效"},
      {R"({"slot":"face","id":")" + std::string(97, 'a') + "\"}", "饰品 ID 无效"},
      {R"({"slot":"headset","id":"x","communitySpec":{}})",
       "社区饰品仅支持 headTop / face / neck 槽位"},
      {R"({"slot":"face","id":"x","communitySpec":{"sticker":{"dataUrl":"data:)" +
           std::string(DATA_URL_MAX_BYTES + 1, 'a') + "\"}}}",
       "饰品包体积过大，超过 8 MB 限制"},
  };
  for (const auto& c : cases) {
    auto r = import_wardrobe_accessory(w, json::Value::parse(c.payload), true, "black", "3d");
    ASSERT_FALSE(r) << c.payload.substr(0, 80);
    EXPECT_EQ(r.error(), c.error);
  }
  EXPECT_TRUE(w.importedAccessories.empty());
  auto ok = import_wardrobe_accessory(
      w, json::Value::parse(R"({"slot":"face","id":")" + std::string(96, 'a') + "\"}"), false,
      "black", "3d");
  EXPECT_TRUE(ok);
}

TEST_F(Imports, AccessoryImportDimensionsUpdatesAndEquip) {
  auto r = import_wardrobe_accessory(
      w,
      json::Value::parse(
          R"({"slot":"headTop","id":"witch-hat","dimensions":[" 2D ","3d","3d","x"],"color":"#111111"})"),
      true, "black", "3d");
  ASSERT_TRUE(r) << r.error();
  ASSERT_EQ(w.importedAccessories.size(), 2u);
  EXPECT_EQ(r->dimension, "3d");
  EXPECT_EQ(r->name, "星夜小巫师帽");
  EXPECT_EQ(w.activeAccessories["headTop"], "witch-hat");
  EXPECT_EQ(w.activeAccessories["headTopColor"], "#111111");
  EXPECT_EQ(w.skinAccessories.at("3d:black")["headTop"], "witch-hat");
  uint64_t stamp = r->importedAt;

  auto again = import_wardrobe_accessory(
      w, json::Value::parse(R"({"slot":"headTop","id":"witch-hat","name":"Hat"})"), true, "black",
      "3d");
  ASSERT_TRUE(again);
  EXPECT_EQ(w.importedAccessories.size(), 2u);
  EXPECT_EQ(w.importedAccessories[0].name, "Hat");
  EXPECT_EQ(w.importedAccessories[1].name, "Hat");
  EXPECT_GT(again->importedAt, stamp);
  EXPECT_FALSE(w.activeAccessories.contains("headTopColor"));

  auto glb = import_wardrobe_accessory(
      w,
      json::Value::parse(
          R"({"slot":"headTop","id":"community:g","communitySpec":{"mode":"glb_3d"}})"),
      true, "black", "3d");
  ASSERT_TRUE(glb);
  EXPECT_EQ(w.importedAccessories.size(), 3u);
  EXPECT_TRUE(w.activeAccessories["headTop"].is_null());
  EXPECT_EQ(w.activeAccessories["communitySlotMeta"]["headTop"]["mode"], "glb_3d");
  EXPECT_TRUE(exists("wardrobe-accessories/community-g.json"));

  auto unknown = import_wardrobe_accessory(w, json::Value::parse(R"({"slot":"neck","id":"odd"})"),
                                           false, "black", "3d");
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->name, "odd");
}

TEST_F(Imports, DeletingAccessoriesAndSkins) {
  must_import(
      pkg(R"("id":"deco","preferredMode":"3d","accessories":{"headTop":"witch-hat",)"
          R"("communitySlotAccessories":{"neck":{"id":"bow","spec":{"mode":"sticker_2d"}}}})"));
  ASSERT_TRUE(import_wardrobe_accessory(
      w, json::Value::parse(R"({"slot":"face","id":"round-glasses"})"), false, "black", "3d"));
  ASSERT_TRUE(delete_wardrobe_accessory(w, "acc-2d-neck-community:bow"));
  EXPECT_TRUE(exists("wardrobe-accessories/community-bow.json"));  // the 3D twin still uses it
  ASSERT_TRUE(delete_wardrobe_accessory(w, "acc-3d-neck-community:bow"));
  EXPECT_FALSE(exists("wardrobe-accessories/community-bow.json"));
  EXPECT_FALSE(w.activeAccessories.contains("communitySlotMeta"));
  auto before = wardrobe_json_compact(w);
  ASSERT_TRUE(delete_wardrobe_accessory(w, "no-such-id"));
  EXPECT_EQ(wardrobe_json_compact(w), before);

  ASSERT_TRUE(delete_wardrobe_skin(w, "deco-3d", true, "3d"));
  EXPECT_TRUE(w.importedSkins.empty());
  EXPECT_FALSE(has_cat("deco-3d"));
  ASSERT_EQ(w.importedAccessories.size(), 2u);  // the hand-imported glasses stay
  for (const auto& a : w.importedAccessories) EXPECT_NE(a.sourceSkinId, "deco-3d");
}

TEST_F(Imports, DropInPacks) {
  fs::create_directories(data() / "dropin-packs" / "sub.json");
  auto pack = [](std::string id, std::string extra) {
    return R"({"kind":"purrlin_skin_package","id":")" + id +
           R"(","skin":{"id":"x","name":"n","furColor":"#444444"})" + extra + "}";
  };
  write("dropin-packs/b.json", pack("bee", R"(,"activateOnImport":true,"preferredMode":"3D")"));
  write("dropin-packs/a.JSON",
        pack("ant",
             R"(,"activateOnImport":true,"preferredMode":"2d","preferredKeyboardLayout":"108")"));
  write("dropin-packs/c.json", pack("cat", R"(,"activateOnImport":"true")"));
  write("dropin-packs/d.json", R"({"kind":"purrlin_skin_package ","skin":{}})");
  write("dropin-packs/e.json", R"({"kind":"purrlin_skin_package","skin":5})");
  write("dropin-packs/f.json.imported", "old");
  write("dropin-packs/f.json", pack("fox", ""));
  write("outside.json", pack("link", ""));
  fs::create_symlink(data() / "outside.json", data() / "dropin-packs/link.json");

  settings::AppSettings s;
  s.renderMode = "2d";
  EXPECT_TRUE(import_dropin_packs(w, s));
  EXPECT_EQ(s.catBreed, "bee-3d");  // the last activated pack decides
  EXPECT_EQ(s.renderMode, "2d");    // "3D" is no mode
  EXPECT_EQ(s.keyboardLayout, "108");
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(data() / "dropin-packs"))
    names.insert(e.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"a.JSON.imported", "b.json.imported", "c.json.imported",
                                          "d.json", "e.json.failed", "f.json.imported", "sub.json",
                                          "link.json"}));
  EXPECT_NE(read("dropin-packs/f.json.imported"), "old");
  std::set<std::string> ids;
  for (const auto& k : w.importedSkins) ids.insert(k.id);
  EXPECT_EQ(ids, (std::set<std::string>{"ant-2d", "bee-3d", "cat-3d", "fox-3d"}));
}

TEST_F(Imports, DropInPackNestedTooDeepIsSetAside) {
  // Read whole, such a pack would end every start; refused, it is set aside once and the packs
  // after it still import.
  write("dropin-packs/a.json",
        R"({"kind":"purrlin_skin_package","skin":)" + nested_json(50000, "[", "", "]") + "}");
  write("dropin-packs/b.json",
        R"({"kind":"purrlin_skin_package","skin":{"id":"x","name":"n"},"accessories":)" +
            nested_json(100000, "{\"a\":", "1", "}") + "}");
  write(
      "dropin-packs/c.json",
      R"({"kind":"purrlin_skin_package","id":"cat","skin":{"id":"x","name":"n","furColor":"#444444"}})");
  settings::AppSettings s;
  testing::internal::CaptureStderr();
  import_dropin_packs(w, s);
  const std::string log = testing::internal::GetCapturedStderr();
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(data() / "dropin-packs"))
    names.insert(e.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"a.json.failed", "b.json.failed", "c.json.imported"}));
  for (const char* pack : {"a.json", "b.json"})
    EXPECT_NE(log.find(std::string(pack) + "): recursion limit exceeded at line 1 column "),
              std::string::npos)
        << log;
  ASSERT_EQ(w.importedSkins.size(), 1u);
}

// A refused pack is kept whatever already stands at "<name>.failed"; an imported one replaces
// an earlier imported copy but no folder.
TEST_F(Imports, DropInPacksAreNeverLostToWhatStandsAtTheirNewName) {
  struct Case {
    std::string what;
    std::string pack;                            // the pack's text
    std::string suffix;                          // the name it should have moved to
    std::function<void(const fs::path&)> plant;  // what stands at "<name><suffix>" first
  };
  const std::string refused = R"({"kind":"purrlin_skin_package","skin":5})";
  const std::string good =
      R"({"kind":"purrlin_skin_package","id":"ok","skin":{"id":"x","name":"n","furColor":"#444444"}})";
  auto folder = [](const fs::path& p) { fs::create_directories(p / "inside"); };
  auto empty_folder = [](const fs::path& p) { fs::create_directories(p); };
  auto file = [](const fs::path& p) { std::ofstream(p) << "earlier"; };
  const Case cases[] = {
      {"refused, a folder at .failed", refused, ".failed-2", folder},
      {"refused, an empty folder at .failed", refused, ".failed-2", empty_folder},
      {"refused, an earlier refused pack at .failed", refused, ".failed-2", file},
      {"imported, a folder at .imported", good, ".imported-2", folder},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(data() / "dropin-packs");
    write("dropin-packs/p.json", c.pack);
    const fs::path taken = data() / "dropin-packs" /
                           (c.suffix.starts_with(".failed") ? "p.json.failed" : "p.json.imported");
    c.plant(taken);
    settings::AppSettings s;
    import_dropin_packs(w, s);
    EXPECT_FALSE(exists("dropin-packs/p.json"));
    EXPECT_EQ(read("dropin-packs/p.json" + c.suffix), c.pack);
    EXPECT_TRUE(fs::exists(taken)) << "what stood there stays";
  }
}

TEST_F(Imports, NoDropInFolderCreatesNothing) {
  settings::AppSettings s;
  EXPECT_FALSE(import_dropin_packs(w, s));
  EXPECT_FALSE(exists("dropin-packs"));
}
