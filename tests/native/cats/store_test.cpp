#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <thread>

#include "cats/cat_id.h"
#include "cats/cat_store.h"
#include "cats/cat_validate.h"
#include "core/files.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using namespace purrlin;
using namespace purrlin::cats;

namespace {

class CatStore : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = make_temp_dir();
    ::setenv("XDG_DATA_HOME", root_.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("XDG_DATA_HOME");
    fs::remove_all(root_);
  }
  void write_cats(std::string_view text) { ASSERT_TRUE(files::atomic_write(cats_path(), text)); }
  std::string stored() { return files::read_file(cats_path()).value_or("<missing>"); }
  std::vector<std::string> ids() {
    std::vector<std::string> out;
    for (const auto& c : load_all_cats()) out.push_back(c.id);
    return out;
  }
  std::vector<fs::path> data_files() {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(cats_path().parent_path()))
      out.push_back(e.path().filename());
    return out;
  }
  fs::path root_;
};

const std::vector<std::string> BUILTIN_IDS = {"black",  "ragdoll", "orange-tabby", "calico",
                                              "tuxedo", "siamese", "fintoro",      "rivad"};

CatSkinConfig custom(std::string id, std::string fur = "#abc") {
  return {.id = std::move(id), .name = "n", .furColor = std::move(fur)};
}

}  // namespace

TEST(BuiltinCats, OrderNamesAndShape) {
  const auto& cats = builtin_cats();
  ASSERT_EQ(cats.size(), 8u);
  const char* names[] = {"帕林", "布偶猫", "大橘猫", "三花猫", "奶牛猫", "暹罗猫", "鳍宝鲸", "zu"};
  for (size_t i = 0; i < cats.size(); ++i) {
    const auto& c = cats[i];
    EXPECT_EQ(c.id, BUILTIN_IDS[i]);
    EXPECT_EQ(c.id, BUILTIN_CAT_IDS[i]);
    EXPECT_EQ(c.name, names[i]);
    EXPECT_TRUE(c.builtin);
    EXPECT_TRUE(c.spots.empty());
    EXPECT_FALSE(c.tailHidden);
    EXPECT_FALSE(c.blushAlways);
    EXPECT_EQ(c.headWidth.has_value(), c.id == "ragdoll");
    // Every built-in is already in validated form.
    auto copy = c;
    ASSERT_TRUE(validate_cat_skin(copy)) << c.id;
    copy.builtin = true;
    EXPECT_EQ(copy, c) << c.id;
  }
  EXPECT_EQ(cats[0].emoji, "\U0001F408\u200D\u2B1B");
  EXPECT_FALSE(cats[7].emoji);
  EXPECT_EQ(cats[1].headWidth, 1.01);
  EXPECT_EQ(cats[1].faceShape, "yuumi");
  EXPECT_EQ(cats[1].eyeCatchlightStyle, "single");
  EXPECT_FALSE(cats[6].legLineColor);
  EXPECT_EQ(cats[7].eyeRimColor, "#7a5a10");

  auto text = cat_list_json(cats);
  EXPECT_TRUE(
      text.starts_with(R"([{"id":"black","name":"帕林","emoji":"🐈‍⬛","builtin":true,)"))
      << text.substr(0, 80);
  EXPECT_NE(text.find(R"("headWidth":1.01,)"), std::string::npos);
}

TEST_F(CatStore, NoFileGivesTheBuiltins) {
  EXPECT_EQ(ids(), BUILTIN_IDS);
  for (const auto& c : load_all_cats()) EXPECT_TRUE(c.builtin);
}

TEST_F(CatStore, CustomCatsOverrideOrAppend) {
  write_cats(R"([{"id":" Black ","name":"Mine","furColor":"#000","builtin":true},
                 {"id":"zebra","name":"Z","furColor":"#fff"},
                 {"id":"zebra","name":"Z2","furColor":"#eee"}])");
  auto cats = load_all_cats();
  ASSERT_EQ(cats.size(), 9u);
  EXPECT_EQ(cats[0].id, "black");
  EXPECT_EQ(cats[0].name, "Mine");
  EXPECT_FALSE(cats[0].builtin);
  EXPECT_EQ(cats[8].name, "Z2");  // the later duplicate, in the earlier one's place
  EXPECT_TRUE(is_known_cat_id("ZEBRA"));
  EXPECT_FALSE(is_builtin_cat_id("zebra"));
  EXPECT_TRUE(is_builtin_cat_id(" Rivad "));
  EXPECT_TRUE(is_known_cat_id(" Rivad "));
  EXPECT_FALSE(is_known_cat_id("lion"));
}

TEST_F(CatStore, UnreadableFileMeansNoCustomCats) {
  const char* files[] = {
      R"([{"id":"a","name":"A","furColor":"#fff"},{"id":"b","name":"B"}])",
      R"({"id":"a","name":"A","furColor":"#fff"})",
      "[] x",
      "\xff\xfe[]",
  };
  for (const char* text : files) {
    write_cats(text);
    EXPECT_EQ(ids(), BUILTIN_IDS) << text;
    EXPECT_TRUE(parse_cat_skin_list().empty());
    EXPECT_EQ(stored(), text);  // reading never touches it
  }
}

