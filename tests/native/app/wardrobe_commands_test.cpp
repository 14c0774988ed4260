// The sixteen wardrobe commands, called as a page calls them, against the whole app on the
// headless platform.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/files.h"
#include "headless_app.h"
#include "settings/settings.h"
#include "wardrobe/state.h"

using namespace purrlin;
namespace fs = std::filesystem;

namespace {

constexpr std::string_view PACKAGE =
    R"({"kind":"purrlin_skin_package","id":"dropped","title":"Dropped",)"
    R"("skin":{"id":"x","name":"n","furColor":"#663399"},"preferredMode":"2d"})";

class WardrobeCommands : public app_test::HeadlessAppTest {
 protected:
  // A pack waiting in the drop-in folder is taken in at start.
  void before_start() override {
    fs::create_directories(files::app_data_dir() / "dropin-packs");
    ASSERT_TRUE(files::atomic_write(files::app_data_dir() / "dropin-packs/p.json", PACKAGE));
  }
  // The record events sent since `from`, by name.
  std::vector<std::string> record_events(size_t from) {
    std::vector<std::string> out;
    auto all = shell_->events();
    for (size_t i = from; i < all.size(); ++i)
      if (all[i].event == "nilo-cats" || all[i].event == "nilo-wardrobe" ||
          all[i].event == "nilo-settings")
        out.push_back(all[i].event);
    return out;
  }
};

}  // namespace

TEST_F(WardrobeCommands, TableOfAnswers) {
  struct Case {
    std::string command, args;
    bool ok;
    std::string body;  // the whole answer, or the error text
  };
  const Case cases[] = {
      {"get_wardrobe_skin_assets", R"({"id":"nobody"})", true, "{}"},
      {"get_wardrobe_accessory_spec", R"({"id":"nobody"})", true, "null"},
      {"get_wardrobe_thumbs", R"({"keys":["a","b"]})", true, "{}"},
      {"save_wardrobe_thumb", R"({"key":"k","dataUrl":"data:image/jpeg;base64,AA"})", false,
       "缩略图仅支持 data:image/webp 或 data:image/png"},
      {"save_wardrobe_thumb", R"({"key":"k","dataUrl":"data:image/png;base64,AA"})", true, "null"},
      {"delete_wardrobe_thumb_prefix", R"({"prefix":"k"})", true, "null"},
      {"set_wardrobe_keep_open", R"({"keep":true})", true, "null"},
      {"open_plaza_url", R"({"url":" HTTPS://purrlin.app "})", false,
       "仅允许打开 http://127.0.0.1、http://localhost 或 https:// 链接"},
      {"open_plaza_url", R"({"url":"http://localhost.evil.example/"})", false,
       "仅允许打开 http://127.0.0.1、http://localhost 或 https:// 链接"},
      {"import_wardrobe_skin", R"({"payload":[]})", false, "导出码内容必须是合法 JSON 对象"},
      {"import_wardrobe_skin", R"({"payload":{"id":"x"}})", false, "缺少 skin 字段，无法导入"},
      {"apply_wardrobe_skin", R"({"id":" No Body "})", false, "未找到预设猫咪：no-body"},
      {"delete_wardrobe_skin", R"({"id":"Rivad"})", false, "客户端初始预设不可删除"},
      {"import_wardrobe_accessory", R"({"payload":{"slot":"tail","id":"x"}})", false,
       "饰品槽位无效（仅支持 headTop / face / neck / headset）"},
      {"import_wardrobe_accessory", R"({"payload":{"slot":"headset","id":"x","communitySpec":{}}})",
       false, "社区饰品仅支持 headTop / face / neck 槽位"},
      {"close_wardrobe_window", "{}", true, "null"},
  };
  for (const auto& c : cases) {
    auto a = call(c.command, c.args);
    EXPECT_EQ(a.ok, c.ok) << c.command << " " << a.body;
    EXPECT_EQ(a.body, c.body) << c.command << " " << c.args;
  }
  // Every wardrobe command has a body now.
  for (auto name : {"get_wardrobe_state", "open_wardrobe_window", "close_wardrobe_window",
                    "delete_wardrobe_accessory", "set_active_wardrobe_accessories"}) {
    auto a = call(name, "{}");
    EXPECT_EQ(a.body.find("is not available"), std::string::npos) << name << " " << a.body;
  }
}

