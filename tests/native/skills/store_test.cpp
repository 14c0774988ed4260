#include "skills/store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/digest.h"
#include "core/event_names.h"
#include "platform/headless/headless.h"
#include "reentry.h"
#include "skills/skill_window.h"
#include "temp_dir.h"

using namespace purrlin;
using namespace purrlin::skills;
namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
void spit(const fs::path& p, const std::string& s) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << s;
}

InstalledSkillMeta meta(std::string id, std::vector<std::string> perms, bool enabled = true) {
  InstalledSkillMeta m;
  m.id = std::move(id);
  m.code = "PLS-" + m.id;
  m.version = "1.0.0";
  m.min_client_version = "5.0.0";
  m.permissions = std::move(perms);
  m.enabled = enabled;
  m.name = {{"en-US", "Skill " + m.id}};
  return m;
}

std::string pack_text(const std::string& id, const std::string& perms_json) {
  return R"({"schemaVersion":1,"id":")" + id + R"(","code":"PLS-)" + id +
         R"(","version":"1.0.0","apiVersion":1,"minClientVersion":"5.0.0","manifest":{"permissions":)" +
         perms_json + R"(},"bundleHtml":"<p>hi</p>"})";
}

class StoreTest : public ::testing::Test {
 protected:
  TempDir tmp;
  SkillStore store{tmp / "skills"};
  std::vector<bool> tracking;
  std::vector<fs::path> set_aside;
  void SetUp() override {
    store.on_tracking([this](bool on) { tracking.push_back(on); });
    store.on_set_aside([this](const fs::path& p) { set_aside.push_back(p); });
  }
  void install(const InstalledSkillMeta& m, const std::string& pack) {
    auto l = store.lock();
    auto index = store.load_index();
    auto copy = m;
    copy.pack_sha256 = digest::sha256_hex(pack);
    index.skills.push_back(copy);
    ASSERT_TRUE(store.save_index(index));
    ASSERT_TRUE(write_skill_file_atomically(store.pack_path(m.id), pack));
  }
};

TEST(SkillIds, Sanitising) {
  struct Case {
    std::string in, want;
  } cases[] = {{" Daily Stats! ", "dailystats"},
               {"Cat_Cafe-2", "cat_cafe-2"},
               {"DAILY-Stats", "daily-stats"},
               {std::string(70, 'a'), std::string(64, 'a')},
               {"\u732b\u732b", ""}};
  for (const auto& c : cases) EXPECT_EQ(sanitize_skill_id(c.in), c.want) << c.in;
}

TEST_F(StoreTest, MissingIndexListsNothing) {
  EXPECT_TRUE(store.list().empty());
  EXPECT_FALSE(any_enabled_skill_needs_daily_stats(store.list()));
}

TEST_F(StoreTest, WindowDefaultsAndSchemaVersionRoundTrip) {
  auto m = meta("daily", {});
  std::string rec = R"({"id":"daily","code":"PLS-DAILY","version":"1","apiVersion":1,)"
                    R"("minClientVersion":"5.0.0","author":"","official":false,"enabled":true,)"
                    R"("permissions":[],"name":{},"tagline":{},"sourceUrl":"","iconSvg":"",)"
                    R"("packSha256":"00","installedSource":"github","installedAt":7})";
  spit(store.index_path(), "{\"skills\":[" + rec + "]}");
  auto list = store.list();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].window, SkillWindowSpec{});
  ASSERT_TRUE(store.set_enabled("DAILY", false));
  std::string written = slurp(store.index_path());
  EXPECT_NE(written.find("\"schemaVersion\": 1"), std::string::npos) << written;
  EXPECT_NE(written.find("\"width\": 500.0"), std::string::npos) << written;
  EXPECT_NE(written.find("\"minHeight\": 580.0"), std::string::npos) << written;

  // The array form reads the same record.
  spit(store.index_path(), R"({"schemaVersion":3,"skills":[["daily","PLS-DAILY","1",1,"5.0.0","",)"
                           R"(false,true,[],{},{},"","","00","github",7,[640]]]})");
  auto arr = store.list();
  ASSERT_EQ(arr.size(), 1u);
  EXPECT_EQ(arr[0].window.width, 640);
  EXPECT_EQ(arr[0].window.height, 790);
}

TEST_F(StoreTest, AFreshStoreWritesSchemaZero) {
  ASSERT_TRUE(store.uninstall("nothing"));
  EXPECT_NE(slurp(store.index_path()).find("\"schemaVersion\": 0"), std::string::npos);
}