TEST_F(CatStore, StoredBadColoursDoNotTravel) {
  write_cats(R"([{"id":"a","name":"A","furColor":"<img>","noseColor":"rgb(1,2,3)<script>",
                  "pawColor":"#abc"}])");
  auto cats = parse_cat_skin_list();
  ASSERT_EQ(cats.size(), 1u);
  EXPECT_EQ(cats[0].furColor, "#f2a452");
  EXPECT_FALSE(cats[0].noseColor);
  EXPECT_EQ(cats[0].pawColor, "#abc");
}

TEST_F(CatStore, UpsertReplacesInPlaceOrAppends) {
  ASSERT_TRUE(upsert_cat_skin(custom("one")));
  ASSERT_TRUE(upsert_cat_skin(custom("two")));
  auto again = custom(" ONE ", " #123456 ");
  again.name = "again";
  auto stored_cat = upsert_cat_skin(again);
  ASSERT_TRUE(stored_cat) << stored_cat.error();
  EXPECT_EQ(stored_cat->id, "one");
  EXPECT_EQ(stored_cat->furColor, "#123456");

  auto list = parse_cat_skin_list();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "again");
  EXPECT_EQ(list[1].id, "two");
  auto text = stored();
  EXPECT_TRUE(text.starts_with("[\n  {\n    \"id\": \"one\",")) << text.substr(0, 40);
  EXPECT_TRUE(text.ends_with("}\n]"));
  for (const auto& f : data_files()) EXPECT_NE(f.extension(), ".tmp") << f;
}

TEST_F(CatStore, UpsertOverADuplicatedIdIsVisible) {
  write_cats(R"([{"id":"a","name":"first","furColor":"#fff"},
                 {"id":"b","name":"B","furColor":"#fff"},
                 {"id":"a","name":"second","furColor":"#fff"}])");
  auto cat = custom("a");
  cat.name = "new";
  ASSERT_TRUE(upsert_cat_skin(cat));
  auto list = parse_cat_skin_list();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "new");
  EXPECT_EQ(load_all_cats()[8].name, "new");
}

TEST_F(CatStore, InvalidCatLeavesTheFileAlone) {
  write_cats("[]");
  auto bad = custom("x", "nope");
  auto r = upsert_cat_skin(bad);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(),
            "Invalid color 'nope' for 'furColor'. Expected #RGB, #RRGGBB, rgb(...), or rgba(...).");
  EXPECT_EQ(stored(), "[]");
}

TEST_F(CatStore, CorruptFileIsSetAsideBeforeAWrite) {
  const std::string broken = R"([{"id":"kept","name":"K","furColor":"#fff"},{"id":)";
  write_cats(broken);
  ASSERT_TRUE(upsert_cat_skin(custom("new")));
  auto list = parse_cat_skin_list();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].id, "new");
  int aside = 0;
  for (const auto& f : data_files()) {
    if (!f.string().starts_with("cats.json.corrupt-")) continue;
    ++aside;
    EXPECT_EQ(files::read_file(cats_path().parent_path() / f).value_or(""), broken);
  }
  EXPECT_EQ(aside, 1);
}

TEST_F(CatStore, DeleteRemovesOnlyCustomCats) {
  ASSERT_TRUE(upsert_cat_skin(custom("black", "#222")));
  ASSERT_TRUE(upsert_cat_skin(custom("keep")));
  EXPECT_EQ(load_all_cats()[0].furColor, "#222");

  EXPECT_EQ(delete_cat_skin(" BLACK "), true);
  EXPECT_EQ(load_all_cats()[0].furColor, "#141314");  // the built-in is back
  EXPECT_TRUE(load_all_cats()[0].builtin);

  auto before = stored();
  auto mtime = fs::last_write_time(cats_path());
  EXPECT_EQ(delete_cat_skin("black"), false);
  EXPECT_EQ(delete_cat_skin("ragdoll"), false);
  EXPECT_EQ(stored(), before);
  EXPECT_EQ(fs::last_write_time(cats_path()), mtime);
  EXPECT_EQ(parse_cat_skin_list().size(), 1u);
}

TEST_F(CatStore, FailedSaveLeavesNoTemporaryFile) {
  fs::create_directories(cats_path() / "x");  // a folder where the file should be
  auto r = upsert_cat_skin(custom("x"));
  ASSERT_FALSE(r);
  EXPECT_TRUE(fs::is_directory(cats_path() / "x"));  // not set aside: it is no file of ours
  std::vector<CatSkinConfig> one = {custom("x")};
  ASSERT_FALSE(save_cat_skin_list(one));  // the rename over it fails
  for (const auto& f : data_files()) EXPECT_NE(f.extension(), ".tmp") << f;
}

TEST_F(CatStore, ConcurrentUpsertsLoseNothing) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 25; ++i)
        ASSERT_TRUE(upsert_cat_skin(custom("t" + std::to_string(t) + "-" + std::to_string(i))));
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(parse_cat_skin_list().size(), 100u);
}