TEST_F(WardrobeCommands, TheDroppedPackIsImportedAndSelected) {
  EXPECT_TRUE(fs::exists(files::app_data_dir() / "dropin-packs/p.json.imported"));
  auto state = call("get_wardrobe_state");
  ASSERT_TRUE(state.ok);
  auto w = wardrobe::read_wardrobe_state(state.body);
  ASSERT_TRUE(w) << w.error();
  ASSERT_EQ(w->importedSkins.size(), 1u);
  EXPECT_EQ(w->importedSkins[0].id, "dropped-2d");
  auto cats = call("get_cats");
  EXPECT_NE(cats.body.find(R"("id":"dropped-2d")"), std::string::npos);
}

TEST_F(WardrobeCommands, ImportApplyAndDeleteSendTheirEventsInOrder) {
  size_t mark = shell_->events().size();
  auto imported = call(
      "import_wardrobe_skin",
      R"({"payload":{"id":"fresh","preferredMode":"3d","skin":{"id":"x","name":"n","furColor":"#123456"}}})");
  ASSERT_TRUE(imported.ok) << imported.body;
  EXPECT_TRUE(imported.body.starts_with(R"({"skin":{"id":"fresh-3d")"))
      << imported.body.substr(0, 60);
  EXPECT_EQ(record_events(mark),
            (std::vector<std::string>{"nilo-cats", "nilo-wardrobe", "nilo-settings"}));
  EXPECT_EQ(settings::load_settings().catBreed, "fresh-3d");

  mark = shell_->events().size();
  auto applied = call("apply_wardrobe_skin", R"({"id":"fintoro"})");
  ASSERT_TRUE(applied.ok) << applied.body;
  auto pair = json::Value::parse(applied.body);
  ASSERT_TRUE(pair.is_array() && pair.size() == 2);
  EXPECT_EQ(pair[0]["catBreed"], "fintoro");
  EXPECT_EQ(record_events(mark), (std::vector<std::string>{"nilo-wardrobe", "nilo-settings"}));

  call("apply_wardrobe_skin", R"({"id":"fresh-3d"})");
  mark = shell_->events().size();
  auto deleted = call("delete_wardrobe_skin", R"({"id":"FRESH-3D"})");
  ASSERT_TRUE(deleted.ok) << deleted.body;
  auto after = json::Value::parse(deleted.body);
  EXPECT_EQ(after[0]["catBreed"], "black");
  EXPECT_EQ(after[1]["importedSkins"].size(), 1u);
  EXPECT_EQ(record_events(mark),
            (std::vector<std::string>{"nilo-cats", "nilo-wardrobe", "nilo-settings"}));
  EXPECT_EQ(call("get_cats").body.find("fresh-3d"), std::string::npos);
}

TEST_F(WardrobeCommands, AccessoriesThroughTheCommands) {
  auto r = call("import_wardrobe_accessory",
                R"({"payload":{"slot":"face","id":"round-glasses"},"equip":true})");
  ASSERT_TRUE(r.ok) << r.body;
  EXPECT_TRUE(r.body.starts_with(R"({"accessory":{"id":"acc-3d-face-round-glasses")")) << r.body;
  auto set = call("set_active_wardrobe_accessories", R"({"accessories":{"face":null}})");
  ASSERT_TRUE(set.ok) << set.body;
  auto w = wardrobe::read_wardrobe_state(set.body);
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->activeAccessories["face"].is_null());
  auto del = call("delete_wardrobe_accessory", R"({"id":"acc-2d-face-round-glasses"})");
  ASSERT_TRUE(del.ok);
  auto left = wardrobe::read_wardrobe_state(del.body);
  ASSERT_TRUE(left);
  // The dropped pack's skin brought none; the 3D record of the glasses stays.
  ASSERT_EQ(left->importedAccessories.size(), 1u);
  EXPECT_EQ(left->importedAccessories[0].id, "acc-3d-face-round-glasses");
}

TEST_F(WardrobeCommands, OpenAndCloseTheWindow) {
  auto opened = call("open_wardrobe_window", R"({"visualBounds":[40,200]})");
  ASSERT_TRUE(opened.ok) << opened.body;
  auto named = [&] {
    size_t n = 0;
    for (const auto& e : shell_->events()) n += e.event == "nilo-wardrobe-opened";
    return n;
  };
  EXPECT_EQ(named(), 1u);
  EXPECT_TRUE(shell_->has_window("wardrobe"));
  ASSERT_TRUE(call("open_wardrobe_window").ok);
  EXPECT_EQ(named(), 2u);
  ASSERT_TRUE(call("close_wardrobe_window").ok);
  EXPECT_TRUE(shell_->has_window("wardrobe"));  // hidden, kept for a reopening
}
