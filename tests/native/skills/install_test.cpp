#include "skills/install.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/digest.h"
#include "core/version.h"
#include "https_fixture.h"
#include "reentry.h"

using namespace purrlin;
using namespace purrlin::skills;
namespace fs = std::filesystem;

namespace {

std::string pack(const std::string& id, const std::string& code, const std::string& version,
                 const std::string& bundle = "<p>stats</p>") {
  return R"({"schemaVersion":1,"id":")" + id + R"(","code":")" + code + R"(","version":")" +
         version +
         R"(","apiVersion":1,"minClientVersion":"5.0.0","manifest":{"permissions":["activity.daily_stats"]},"bundleHtml":")" +
         bundle + "\"}";
}

std::string entry(const std::string& code, const std::string& pack_file, const std::string& sha,
                  const std::string& extra = "",
                  const std::string& permissions = R"(["activity.daily_stats"])") {
  return R"({"id":"daily-stats","code":")" + code + R"(","version":"1.0.0","packFile":")" +
         pack_file + R"(","packSha256":")" + sha + R"(","permissions":)" + permissions +
         R"(,"name":{"en-US":"Daily"})" + extra + "}";
}

std::string registry(const std::string& entries) {
  return R"({"schemaVersion":1,"skills":[)" + entries + "]}";
}

class InstallTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server = new HttpsServer(); }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  static HttpsServer* server;

  TempDir tmp;
  SkillStore store{tmp / "skills"};
  InstallOptions opt;
  std::string prefix;
  std::vector<std::pair<std::string, std::string>> adopted;

  void SetUp() override {
    // Each test has its own three sources on the one server.
    static int n = 0;
    prefix = "/t" + std::to_string(++n);
    opt.sources = {{"one", server->url(prefix + "/src1/")},
                   {"two", server->url(prefix + "/src2")},
                   {"github", server->url(prefix + "/src3")}};
    opt.app_version = "5.2.3";
    opt.user_agent = version::user_agent_string("5.2.3");
    opt.now_seconds = [] { return uint64_t{1700000000}; };
    opt.report_adoption = [this](std::string id, std::string code) {
      adopted.emplace_back(std::move(id), std::move(code));
    };
  }
  void put(const std::string& rel, const std::string& bytes) {
    server->put(prefix.substr(1) + "/" + rel, bytes);
  }
  size_t asked(const std::string& path) {
    std::string log = server->requests(), needle = "GET " + prefix + path + "\n";
    size_t count = 0;
    for (size_t at = log.find(needle); at != std::string::npos; at = log.find(needle, at + 1))
      ++count;
    return count;
  }
};
HttpsServer* InstallTest::server = nullptr;

TEST_F(InstallTest, GoodPackIsStoredAndReported) {
  std::string p = pack("daily-stats", "pls-daily-stats", "1.0.0");
  std::string sha = digest::sha256_hex(p);
  put("src1/registry.json",
      registry(entry(
          "PLS-DAILY-STATS", " packs/daily.json ", "  " + sha + " ",
          R"(,"tagline":{"en-US":"Your \u202Edaily\u200B keys\u001b"},"author":"A\u2066n")")));
  put("src1/packs/daily.json", p);
  auto r = install_skill(store, opt, "「pls-daily-stats」");
  ASSERT_TRUE(r) << r.error();
  // The registry's texts reach the menu cleaned.
  EXPECT_EQ(r->skill.tagline, (LocalText{{"en-US", "Your daily keys"}}));
  EXPECT_EQ(r->skill.author, "An");
  EXPECT_FALSE(r->updated);
  EXPECT_EQ(r->mirror_used, "one");
  EXPECT_EQ(r->skill.id, "daily-stats");
  EXPECT_EQ(r->skill.code, "PLS-DAILY-STATS");
  EXPECT_EQ(r->skill.pack_sha256, sha);
  EXPECT_EQ(r->skill.installed_at, 1700000000u);
  EXPECT_EQ(r->skill.min_client_version, "5.2.3");
  EXPECT_TRUE(r->skill.enabled);
  ASSERT_EQ(r->installed.size(), 1u);
  EXPECT_EQ(adopted,
            (std::vector<std::pair<std::string, std::string>>{{"daily-stats", "PLS-DAILY-STATS"}}));
  auto loaded = store.load_package("daily-stats");
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_EQ(loaded->bundle_html, "<p>stats</p>");
  auto json = json::write_compact(install_result_json(*r));
  EXPECT_TRUE(json.starts_with(R"({"skill":{"id":"daily-stats","code":"PLS-DAILY-STATS",)"))
      << json;
}

