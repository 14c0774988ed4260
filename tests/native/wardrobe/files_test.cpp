#include "wardrobe/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "mcp_protocol/data_dir.h"
#include "wardrobe/plaza_url.h"

using namespace purrlin;
using namespace purrlin::wardrobe;
namespace fs = std::filesystem;

TEST_F(DataDirTest, ThumbnailChecksInOrder) {
  const std::string png = "data:image/png;base64,";
  struct Case {
    std::string key, url, error;  // empty error: stored
  };
  const Case cases[] = {
      {"Cat-3D-My Cat!", " " + png + "AAAA ", ""},
      {"k", png + std::string(THUMB_MAX_BYTES - png.size(), 'A'), ""},
      {"!!!", png + std::string(THUMB_MAX_BYTES - png.size() + 1, 'A'),
       "缩略图体积过大，超过 256 KB 限制"},
      {"k", "data:image/jpeg;base64,AAAA", "缩略图仅支持 data:image/webp 或 data:image/png"},
      {"?!", "data:image/webp;base64,AAAA", "无效的缩略图 key"},
  };
  for (const auto& c : cases) {
    auto r = save_wardrobe_thumb_file(c.key, c.url);
    EXPECT_EQ(r ? "" : r.error(), c.error) << c.key;
  }
  EXPECT_EQ(read("wardrobe-thumbs/cat-3d-mycat.thumb"), png + "AAAA");
  auto got = get_wardrobe_thumbs({"Cat-3D-My Cat!", "missing", "!!"});
  EXPECT_EQ(got, json::Value({{"Cat-3D-My Cat!", png + "AAAA"}}));
}

TEST_F(DataDirTest, ThumbnailReadsTakeTheFirst128KeysAndOnlyImages) {
  std::vector<std::string> keys;
  for (int i = 0; i < 200; ++i) {
    keys.push_back("k" + std::to_string(i));
    ASSERT_TRUE(save_wardrobe_thumb_file(keys.back(), "data:image/png;base64,A"));
  }
  write("wardrobe-thumbs/k1.thumb", "data:text/html,<b>");
  auto got = get_wardrobe_thumbs(keys);
  EXPECT_EQ(got.size(), 127u);
  EXPECT_TRUE(got.contains("k127"));
  EXPECT_FALSE(got.contains("k128"));
  EXPECT_FALSE(got.contains("k1"));

  delete_thumbs_with_prefix("K1");
  EXPECT_FALSE(exists("wardrobe-thumbs/k1.thumb"));
  EXPECT_FALSE(exists("wardrobe-thumbs/k199.thumb"));
  EXPECT_TRUE(exists("wardrobe-thumbs/k2.thumb"));
  delete_thumbs_with_prefix("..");  // sanitises to nothing: nothing happens
  EXPECT_TRUE(exists("wardrobe-thumbs/k2.thumb"));
}

TEST_F(DataDirTest, ConcurrentThumbWritesOfOneKeyLandWhole) {
  const std::string png = "data:image/png;base64,";
  std::vector<std::thread> threads;
  for (char c : {'A', 'B', 'C', 'D'})
    threads.emplace_back([&, c] {
      for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(save_wardrobe_thumb_file("same", png + std::string(20000, c)));
    });
  for (auto& t : threads) t.join();
  std::string got = read("wardrobe-thumbs/same.thumb");
  ASSERT_EQ(got.size(), png.size() + 20000);
  EXPECT_EQ(got.find_first_not_of(got.back(), png.size()), std::string::npos);
  for (const auto& e : fs::directory_iterator(data() / "wardrobe-thumbs"))
    EXPECT_EQ(e.path().filename(), "same.thumb");
}

TEST_F(DataDirTest, SideFilesAreNamedBySlugAndReadBackLeniently) {
  ASSERT_TRUE(write_accessory_spec("community:Hat_01", json::Value::parse(R"({"mode":"glb_3d"})")));
  EXPECT_EQ(read("wardrobe-accessories/community-hat_01.json"), R"({"mode":"glb_3d"})");
  EXPECT_EQ(load_wardrobe_accessory_spec("community:hat_01")["mode"], "glb_3d");
  EXPECT_TRUE(load_wardrobe_accessory_spec("none").is_null());
  EXPECT_EQ(load_skin_assets("none"), json::Value::object());
  write("wardrobe-skins/bad.json", "{");
  EXPECT_EQ(load_skin_assets("bad"), json::Value::object());
  write("wardrobe-skins/list.json", "[1]");
  EXPECT_EQ(load_skin_assets("list"), json::Value::parse("[1]"));
}

TEST(WardrobePlazaUrl, HostsAreParsed) {
  const std::pair<const char*, bool> cases[] = {
      {"https://purrlin.app/skins", true},
      {"http://127.0.0.1:5179/x?y", true},
      {"http://localhost", true},
      {"http://localhost:8080/", true},
      {"HTTPS://purrlin.app", false},
      {"file:///etc/passwd", false},
      {"http://localhost.evil.example/", false},
      {"http://127.0.0.1.evil.example/", false},
      {"http://localhost@evil.example/", false},
      {"https://a b.example", false},
      {"https://", false},
      {"http://localhost:99999999/", false},
      {"javascript:alert(1)", false},
  };
  for (auto [url, ok] : cases) EXPECT_EQ(plaza_url_allowed(url), ok) << url;
}
