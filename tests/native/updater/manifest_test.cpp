#include "updater/manifest.h"

#include <gtest/gtest.h>

using namespace purrlin::updater;

namespace {

const Endpoints E = default_endpoints();
const std::string HEX(64, 'a');

GhRelease parsed(const std::string& text) {
  auto r = parse_gh_release(text);
  EXPECT_TRUE(r) << text << ": " << (r ? "" : r.error());
  return r ? *r : GhRelease{};
}

TEST(Manifest, ReadingRules) {
  struct Case {
    std::string text;
    std::string error;  // empty: reads
  } cases[] = {
      {R"({"tag_name":"v1.0.0","other":[1,{"x":null}]})", ""},
      {R"(  {"tag_name":"1","html_url":null,"body":null,"assets":[]}  )", ""},
      {R"({"tag_name":"1","tag_name":"2"})", "duplicate field `tag_name`"},
      {R"({"html_url":"https://x/"})", "missing field `tag_name`"},
      {R"({"tag_name":"1","highlights":null})", "invalid type"},
      {R"({"tag_name":"1","assets":null})", "invalid type"},
      {R"({"tag_name":"1","assets":[{"name":"a","browser_download_url":"u","mirror_urls":null}]})",
       "invalid type"},
      {R"({"tag_name":"1","assets":[{"name":"a"}]})", "missing field `browser_download_url`"},
      {R"({"tag_name":"1"} {})", "trailing"},
      {R"([1])", "invalid type"},
  };
  for (const auto& c : cases) {
    auto r = parse_gh_release(c.text);
    if (c.error.empty()) {
      EXPECT_TRUE(r) << c.text;
    } else {
      ASSERT_FALSE(r) << c.text;
      EXPECT_NE(r.error().find(c.error), std::string::npos) << c.text << " -> " << r.error();
    }
  }
}

TEST(Manifest, VersionComparison) {
  struct Case {
    const char* tag;
    bool newer;
    const char* latest;
  } cases[] = {
      {" vV5.3.0 ", true, "5.3.0"}, {"5.2.3", false, "5.2.3"}, {"v5.2.2", false, "5.2.2"},
      {"5.10.0", true, "5.10.0"},   {"6", true, "6"},          {"", false, ""},
  };
  for (const auto& c : cases) {
    auto info =
        build_update_info(parsed(std::string(R"({"tag_name":")") + c.tag + "\"}"), "5.2.3", E);
    EXPECT_EQ(info.has_update, c.newer) << c.tag;
    EXPECT_EQ(info.latest_version, c.latest) << c.tag;
  }
  EXPECT_TRUE(is_newer_version("5.10.0", "5.9.9"));
  EXPECT_FALSE(is_newer_version("5.9.9", "5.10.0"));
  EXPECT_EQ(release_tag_path(" Vv1.2 "), "v1.2");
  EXPECT_EQ(release_tag_path(" v "), "");
}

TEST(Manifest, AssetChoiceAndDownloads) {
  auto info = build_update_info(parsed(R"({"tag_name":"v5.3.0","assets":[
      {"name":"Purrlin-macos-universal.dmg","browser_download_url":"https://a/dmg"},
      {"name":"Purrlin-5.3.0-LINUX-X86_64.TAR.GZ","browser_download_url":" https://a/linux ",
       "mirror_urls":["http://plain/x"," https://a/with blank","https://a/linux","https://m/ok"],
       "size":1234,"digest":" sha256: )" +
                                       std::string(64, 'A') + R"( "}]})"),
                                "5.2.3", E);
  EXPECT_EQ(info.asset_name, "Purrlin-5.3.0-LINUX-X86_64.TAR.GZ");
  const std::string name = "Purrlin-5.3.0-LINUX-X86_64.TAR.GZ";
  std::vector<std::string> want = {
      "https://a/linux", "https://m/ok", E.mirror + "/-/releases/download/v5.3.0/" + name,
      E.site + "/releases/v5.3.0/" + name, E.github + "/releases/download/v5.3.0/" + name};
  EXPECT_EQ(info.download_urls, want);
  EXPECT_EQ(info.download_url, "https://a/linux");
  EXPECT_EQ(info.asset_size, 1234u);
  EXPECT_EQ(info.asset_sha256, HEX);
  EXPECT_EQ(candidate_urls(info, E), want);