TEST_F(InstallTest, RegistryFallsBackAndPackComesFromTheSameSourceFirst) {
  std::string p = pack("daily-stats", "PLS-DAILY-STATS", "1.0.0");
  put("src1/registry.json", "{not json");
  put("src2/registry.json",
      registry(entry("PLS-DAILY-STATS", "redirect-me.json", digest::sha256_hex(p))));
  // Source 2 is reached through a redirect; source 1 holds a damaged pack and is never asked.
  put("src1/redirect-me.json", p + " ");
  opt.sources[1].base = server->url("/redirect" + prefix + "/src2");
  put("src2/redirect-me.json", p);
  auto r = install_skill(store, opt, "PLS-DAILY-STATS");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->mirror_used, "two");
  EXPECT_EQ(asked("/src1/redirect-me.json"), 0u);
  EXPECT_EQ(asked("/src2/redirect-me.json"), 1u);
}

TEST_F(InstallTest, PackFailuresAreCollectedPerSource) {
  std::string p = pack("daily-stats", "PLS-DAILY-STATS", "1.0.0");
  std::string sha = digest::sha256_hex(p);
  put("src1/registry.json", registry(entry("PLS-DAILY-STATS", "p.json", sha)));
  put("src1/p.json", p + "\n");                  // digest mismatch
  put("src3/p.json", std::string(524289, ' '));  // oversized; source 2 has none (404)
  auto r = install_skill(store, opt, "PLS-DAILY-STATS");
  ASSERT_FALSE(r);
  std::string actual = digest::sha256_hex(p + "\n");
  EXPECT_EQ(
      r.error(),
      "下载技能包失败（已尝试官方与 CNB 兜底：one: 技能包完整性校验失败（SHA-256 不匹配：期望 " +
          sha.substr(0, 12) + "…，实际 " + actual.substr(0, 12) +
          "…）；two: 下载失败: curl: (22) The requested URL returned error: "
          "404；github: 技能包超过 512 KB 安全体积限制）");
  EXPECT_TRUE(store.list().empty());
  // After a 404 on the first source, the mirror serves it.
  put("src2/p.json", p);
  auto ok = install_skill(store, opt, "PLS-DAILY-STATS");
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_EQ(ok->mirror_used, "two");
}

TEST_F(InstallTest, EntryChecksComeInOrder) {
  struct Case {
    std::string extra, pack_file, sha, want, permissions = R"(["pet.meta"])";
  } cases[] = {
      {R"(,"apiVersion":2,"minClientVersion":"9.0.0")", "p.json", std::string(64, 'a'),
       "该技能需要新版技能引擎（API v2），请先更新 Purrlin 至 v9.0.0 及以上版本"},
      {R"(,"minClientVersion":"5.2.4")", "p.json", std::string(64, 'a'),
       "该技能需要 Purrlin v5.2.4 及以上版本（当前 v5.2.3），请先检查更新"},
      {R"(,"platforms":["windows"])", "p.json", std::string(64, 'a'),
       "该技能暂不支持当前操作系统 (linux)"},
      {"", "p.json", std::string(64, 'a'), "技能声明了不受支持的权限: net.fetch",
       R"(["pet.meta","net.fetch"])"},
      {"", "/x.json", std::string(64, 'a'), "技能包路径不合法"},
      {"", "  ", std::string(64, 'a'), "技能包路径不合法"},
      {"", "../x.json", std::string(64, 'a'), "技能包路径不合法"},
      {"", "a\\\\b.json", std::string(64, 'a'), "技能包路径不合法"},
      {"", "p.json", std::string(63, 'a'), "技能清单缺少有效的 SHA-256 校验值"},
  };
  for (const auto& c : cases) {
    put("src1/registry.json",
        registry(entry("PLS-DAILY-STATS", c.pack_file, c.sha, c.extra, c.permissions)));
    auto r = install_skill(store, opt, "PLS-DAILY-STATS");
    ASSERT_FALSE(r) << c.want;
    EXPECT_EQ(r.error(), c.want);
  }
  EXPECT_EQ(asked("/src1/p.json"), 0u);
  auto missing = install_skill(store, opt, "PLS-OTHER");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "未找到技能码 PLS-OTHER，请确认已复制完整官方技能码");
  EXPECT_EQ(asked("/src2/registry.json"), 0u);
}

// The registry names the systems a skill runs on; this build is "linux" in any letter case.
TEST_F(InstallTest, PlatformsAreMatchedAgainstLinux) {
  std::string p = pack("daily-stats", "PLS-DAILY-STATS", "1.0.0");
  put("src1/p.json", p);
  struct Case {
    const char* platforms;
    bool accepted;
  } cases[] = {{R"(["linux"])", true},
               {R"(["windows","Linux"])", true},
               {"[]", true},
               {R"(["macos"])", false},
               {R"(["macOS","windows"])", false}};
  for (const auto& c : cases) {
    put("src1/registry.json", registry(entry("PLS-DAILY-STATS", "p.json", digest::sha256_hex(p),
                                             std::string(R"(,"platforms":)") + c.platforms)));
    auto r = install_skill(store, opt, "PLS-DAILY-STATS");
    EXPECT_EQ(r.has_value(), c.accepted) << c.platforms;
    if (!c.accepted && !r) {
      EXPECT_EQ(r.error(), "该技能暂不支持当前操作系统 (linux)");
    }
  }
}

