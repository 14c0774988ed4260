#include <gtest/gtest.h>

#include "assets/asset_request.h"
#include "store_fixture.h"

namespace purrlin::assets {
namespace {

using testing::FakeStore;
using testing::text;

FakeStore sample_store() {
  FakeStore s;
  s.add("/index.html", "<pet>")
      .add("/menu.html", "<menu>")
      .add("/skill-host.html", "<skill>")
      .add("/obs.html", "<obs>")
      .add("/my page.html", "<blank>")
      .add("/guide/index.html", "<guide>")
      .add("/assets/main-AbC_-123.js", "export {}")
      .add("/assets/rivad-C4e2WceX.glb", std::string("glTF\x02\0\0\0", 8))
      .add("/assets/k0-Zz00Zz00.mp3", "ID3\x04rest")
      .add("/assets/eyes-Qq11Qq11.webp", std::string("RIFF\x10\0\0\0WEBPVP8L", 16))
      .add("/assets/odd-Ww22Ww22.webp", "not a picture")
      .add("/assets/layout-Ee33Ee33.json", "{}")
      .add("/LICENSE", "text");
  return s;
}

TEST(FrontendAssets, GetDecompressesTheExactEntryOnly) {
  const FakeStore fake = sample_store();
  const FrontendAssets store = fake.build();
  EXPECT_EQ(text(*store.get("/menu.html")), "<menu>");
  EXPECT_EQ(text(*store.get("/assets/main-AbC_-123.js")), "export {}");
  for (const char* miss : {"menu.html", "/MENU.HTML", "/menu.html/", "/menu", "", "/"}) {
    EXPECT_FALSE(store.get(miss)) << miss;
  }
}

TEST(FrontendAssets, BrokenStreamsCountAsMissing) {
  const std::string good = testing::brotli(std::string(5000, 'x'));
  FakeStore fake;
  fake.add_stream("/garbage", "\xff\xff\xff\xff not brotli")
      .add_stream("/truncated", good.substr(0, good.size() / 2))
      .add_stream("/trailing", good + "extra")
      .add_stream("/good", good);
  const FrontendAssets store = fake.build();
  EXPECT_FALSE(store.get("/garbage"));
  EXPECT_FALSE(store.get("/truncated"));
  EXPECT_FALSE(store.get("/trailing"));
  EXPECT_EQ(store.get("/good")->size(), 5000u);
}

TEST(FrontendAssets, GrowsPastTheStreamSizeForHighlyCompressibleFiles) {
  const std::string plain(3'000'000, 'a');
  FakeStore fake;
  fake.add("/big", plain);
  EXPECT_EQ(text(*fake.build().get("/big")), plain);
}

struct Resolution {
  const char* request;
  const char* key;
};

class ServeAsset : public ::testing::TestWithParam<Resolution> {};

TEST_P(ServeAsset, ResolvesTheRequestPath) {
  const FakeStore fake = sample_store();
  auto served = serve_asset(fake.build(), GetParam().request);
  ASSERT_TRUE(served) << served.error();
  EXPECT_EQ(served->key, GetParam().key);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, ServeAsset,
    ::testing::Values(
        Resolution{"/", "/index.html"}, Resolution{"", "/index.html"},
        Resolution{"/index.html", "/index.html"}, Resolution{"/menu.html", "/menu.html"},
        Resolution{"menu.html", "/menu.html"}, Resolution{"/menu.html/", "/menu.html"},
        Resolution{"/menu", "/menu.html"}, Resolution{"/menu/", "/menu.html"},
        Resolution{"/guide", "/guide/index.html"}, Resolution{"/guide/", "/guide/index.html"},
        Resolution{"/skill-host.html?skill=cafe-timer", "/skill-host.html"},
        Resolution{"/obs.html?live=1", "/obs.html"}, Resolution{"/obs.html#top", "/obs.html"},
        Resolution{"/menu.html?x=/y#z", "/menu.html"},
        Resolution{"/my%20page.html", "/my page.html"}, Resolution{"/my%20page", "/my page.html"},
        Resolution{"/%6Denu.html", "/menu.html"},
        Resolution{"/assets/main-AbC_-123.js", "/assets/main-AbC_-123.js"},
        Resolution{"/assets/main-XXXXXXXX.js", "/index.html"},
        Resolution{"/assets/", "/index.html"}, Resolution{"/../etc/passwd", "/index.html"},
        Resolution{"/%zz%2", "/index.html"}, Resolution{"/%ff%00", "/index.html"},
        Resolution{"//", "/index.html"}));

TEST(ServeAssetFallback, NamesThePathWhenEvenThePetPageIsMissing) {
  FakeStore fake;
  fake.add("/menu.html", "<menu>");
  const FrontendAssets store = fake.build();
  EXPECT_EQ(serve_asset(store, "/nope%20here?x").error(), "asset not found: nope here");
  EXPECT_EQ(serve_asset(store, "/").error(), "asset not found: index.html");
  EXPECT_EQ(serve_asset(store, "/menu")->key, "/menu.html");
}

TEST(PercentDecode, LeavesMalformedEscapesAlone) {
  EXPECT_EQ(percent_decode("a%20b"), "a b");
  EXPECT_EQ(percent_decode("%2f%2F"), "//");
  EXPECT_EQ(percent_decode("%"), "%");
  EXPECT_EQ(percent_decode("%2"), "%2");
  EXPECT_EQ(percent_decode("%g0x"), "%g0x");
  EXPECT_EQ(percent_decode("100%"), "100%");
}

struct TypeCase {
  const char* request;
  const char* type;
};

class ContentType : public ::testing::TestWithParam<TypeCase> {};

TEST_P(ContentType, FollowsExtensionThenBytes) {
  const FakeStore fake = sample_store();
  auto served = serve_asset(fake.build(), GetParam().request);
  ASSERT_TRUE(served) << served.error();
  EXPECT_EQ(served->content_type, GetParam().type) << GetParam().request;
}

INSTANTIATE_TEST_SUITE_P(
    Stored, ContentType,
    ::testing::Values(TypeCase{"/", "text/html"},
                      TypeCase{"/assets/main-AbC_-123.js", "text/javascript"},
                      TypeCase{"/assets/layout-Ee33Ee33.json", "application/json"},
                      TypeCase{"/assets/k0-Zz00Zz00.mp3", "audio/mpeg"},
                      TypeCase{"/assets/eyes-Qq11Qq11.webp", "image/webp"},
                      // The loader reads the model's bytes and ignores the label.
                      TypeCase{"/assets/rivad-C4e2WceX.glb", "text/html"},
                      TypeCase{"/assets/odd-Ww22Ww22.webp", "image/webp"},
                      TypeCase{"/LICENSE", "application/octet-stream"},
                      // A missing script falls back to the pet page, served as a page.
                      TypeCase{"/assets/gone-00000000.js", "text/html"}));

TEST(ContentTypeFor, ExtensionsDecideTextKindsWhateverTheBytes) {
  const std::vector<std::uint8_t> id3{'I', 'D', '3', 4};
  EXPECT_EQ(content_type_for("/a.css", id3), "text/css");
  EXPECT_EQ(content_type_for("/a.mjs", id3), "text/javascript");
  EXPECT_EQ(content_type_for("/a.csv", {}), "text/csv");
  EXPECT_EQ(content_type_for("/a.jsonld", {}), "application/ld+json");
  EXPECT_EQ(content_type_for("/a.svg", {}), "image/svg+xml");
  EXPECT_EQ(content_type_for("/a.txt", {}), "text/plain");
  EXPECT_EQ(content_type_for("/A.HTML", {}), "text/html");
  EXPECT_EQ(content_type_for("/sound.bin", id3), "audio/mpeg");
  EXPECT_EQ(content_type_for("/dir.v2/file", {}), "application/octet-stream");
}

}  // namespace
}  // namespace purrlin::assets
