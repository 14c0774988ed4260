#include <gtest/gtest.h>

#include <string>

#include "core/digest.h"
#include "core/version.h"
#include "https_fixture.h"
#include "skills/install.h"

using namespace purrlin;

namespace {

const std::string UA = version::user_agent_string("5.2.3");

class FetchTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server = new HttpsServer(); }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  static HttpsServer* server;
};
HttpsServer* FetchTest::server = nullptr;

TEST_F(FetchTest, GoodBodyComesBackUnchangedAndRedirectsAreFollowed) {
  server->put("doc.json", "  {\"a\": 1}\n");
  for (const char* path : {"/doc.json", "/redirect/doc.json"}) {
    auto body = skills::fetch_text(server->url(path), 3500, 6000, UA);
    ASSERT_TRUE(body) << path << ": " << body.error();
    EXPECT_EQ(*body, "  {\"a\": 1}\n");
  }
  EXPECT_NE(server->requests().find("GET /doc.json"), std::string::npos);
}

TEST_F(FetchTest, FailuresCarryTheClientLine) {
  auto missing = skills::fetch_text(server->url("/nothing-here.json"), 3500, 6000, UA);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "下载失败: curl: (22) The requested URL returned error: 404");

  auto slow = skills::fetch_text(server->url("/slow/x"), 0, 1, UA);
  ASSERT_FALSE(slow);
  EXPECT_TRUE(slow.error().starts_with("下载失败: curl: (28) ")) << slow.error();
}

TEST_F(FetchTest, SizeAndEncodingLimits) {
  server->put("exact.txt", std::string(2097152, 'a'));
  server->put("over.txt", std::string(2097153, 'a'));
  server->put("latin1.txt", "caf\xe9");
  auto exact = skills::fetch_text(server->url("/exact.txt"), 3500, 6000, UA);
  ASSERT_TRUE(exact) << exact.error();
  EXPECT_EQ(exact->size(), 2097152u);
  auto over = skills::fetch_text(server->url("/over.txt"), 3500, 6000, UA);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error(), "下载内容超过 2 MB 安全上限");
  auto latin = skills::fetch_text(server->url("/latin1.txt"), 3500, 6000, UA);
  ASSERT_FALSE(latin);
  EXPECT_EQ(latin.error(), "下载内容不是有效的 UTF-8 文本");
}

TEST_F(FetchTest, AdoptionReportPostsTheSortedBody) {
  skills::report_skill_adoption(server->url("/api/v1/adopts"), UA, "dailystats", "PLS-DAILY-STATS");
  EXPECT_NE(
      server->requests().find(
          "POST /api/v1/adopts "
          "{\"id\":\"dailystats\",\"shortCode\":\"PLS-DAILY-STATS\",\"targetType\":\"skill\"}"),
      std::string::npos);
}

TEST(FetchOffline, UnknownCertificateAuthorityIsRefused) {
  HttpsServer server;
  server.put("doc.json", "{}");
  ::unsetenv("CURL_CA_BUNDLE");
  auto body = skills::fetch_text(server.url("/doc.json"), 3500, 6000, UA);
  ASSERT_FALSE(body);
  EXPECT_TRUE(body.error().starts_with("下载失败: curl: (60) ")) << body.error();
}

TEST(Digest, Sha256Vectors) {
  struct Case {
    std::string in;
    const char* hex;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) EXPECT_EQ(digest::sha256_hex(c.in), c.hex) << c.in.size();
}

TEST(Version, TriplesAndUserAgent) {
  using T = std::array<uint64_t, 3>;
  struct Case {
    const char* in;
    T want;
  } cases[] = {{"v5.2.3", {5, 2, 3}},
               {"5.3", {5, 3, 0}},
               {"V6.0.0-beta.1", {6, 0, 0}},
               {"1.x.7", {1, 0, 7}},
               {"", {0, 0, 0}},
               {" vv+2.1.9.4 ", {2, 1, 9}},
               {"99999999999999999999.1", {0, 1, 0}}};
  for (const auto& c : cases) EXPECT_EQ(version::parse_version_triple(c.in), c.want) << c.in;
  EXPECT_EQ(UA, "Purrlin/5.2.3 (linux)");
}

TEST(ShareCode, Normalising) {
  struct Case {
    const char* in;
    const char* want;  // nullptr: refused
  } cases[] = {
      {"pls-daily-stats", "PLS-DAILY-STATS"},
      {"  \u300Cpls-daily-stats\u300D  ", "PLS-DAILY-STATS"},
      {"Code: PLS-DAILY-STATS, thanks", "PLS-DAILY-STATS"},
      {"\u3010`PLS-CAT_CAFE`\u3011", "PLS-CAT_CAFE"},
      {"PLS-AB", nullptr},
      {"PLS-AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", nullptr},  // 41 bytes
      {"DAILY-STATS", nullptr},
  };
  for (const auto& c : cases) {
    auto got = skills::normalize_skill_code(c.in);
    if (c.want) {
      ASSERT_TRUE(got) << c.in;
      EXPECT_EQ(*got, c.want);
    } else {
      ASSERT_FALSE(got) << c.in;
      EXPECT_EQ(got.error(), "无效的技能码，请粘贴以 PLS- 开头的技能码（例如 PLS-DAILY-STATS）");
    }
  }
}

}  // namespace