TEST_F(StoreTest, UnreadableIndexIsSetAsideBeforeAnyWrite) {
  const std::string broken = R"({"schemaVersion":1,"skills":[{"id":"a"}]})";
  spit(store.index_path(), broken);
  EXPECT_TRUE(store.list().empty());
  auto r = store.set_enabled("a", false);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "未找到指定技能");
  EXPECT_EQ(slurp(store.index_path()), broken);  // nothing written yet
  EXPECT_TRUE(set_aside.empty());

  ASSERT_TRUE(store.uninstall("a"));
  bool kept = false;
  for (const auto& e : fs::directory_iterator(store.dir()))
    if (e.path().filename().string().starts_with("installed.json.corrupt-"))
      kept = slurp(e.path()) == broken;
  EXPECT_TRUE(kept) << "the unreadable index is kept beside the new one";
  ASSERT_EQ(set_aside.size(), 1u) << "the user is told once";
  EXPECT_EQ(slurp(set_aside[0]), broken);
  ASSERT_TRUE(store.uninstall("a"));
  EXPECT_EQ(set_aside.size(), 1u) << "a readable index is not set aside";
}

TEST_F(StoreTest, TheSetAsideNoticeComesWithTheStoreFree) {
  spit(store.index_path(), R"({"skills":[{"id":"a"}]})");
  std::vector<bool> free;
  store.on_set_aside([&](const fs::path&) { free.push_back(store_answers_during_notice(store)); });
  ASSERT_TRUE(store.uninstall("zzz"));
  EXPECT_EQ(free, std::vector<bool>{true});
}

TEST_F(StoreTest, SavingKeepsTheLastIndexAsBackup) {
  install(meta("one", {}), pack_text("one", "[]"));
  install(meta("two", {}), pack_text("two", "[]"));
  auto bak = slurp(store.dir() / "installed.json.bak");
  EXPECT_NE(bak.find("\"one\""), std::string::npos);
  EXPECT_EQ(bak.find("\"two\""), std::string::npos);
}

TEST_F(StoreTest, AtomicWriteGoesThroughTheTmpSibling) {
  auto target = store.dir() / "packs" / "x.plskill.json";
  ASSERT_TRUE(write_skill_file_atomically(target, "one"));
  EXPECT_EQ(slurp(target), "one");
  EXPECT_FALSE(fs::exists(store.dir() / "packs" / "x.plskill.tmp"));
  // A temporary name that cannot be written fails with the store's text and leaves the file.
  fs::create_directories(store.dir() / "packs" / "x.plskill.tmp");
  auto r = write_skill_file_atomically(target, "two");
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("写入技能临时文件失败: ")) << r.error();
  EXPECT_EQ(slurp(target), "one");
}

// Links planted under the temporary's name, or in the target's place, never lead a write out of
// the skills folder.
TEST_F(StoreTest, PlantedLinksAreNeverFollowed) {
  auto victim = tmp / "victim";
  spit(victim, "precious");
  auto target = store.dir() / "installed.json";
  fs::create_directories(store.dir());
  fs::create_symlink(victim, store.dir() / "installed.tmp");
  ASSERT_TRUE(write_skill_file_atomically(target, "one"));
  EXPECT_EQ(slurp(target), "one");
  EXPECT_FALSE(fs::exists(store.dir() / "installed.tmp"));
  // A dangling link is not followed to create a file elsewhere either.
  fs::create_symlink(tmp / "made-elsewhere", store.dir() / "installed.tmp");
  ASSERT_TRUE(write_skill_file_atomically(target, "two"));
  EXPECT_EQ(slurp(target), "two");
  EXPECT_FALSE(fs::exists(tmp / "made-elsewhere"));
  // A link in the target's place is replaced, not written through.
  auto linked = store.dir() / "storage" / "x.json";
  fs::create_directories(linked.parent_path());
  fs::create_symlink(victim, linked);
  ASSERT_TRUE(write_skill_file_atomically(linked, "three"));
  EXPECT_FALSE(fs::is_symlink(linked));
  EXPECT_EQ(slurp(linked), "three");
  EXPECT_EQ(slurp(victim), "precious");
}

TEST_F(StoreTest, TrackingFollowsEnabledDailyStatsSkills) {
  install(meta("stats", {"activity.daily_stats"}), pack_text("stats", "[]"));
  install(meta("other", {"pet.meta"}), pack_text("other", "[]"));
  tracking.clear();
  ASSERT_TRUE(store.set_enabled("stats", false));
  ASSERT_TRUE(store.set_enabled("stats", true));
  ASSERT_TRUE(store.uninstall("STATS"));
  EXPECT_EQ(tracking, (std::vector<bool>{false, true, false}));
}