  auto none = build_update_info(
      parsed(R"({"tag_name":"v5.3.0","assets":[{"name":"x-linux-x86_64.tar.gz.sig",
        "browser_download_url":"https://a/sig"}]})"),
      "5.2.3", E);
  EXPECT_FALSE(none.asset_name);
  EXPECT_FALSE(none.download_url);
  EXPECT_TRUE(none.download_urls.empty());
  EXPECT_TRUE(candidate_urls(none, E).empty());
}

TEST(Manifest, Digests) {
  struct Case {
    std::string digest;
    std::optional<std::string> want;
  } cases[] = {
      {"sha256:" + HEX, HEX},
      {HEX, HEX},
      {"SHA256:" + HEX, std::nullopt},
      {"sha256:" + HEX.substr(1), std::nullopt},
      {"sha256:" + std::string(63, 'a') + "g", std::nullopt},
  };
  for (const auto& c : cases) {
    auto info =
        build_update_info(parsed(R"({"tag_name":"6","assets":[{"name":"p-linux-x86_64.tar.gz",
          "browser_download_url":"https://a/p","digest":")" +
                                 c.digest + "\"}]}"),
                          "5.2.3", E);
    EXPECT_EQ(info.asset_sha256, c.want) << c.digest;
  }
}

TEST(Manifest, ReleaseAndChangelogPages) {
  struct Case {
    std::string fields;
    std::string release, changelog;
  } cases[] = {
      {R"("tag_name":"v5.3.0","changelog_url":" https://c/log ","html_url":"https://h/releases/1")",
       "https://h/releases/1", "https://c/log"},
      {R"("tag_name":"v5.3.0","html_url":" https://h/changelog ")", " https://h/changelog ",
       "https://h/changelog"},
      {R"("tag_name":"v5.3.0","html_url":"https://h/other")", "https://h/other",
       E.github + "/releases/tag/v5.3.0"},
      {R"("tag_name":"")", E.github + "/releases/latest", E.github + "/releases/latest"},
  };
  for (const auto& c : cases) {
    auto info = build_update_info(parsed("{" + c.fields + "}"), "5.2.3", E);
    EXPECT_EQ(info.release_url, c.release) << c.fields;
    EXPECT_EQ(info.changelog_url, c.changelog) << c.fields;
  }
}

TEST(Manifest, RecordJson) {
  auto info =
      build_update_info(parsed(R"({"tag_name":"5.3.0","highlights":["**Faster**"]})"), "5.2.3", E);
  EXPECT_EQ(purrlin::json::write_compact(update_info_json(info)),
            R"({"currentVersion":"5.2.3","latestVersion":"5.3.0","hasUpdate":true,)"
            R"("releaseUrl":")" +
                E.github + R"(/releases/latest","changelogUrl":")" + E.github +
                R"(/releases/tag/v5.3.0","assetName":null,"downloadUrl":null,"downloadUrls":[],)"
                R"("assetSha256":null,"assetSize":null,"installKind":"linux-tarball",)"
                R"("notesSummary":"Faster","releaseNotes":["Faster"]})");
  EXPECT_EQ(progress_event_json("checking", "m", nullptr),
            R"({"stage":"checking","message":"m","info":null})");
}

TEST(Manifest, ReleasePageAllowList) {
  struct Case {
    std::optional<std::string> url;
    std::string want;
  } cases[] = {
      {std::nullopt, E.latest_release_page()},
      {"https://evil.example/", E.latest_release_page()},
      {"https://purrlin.app/notes x", E.latest_release_page()},
      {"https://purrlin.app.evil/", E.latest_release_page()},
      {" https://purrlin.app/v5 ", "https://purrlin.app/v5"},
      {E.mirror + "/releases", E.mirror + "/releases"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(release_page_for(E, c.url), c.want) << c.url.value_or("(none)");
}

TEST(Manifest, MirrorLabels) {
  EXPECT_EQ(E.mirror_label("https://gitee.com/x"), "国内加速镜像 (CNB)");
  EXPECT_EQ(E.mirror_label("https://purrlin.app/releases/x"), "官方主线路");
  EXPECT_EQ(E.mirror_label("https://github.com/x"), "GitHub 备用源");
  EXPECT_EQ(E.mirror_label("https://github.com.evil/x"), "备用加速镜像");
}

}  // namespace
