#include "updater/check.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "temp_dir.h"

using namespace purrlin::updater;

namespace {

const std::string MANIFEST = R"({"tag_name":"v9.0.0"})";

// A server per endpoint: its answer (body or message); records what was asked.
struct FakeNet {
  std::map<size_t, std::expected<std::string, std::string>> answers;
  std::vector<FetchRequest> asked;
  Endpoints e = default_endpoints();

  Fetcher fetcher() {
    return [this](const FetchRequest& r) -> std::expected<std::string, std::string> {
      asked.push_back(r);
      auto m = e.manifests();
      for (size_t i = 0; i < 4; ++i) {
        if (r.url.starts_with(m[i])) {
          auto it = answers.find(i);
          if (it != answers.end()) return it->second;
        }
      }
      return std::unexpected(std::string("连接更新服务器失败，请检查网络或代理"));
    };
  }
};

struct Fixture {
  TempDir dir;
  FirstRun first_run{dir / std::string(FIRST_RUN_MARKER)};
  UpdateCache cache;
  FakeNet net;
  Checker checker() { return Checker{net.e, "5.2.3", first_run, cache, net.fetcher()}; }
  void mark() {
    std::ofstream(dir / std::string(FIRST_RUN_MARKER)) << "1";
    first_run.set_pending();
  }
  bool marker_exists() { return std::filesystem::exists(dir / std::string(FIRST_RUN_MARKER)); }
};

TEST(UpdateCheck, AsksTheEndpointsInOrderUntilOneReads) {
  struct Case {
    std::map<size_t, std::expected<std::string, std::string>> answers;
    size_t asked;
    std::string result;  // the latest version, or the message
  } cases[] = {
      {{{0, MANIFEST}}, 1, "9.0.0"},
      {{{0, R"({"html_url":"https://x/"})"}, {1, MANIFEST}}, 2, "9.0.0"},
      {{{0, "not json"}, {1, std::unexpected(std::string("检查更新失败: x"))}, {2, MANIFEST}},
       3,
       "9.0.0"},
      {{{3, R"({"tag_name":"5.2.3"})"}}, 4, "5.2.3"},
      {{}, 4, "连接更新服务器失败，请检查网络或代理"},
      {{{3, std::unexpected(std::string("检查更新失败: curl: (6) no host"))}},
       4,
       "检查更新失败: curl: (6) no host"},
      {{{3, "{}"}}, 4, "解析最新版本信息失败: missing field `tag_name`"},
  };
  for (const auto& c : cases) {
    Fixture f;
    f.net.answers = c.answers;
    auto r = f.checker().check(false);
    EXPECT_EQ(f.net.asked.size(), c.asked) << c.result;
    EXPECT_EQ(r ? r->latest_version : r.error(), c.result);
    EXPECT_EQ(f.cache.get().has_value(), r.has_value()) << c.result;
  }
}

TEST(UpdateCheck, RequestsCarryTheirHeadersAndTimeouts) {
  Fixture f;
  (void)f.checker().check(false);
  (void)f.checker().check(true);
  ASSERT_EQ(f.net.asked.size(), 8u);
  const long want[8][2] = {{4, 6}, {3, 5}, {4, 6}, {5, 9}, {5, 8}, {4, 6}, {5, 8}, {5, 10}};
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(f.net.asked[i].connect_timeout_s, want[i][0]) << i;
    EXPECT_EQ(f.net.asked[i].max_time_s, want[i][1]) << i;
    EXPECT_EQ(f.net.asked[i].user_agent, "Purrlin/5.2.3 (linux)");
    EXPECT_EQ(f.net.asked[i].accept,
              i % 4 == 3 ? "Accept: application/vnd.github+json" : "Accept: application/json");
    EXPECT_FALSE(f.net.asked[i].first_run);
  }
  EXPECT_EQ(f.net.asked[0].url, f.net.e.site + "/releases/latest.json");
}

TEST(UpdateCheck, FirstRunSignal) {
  struct Case {
    std::map<size_t, std::expected<std::string, std::string>> answers;
    bool marker_after;
  } cases[] = {
      {{{0, MANIFEST}}, false},
      {{{1, MANIFEST}}, true},  // the mirror does not take the signal
      {{{2, MANIFEST}}, false},
      {{{3, MANIFEST}}, true},
  };
  for (const auto& c : cases) {
    Fixture f;
    f.mark();
    f.net.answers = c.answers;
    ASSERT_TRUE(f.checker().check(false));
    EXPECT_EQ(f.marker_exists(), c.marker_after);
    EXPECT_EQ(f.first_run.pending(), c.marker_after);
    const auto& first = f.net.asked.front();
    EXPECT_TRUE(first.first_run);
    EXPECT_EQ(first.url, f.net.e.site + "/releases/latest.json?first=1");
    for (size_t i = 1; i < f.net.asked.size(); ++i) {
      bool signal = i == 2;
      EXPECT_EQ(f.net.asked[i].first_run, signal) << i;
      EXPECT_EQ(f.net.asked[i].url.ends_with("?first=1"), signal) << i;
    }
    // Once through, later checks carry no signal.
    f.net.asked.clear();
    f.net.answers = {{0, MANIFEST}};
    ASSERT_TRUE(f.checker().check(false));
    EXPECT_EQ(f.net.asked.front().first_run, c.marker_after);
    EXPECT_FALSE(f.marker_exists());
    f.net.asked.clear();
    ASSERT_TRUE(f.checker().check(false));
    EXPECT_FALSE(f.net.asked.front().first_run);
  }
}

}  // namespace