TEST_F(StoreTest, UninstallRemovesFilesEvenOfUnknownIds) {
  spit(store.pack_path("ghost"), "x");
  spit(store.storage_path("ghost"), "{}");
  install(meta("kept", {}), pack_text("kept", "[]"));
  auto list = store.uninstall("ghost");
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 1u);
  EXPECT_FALSE(fs::exists(store.pack_path("ghost")));
  EXPECT_FALSE(fs::exists(store.storage_path("ghost")));
}

TEST_F(StoreTest, LoadPackageVerifiesAndCutsPermissionsToTheGranted) {
  install(meta("snap", {"pet.snapshot", "storage.local"}),
          pack_text("snap", R"(["pet.snapshot","image.export","storage.local",7])"));
  auto pack = store.load_package("SNAP");
  ASSERT_TRUE(pack) << pack.error();
  EXPECT_EQ(pack->manifest["permissions"],
            json::Value::parse(R"(["pet.snapshot","storage.local"])"));

  auto text = slurp(store.pack_path("snap"));
  spit(store.pack_path("snap"), text + " ");
  auto changed = store.load_package("snap");
  ASSERT_FALSE(changed);
  EXPECT_EQ(changed.error(), "本地技能包已被修改或损坏，请重新安装");

  auto missing = store.load_package("nope");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "技能未安装");
}

TEST_F(StoreTest, StorageKeysAndValues) {
  EXPECT_TRUE(store.storage_get("s", "never").value().is_null());
  ASSERT_TRUE(store.storage_set("s", "  k  ", json::Value::parse(R"({"b":[1,2.5,"x"],"a":null})")));
  EXPECT_EQ(store.storage_get("S", "k").value(),
            json::Value::parse(R"({"a":null,"b":[1,2.5,"x"]})"));
  ASSERT_TRUE(store.storage_set("s", "absent", nullptr));

  struct Case {
    std::string key;
    bool ok;
  } keys[] = {{std::string(64, 'k'), true},
              {std::string(65, 'k'), false},
              {"   ", false},
              {[] {
                 std::string s;
                 for (int i = 0; i < 22; ++i) s += "\u732b";
                 return s;
               }(),
               false}};
  for (const auto& c : keys) {
    auto r = store.storage_set("s", c.key, 1);
    EXPECT_EQ(bool(r), c.ok) << c.key;
    if (!c.ok) {
      EXPECT_EQ(r.error(), "无效的存储键名");
    }
  }
}

TEST_F(StoreTest, StorageSizeLimitKeepsTheOldDocument) {
  // {"k":"…"} is 8 bytes around the value.
  ASSERT_TRUE(store.storage_set("s", "k", std::string(65536 - 8, 'v')));
  auto before = slurp(store.storage_path("s"));
  EXPECT_EQ(before.size(), 65536u);
  auto r = store.storage_set("s", "k", std::string(65536 - 7, 'v'));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "技能本地存储超出 64 KB 上限");
  EXPECT_EQ(slurp(store.storage_path("s")), before);
}

TEST_F(StoreTest, DamagedStorageReadsEmpty) {
  spit(store.storage_path("s"), "{broken");
  EXPECT_TRUE(store.storage_get("s", "k").value().is_null());
  ASSERT_TRUE(store.storage_set("s", "new", true));
  EXPECT_EQ(slurp(store.storage_path("s")), R"({"new":true})");
}

TEST_F(StoreTest, OpeningAnotherSkillReusesTheWindowUnderItsName) {
  install(meta("daily", {}), pack_text("daily", "[]"));
  auto notes = meta("notes", {});
  notes.name = {{"zh-CN", "笔记"}, {"en-US", "Notes"}};
  notes.window.width = 2000;
  install(notes, pack_text("notes", "[]"));
  platform::headless::HeadlessShell shell;

  ASSERT_TRUE(open_skill_window(shell, store, "DAILY"));
  auto w = shell.window(SKILL_HOST_LABEL);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->config.url, "skill-host.html?skill=daily");
  EXPECT_EQ(w->config.title, "Purrlin \u00B7 Skill daily");

  ASSERT_TRUE(open_skill_window(shell, store, "notes"));
  w = shell.window(SKILL_HOST_LABEL);
  EXPECT_EQ(w->config.url, "skill-host.html?skill=daily") << "the one window is reused";
  EXPECT_EQ(w->config.title, "Purrlin \u00B7 笔记");
  EXPECT_EQ(w->size.width, 960);
  EXPECT_TRUE(w->visible);
  auto events = shell.events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().target, SKILL_HOST_LABEL);
  EXPECT_EQ(events.back().event, events::SKILL_SELECT);
  EXPECT_EQ(events.back().payload, "\"notes\"");

  auto missing = open_skill_window(shell, store, "nope");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "技能未安装");
}

}  // namespace
