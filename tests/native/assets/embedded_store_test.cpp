// The store built into the executable against the front-end build it was made from.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>

#include "assets/asset_request.h"
#include "store_fixture.h"

namespace purrlin::assets {
namespace {

namespace fs = std::filesystem;
using testing::text;

const fs::path DIST = PURRLIN_FRONTEND_DIST;
const char* const PAGES[] = {"/index.html", "/menu.html", "/wardrobe.html", "/obs.html",
                             "/skill-host.html"};

std::string read_dist(const std::string& path) {
  std::ifstream in(DIST / path.substr(1), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool ends_with_any(std::string_view s, std::initializer_list<std::string_view> suffixes) {
  for (auto x : suffixes) {
    if (s.ends_with(x)) return true;
  }
  return false;
}

// Every store path a file names: page attributes, script imports (relative to the script's
// folder, or the bundler's "assets/..." preload lists), stylesheet urls.
std::set<std::string> references(const std::string& from, const std::string& body) {
  std::set<std::string> out;
  const std::string dir = from.substr(0, from.rfind('/') + 1);
  const auto collect = [&](const std::regex& re, auto&& to_path) {
    for (std::sregex_iterator it(body.begin(), body.end(), re), end; it != end; ++it) {
      out.insert(to_path((*it)[1].str()));
    }
  };
  if (from.ends_with(".html")) {
    collect(std::regex(R"((?:src|href)="([^"]+)\")"), [](std::string p) { return p; });
  } else if (from.ends_with(".js")) {
    collect(std::regex(R"(["'`]\./([A-Za-z0-9_.-]+\.[a-z0-9]+)["'`])"),
            [&](std::string p) { return dir + p; });
    collect(std::regex(R"(["'`]/?(assets/[A-Za-z0-9_.-]+\.[a-z0-9]+)["'`])"),
            [](std::string p) { return "/" + p; });
  } else if (from.ends_with(".css")) {
    collect(std::regex(R"(url\(["']?(/assets/[^"')]+)["']?\))"), [](std::string p) { return p; });
  }
  return out;
}

TEST(EmbeddedStore, HoldsExactlyTheFilesOfTheFrontEndBuild) {
  const FrontendAssets store = FrontendAssets::embedded();
  std::set<std::string> on_disk;
  for (const auto& f : fs::recursive_directory_iterator(DIST)) {
    if (f.is_regular_file()) on_disk.insert("/" + fs::relative(f.path(), DIST).generic_string());
  }
  std::set<std::string> stored;
  for (const auto& e : store.entries()) stored.insert(std::string(e.path));
  EXPECT_EQ(stored, on_disk);

  for (const auto& path : stored) {
    auto bytes = store.get(path);
    ASSERT_TRUE(bytes) << path;
    EXPECT_EQ(text(*bytes), read_dist(path)) << path;
  }
}

TEST(EmbeddedStore, PagesAtTheRootEverythingElseUnderAssetsWithAContentTag) {
  const std::regex asset_name(R"(/assets/[^/]+-[A-Za-z0-9_-]{8}\.[a-z0-9]+)");
  std::set<std::string> pages;
  const FrontendAssets store = FrontendAssets::embedded();
  for (const auto& e : store.entries()) {
    const std::string path(e.path);
    if (path.ends_with(".html")) {
      pages.insert(path);
    } else {
      EXPECT_TRUE(std::regex_match(path, asset_name)) << path;
    }
  }
  EXPECT_EQ(pages, std::set<std::string>(std::begin(PAGES), std::end(PAGES)));
}

TEST(EmbeddedStore, EveryReferenceResolvesToAStoredEntry) {
  const FrontendAssets store = FrontendAssets::embedded();
  for (const auto& e : store.entries()) {
    const std::string from(e.path);
    if (!ends_with_any(from, {".html", ".js", ".css"})) continue;
    const std::string body = text(*store.get(from));
    for (const auto& ref : references(from, body)) {
      EXPECT_TRUE(ref.starts_with("/assets/")) << from << " names " << ref;
      EXPECT_TRUE(store.contains(ref)) << from << " names missing " << ref;
    }
  }
}

TEST(EmbeddedStore, EveryPageLoadsItsEntryAndThePreloadShimFirst) {
  const FrontendAssets store = FrontendAssets::embedded();
  const std::regex entry(R"(<script type="module" crossorigin src="(/assets/[^"]+\.js)\")");
  const std::regex preload(R"(<link rel="modulepreload" crossorigin href="(/assets/[^"]+)\")");
  for (const char* page : PAGES) {
    const std::string html = text(*store.get(page));
    std::smatch m;
    ASSERT_TRUE(std::regex_search(html, m, entry)) << page;
    EXPECT_TRUE(store.contains(m[1].str())) << page;
    ASSERT_TRUE(std::regex_search(html, m, preload)) << page;
    EXPECT_TRUE(m[1].str().starts_with("/assets/modulepreload-polyfill-")) << page;
    EXPECT_EQ(html.find("<script>"), std::string::npos) << page << " has an inline script";
    EXPECT_FALSE(std::regex_search(html, std::regex(R"((src|href)="(https?:)?//)"))) << page;
  }
}

TEST(EmbeddedStore, ServesThePetPageForTheRoot) {
  auto served = serve_asset(FrontendAssets::embedded(), "/");
  ASSERT_TRUE(served) << served.error();
  EXPECT_EQ(served->key, "/index.html");
  EXPECT_EQ(served->content_type, "text/html");
}

}  // namespace
}  // namespace purrlin::assets
