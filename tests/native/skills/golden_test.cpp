// The skill store's index and a pack as written today, byte for byte, and read back.
#include "golden.h"

#include <gtest/gtest.h>

#include <limits>

#include "skills/records.h"

using namespace purrlin;
using namespace purrlin::skills;

namespace {

const std::filesystem::path DIR = GOLDEN_DIR;

// Texts that need escaping, non-ASCII text, the widest integers and floats in every written form.
InstalledIndex sample_index() {
  InstalledSkillMeta full;
  full.id = "weather-cat";
  full.code = "PLS-WEATHER";
  full.version = "1.2.3";
  full.api_version = std::numeric_limits<uint32_t>::max();
  full.min_client_version = "5.0.0";
  full.author = "Ann \"A\" \\ B/C";
  full.official = true;
  full.enabled = false;
  full.permissions = {"pet.meta", "storage.local", "activity.daily_stats"};
  full.name = {{"en", "Weather"}, {"zh-CN", "天气猫"}};
  full.tagline = {{"en", "tab\there\nnew line \x01 end"}};
  full.source_url = "https://example.com/skills/weather?x=1&y=2";
  full.icon_svg = R"(<svg viewBox="0 0 1 1"><path d="M0 0"/></svg>)";
  full.pack_sha256 = std::string(64, 'a');
  full.installed_source = "registry";
  full.installed_at = std::numeric_limits<uint64_t>::max();
  full.window = {512.5, 1e16, false, 0.1, 1.5e-7};

  InstalledSkillMeta plain;
  plain.id = "daily";
  plain.code = "PLS-DAILY";
  plain.version = "1";

  InstalledIndex index;
  index.schema_version = 1;
  index.skills = {full, plain};
  return index;
}

SkillPackage sample_package() {
  SkillPackage p;
  p.schema_version = 2;
  p.id = "weather-cat";
  p.code = "PLS-WEATHER";
  p.version = "1.2.3";
  p.api_version = 3;
  p.min_client_version = "5.0.0";
  p.manifest = json::Value::parse(
      R"({"zeta":[1,-2,3.25,1e300,true,null],"alpha":{"b":"x\"y","a":{}},"mid":[],)"
      R"("big":18446744073709551615,"text":"猫 \u0007"})");
  p.bundle_html = "<!doctype html>\n<p class=\"x\">héllo</p>\r\n";
  return p;
}

}  // namespace

TEST(SkillGolden, IndexFile) {
  const InstalledIndex index = sample_index();
  expect_golden(DIR, "installed.json", json::write_pretty(index_json(index)));

  auto back = parse_installed_index(read_golden(DIR / "installed.json"));
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->schema_version, index.schema_version);
  EXPECT_EQ(back->skills, index.skills);
}

TEST(SkillGolden, PackageReply) {
  const SkillPackage p = sample_package();
  expect_golden(DIR, "package.json", json::write_compact(package_json(p)));

  auto back = parse_skill_package(read_golden(DIR / "package.json"));
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(json::write_compact(package_json(*back)), json::write_compact(package_json(p)));
  EXPECT_EQ(back->manifest, p.manifest);
}