TEST_F(InstallTest, NoRegistryAnywhere) {
  put("src2/registry.json", R"({"schemaVersion":2})");
  put("src3/registry.json", R"({"skills":[]})");
  auto r = install_skill(store, opt, "PLS-DAILY-STATS");
  ASSERT_FALSE(r);
  EXPECT_EQ(
      r.error(),
      "无法连接技能仓库（已尝试官方与腾讯云 CNB 兜底：one: 下载失败: curl: (22) The requested URL "
      "returned error: 404；two: 索引版本不兼容；github: 索引解析失败(missing field "
      "`schemaVersion`)）");
}

TEST_F(InstallTest, UpdateKeepsPlaceAndEnabledAndAFailedOneKeepsTheOldVersion) {
  std::string v1 = pack("daily-stats", "PLS-DAILY-STATS", "1.0.0");
  put("src1/registry.json", registry(entry("PLS-DAILY-STATS", "v1.json", digest::sha256_hex(v1))));
  put("src1/v1.json", v1);
  ASSERT_TRUE(install_skill(store, opt, "PLS-DAILY-STATS"));
  ASSERT_TRUE(store.set_enabled("daily-stats", false));

  std::string v2 = pack("daily-stats", "PLS-DAILY-STATS", "2.0.0", "<p>two</p>");
  put("src1/registry.json", registry(entry("PLS-DAILY-STATS", "v2.json", digest::sha256_hex(v2))));
  put("src1/v2.json", v2);
  // The index cannot be written: the update fails and version 1 still loads.
  fs::create_directories(store.dir() / "installed.tmp");
  auto failed = install_skill(store, opt, "PLS-DAILY-STATS");
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().starts_with("写入技能临时文件失败: ")) << failed.error();
  auto old = store.load_package("daily-stats");
  ASSERT_TRUE(old) << old.error();
  EXPECT_EQ(old->version, "1.0.0");

  fs::remove(store.dir() / "installed.tmp");
  auto r = install_skill(store, opt, "PLS-DAILY-STATS");
  ASSERT_TRUE(r) << r.error();
  EXPECT_TRUE(r->updated);
  EXPECT_FALSE(r->skill.enabled);
  EXPECT_EQ(store.load_package("daily-stats")->version, "2.0.0");
  EXPECT_FALSE(fs::exists(store.dir() / "packs" / "daily-stats.plskill.incoming"));
}

TEST_F(InstallTest, PackContentChecks) {
  struct Case {
    std::string pack, want;
  } cases[] = {
      {pack("Daily-Stats", "PLS-DAILY-STATS", "1"), "技能包内部 ID/技能码与清单不一致"},
      {pack("daily-stats", "PLS-DAILY-STATS", "1", " \\n "), "技能包内容为空"},
      {R"({"schemaVersion":2,"id":"daily-stats","code":"x","version":"1","apiVersion":1,"minClientVersion":"","manifest":null,"bundleHtml":"x"})",
       "不支持的技能包格式版本"},
  };
  for (const auto& c : cases) {
    put("src1/registry.json",
        registry(entry("PLS-DAILY-STATS", "p.json", digest::sha256_hex(c.pack))));
    put("src1/p.json", c.pack);
    put("src2/p.json", c.pack);
    put("src3/p.json", c.pack);
    auto r = install_skill(store, opt, "PLS-DAILY-STATS");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "下载技能包失败（已尝试官方与 CNB 兜底：one: " + c.want +
                             "；two: " + c.want + "；github: " + c.want + "）");
  }
}

}  // namespace

TEST_F(InstallTest, AnUnreadableIndexIsToldWithTheStoreFree) {
  std::string p = pack("daily-stats", "PLS-DAILY-STATS", "1.0.0");
  put("src1/registry.json", registry(entry("PLS-DAILY-STATS", "p.json", digest::sha256_hex(p))));
  put("src1/p.json", p);
  fs::create_directories(store.dir());
  std::ofstream(store.index_path()) << R"({"skills":[{"id":"a"}]})";
  std::vector<bool> free;
  store.on_set_aside([&](const fs::path&) { free.push_back(store_answers_during_notice(store)); });
  auto r = install_skill(store, opt, "PLS-DAILY-STATS");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(free, std::vector<bool>{true});
}
