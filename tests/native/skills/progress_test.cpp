// The activities' progress files: the merges, the backup and what two writers see.
#include "skills/progress.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/files.h"
#include "temp_dir.h"

using namespace purrlin;
using json::Value;
namespace fs = std::filesystem;

namespace {

std::optional<Value> side(const char* text) {
  if (!text) return std::nullopt;
  return Value::parse(text);
}

std::string read(const fs::path& p) {
  auto b = files::read_file(p);
  return b ? *b : "<missing>";
}

}  // namespace

TEST(ProgressMerge, FishingTable) {
  struct Case {
    const char* name;
    const char* stored;    // null: no stored side
    const char* incoming;  // any JSON
    const char* expect;    // keys the result must hold, as an object
  };
  const Case cases[] = {
      {"counters never go down", R"({"caughtCount":40,"dexCounts":{"salmon":5}})",
       R"({"caughtCount":12,"dexCounts":{"salmon":3,"eel":1}})",
       R"({"caughtCount":40,"dexCounts":{"crown":0,"drumstick":0,"eel":1,"lobster":0,"salmon":5}})"},
      {"a blank snapshot only fills in",
       R"({"caughtCount":3,"ruleMode":"casual","fishingCasts":9,"treatBag":{"salmon":7}})",
       R"({"caughtCount":0,"ruleMode":"focus","fishingCasts":1,"playMode":"manual"})",
       R"({"caughtCount":3,"ruleMode":"casual","typingCountEnabled":false,"fishingCasts":9,
           "playMode":"manual","treatBag":{"chicken":2,"lobster":2,"salmon":7}})"},
      {"rule mode spellings", nullptr, R"({"ruleMode":" anti-slack "})",
       R"({"ruleMode":"focus","typingCountEnabled":true})"},
      {"rule mode is case-sensitive", nullptr, R"({"ruleMode":"Focus"})",
       R"({"ruleMode":"casual","typingCountEnabled":false})"},
      {"bag counts are whole and not negative", nullptr,
       R"({"caughtCount":1,"treatBag":{"salmon":0.9,"lobster":-3}})",
       R"({"treatBag":{"chicken":2,"lobster":0,"salmon":0}})"},
      {"a caught crown unlocks crown and rod", R"({"crownUnlocked":false})",
       R"({"crownUnlocked":false,"useGoldRod":false,"dexCounts":{"crown":1}})",
       R"({"crownUnlocked":true,"goldRodUnlocked":true,"useGoldRod":true,"wearCrown":false})"},
      {"unlocks stay", R"({"crownUnlocked":true,"wearCrown":true,"caughtCount":5})",
       R"({"crownUnlocked":false,"wearCrown":false,"caughtCount":6})",
       R"({"crownUnlocked":true,"goldRodUnlocked":true,"wearCrown":true,"caughtCount":6})"},
      {"worn only when unlocked", nullptr, R"({"wearCrown":true,"useGoldRod":true})",
       R"({"wearCrown":false,"useGoldRod":false,"active":false})"},
      {"no incoming object keeps the stored side", R"({"caughtCount":2,"ruleMode":"focus"})",
       "[1,2]", R"({"caughtCount":2,"ruleMode":"focus"})"},
      {"unknown keys pass through", nullptr, R"({"caughtCount":1,"zz":{"a":1},"active":true})",
       R"({"zz":{"a":1},"active":false})"},
  };
  for (const auto& c : cases) {
    Value got = skills::merge_fishing_progress(side(c.stored), Value::parse(c.incoming));
    Value want = Value::parse(c.expect);
    for (auto it = want.begin(); it != want.end(); ++it) {
      EXPECT_EQ(got[it.key()], it.value()) << c.name << ": " << it.key() << " in " << got.dump();
    }
  }
}

TEST(ProgressMerge, KnittingTable) {
  struct Case {
    const char* name;
    const char* stored;
    const char* incoming;
    const char* expect;
    const char* absent = nullptr;  // a key the result must not hold
  };
  const Case cases[] = {
      {"a blank reset keeps stored progress", R"({"totalSeconds":6000,"enabled":true})",
       R"({"totalSeconds":0,"sessionsCount":0,"santaHatUnlocked":false})",
       R"({"totalSeconds":6000,"santaHatUnlocked":true,"enabled":true})"},
      {"seconds are capped", nullptr, R"({"totalSeconds":600000,"progressSeconds":1})",
       R"({"totalSeconds":534600,"progressSeconds":5400,"santaHatUnlocked":true})"},
      {"no progressSeconds unless a side has it", nullptr, R"({"totalSeconds":100})",
       R"({"totalSeconds":100,"santaHatUnlocked":false,"wearSantaHat":false})", "progressSeconds"},
      {"switching off is not blank", R"({"totalSeconds":3000,"sessionsCount":4})",
       R"({"enabled":false})", R"({"enabled":false,"totalSeconds":3000,"sessionsCount":4})"},
      {"strings are not seconds", nullptr, R"({"totalSeconds":"6000"})",
       R"({"totalSeconds":0,"santaHatUnlocked":false})"},
      {"dismissal only with the hat", nullptr, R"({"santaHatBubbleDismissed":true})",
       R"({"santaHatBubbleDismissed":false})"},
      {"the stored wear stays against an explicit relock",
       R"({"totalSeconds":5400,"wearSantaHat":true})",
       R"({"totalSeconds":10,"santaHatUnlocked":false,"wearSantaHat":false})",
       R"({"wearSantaHat":true,"santaHatUnlocked":true,"totalSeconds":5400})"},
  };
  for (const auto& c : cases) {
    Value got = skills::merge_knitting_progress(side(c.stored), Value::parse(c.incoming));
    Value want = Value::parse(c.expect);
    for (auto it = want.begin(); it != want.end(); ++it) {
      EXPECT_EQ(got[it.key()], it.value()) << c.name << ": " << it.key() << " in " << got.dump();
    }
    if (c.absent) {
      EXPECT_FALSE(got.contains(c.absent)) << c.name;
    }
  }
  // A fraction of a second is written as a float, a whole one as an integer.
  Value frac =
      skills::merge_knitting_progress(std::nullopt, Value::parse(R"({"totalSeconds":5400.5})"));
  EXPECT_EQ(json::write_compact(frac["totalSeconds"]), "5400.5");
  Value whole =
      skills::merge_knitting_progress(std::nullopt, Value::parse(R"({"totalSeconds":60.0})"));
  EXPECT_EQ(json::write_compact(whole["totalSeconds"]), "60");
}

TEST(ProgressFiles, FirstSaveSeedsTheBackupAndLaterSavesKeepThePrevious) {
  TempDir tmp;
  skills::ProgressFiles files(tmp.path());
  const fs::path main = files.path(skills::Activity::Fishing);
  EXPECT_FALSE(files.load(skills::Activity::Fishing));

  auto first = files.sync(skills::Activity::Fishing, Value::parse(R"({"caughtCount":1})"));
  ASSERT_TRUE(first) << first.error();
  const std::string first_text = read(main);
  EXPECT_EQ(read(tmp / "fishing.json.bak"), first_text);
  EXPECT_FALSE(first_text.ends_with("\n"));
  EXPECT_NE(first_text.find("\n  \"caughtCount\": 1"), std::string::npos) << first_text;

  ASSERT_TRUE(files.sync(skills::Activity::Fishing, Value::parse(R"({"caughtCount":2})")));
  EXPECT_EQ(read(tmp / "fishing.json.bak"), first_text);
  EXPECT_EQ((*files.load(skills::Activity::Fishing))["caughtCount"], 2);
}

TEST(ProgressFiles, ByteOrderMarkAndBlankLinesReadNormally) {
  TempDir tmp;
  ASSERT_TRUE(
      files::atomic_write(tmp / "knitting.json", "\xEF\xBB\xBF\n\n  {\"totalSeconds\": 120}\n\n"));
  skills::ProgressFiles files(tmp.path());
  auto v = files.load(skills::Activity::Knitting);
  ASSERT_TRUE(v);
  EXPECT_EQ((*v)["totalSeconds"], 120);
}

TEST(ProgressFiles, CorruptFileFallsBackToTheBackupAndNeverOverwritesIt) {
  TempDir tmp;
  const std::string good = R"({"caughtCount": 30, "dexCounts": {"lobster": 2}})";
  ASSERT_TRUE(files::atomic_write(tmp / "fishing.json", "{\"caughtCount\": 3"));
  ASSERT_TRUE(files::atomic_write(tmp / "fishing.json.bak", good));
  // Valid JSON that is not fishing progress counts as corrupt too.
  ASSERT_TRUE(files::atomic_write(tmp / "knitting.json", R"({"other": 1})"));
  skills::ProgressFiles files(tmp.path());
  EXPECT_FALSE(files.load(skills::Activity::Knitting));

  auto merged = files.sync(skills::Activity::Fishing, Value::parse(R"({"caughtCount":5})"));
  ASSERT_TRUE(merged);
  EXPECT_EQ((*merged)["caughtCount"], 30);
  EXPECT_EQ((*merged)["dexCounts"]["lobster"], 2);
  EXPECT_EQ(read(tmp / "fishing.json.bak"), good);
  EXPECT_EQ(Value::parse(read(tmp / "fishing.json"))["caughtCount"], 30);
}

// A stored snapshot whose known fields do not read is no progress: the good backup is taken.
TEST(ProgressFiles, KnownFieldsOfTheWrongKindFallBackToTheBackup) {
  struct Case {
    skills::Activity activity;
    std::string file, stored, backup;
    std::string key;
    int want;
  };
  const Case cases[] = {
      {skills::Activity::Fishing, "fishing.json", R"({"caughtCount":"many","dexCounts":[1,2]})",
       R"({"caughtCount": 30})", "caughtCount", 30},
      {skills::Activity::Fishing, "fishing.json", R"({"caughtCount":1,"crownUnlocked":"yes"})",
       R"({"caughtCount": 30})", "caughtCount", 30},
      {skills::Activity::Fishing, "fishing.json", R"({"caughtCount":1,"treatBag":{"salmon":"x"}})",
       R"({"caughtCount": 30})", "caughtCount", 30},
      {skills::Activity::Knitting, "knitting.json", R"({"sessionsCount":1,"totalSeconds":"600"})",
       R"({"sessionsCount": 4})", "sessionsCount", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    TempDir tmp;
    ASSERT_TRUE(files::atomic_write(tmp / c.file, c.stored));
    ASSERT_TRUE(files::atomic_write(tmp / (c.file + ".bak"), c.backup));
    skills::ProgressFiles files(tmp.path());
    auto loaded = files.load(c.activity);
    ASSERT_TRUE(loaded);
    EXPECT_EQ((*loaded)[c.key], c.want);
  }
  // What a merge writes always reads back.
  EXPECT_TRUE(skills::is_fishing_progress(skills::merge_fishing_progress(std::nullopt, Value())));
  EXPECT_TRUE(skills::is_knitting_progress(skills::merge_knitting_progress(std::nullopt, Value())));
}

// A folder where the file should be: neither the rename nor the write in place can replace it.
TEST(ProgressFiles, AFailedWriteReportsAndLeavesTheFiles) {
  TempDir tmp;
  skills::ProgressFiles files(tmp.path());
  ASSERT_TRUE(files.sync(skills::Activity::Knitting, Value::parse(R"({"totalSeconds":50})")));
  const std::string backup = read(tmp / "knitting.json.bak");
  fs::remove(tmp / "knitting.json");
  fs::create_directories(tmp / "knitting.json" / "in-the-way");
  auto r = files.sync(skills::Activity::Knitting, Value::parse(R"({"totalSeconds":90})"));
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().find("knitting.json"), std::string::npos) << r.error();
  EXPECT_TRUE(fs::is_directory(tmp / "knitting.json"));
  EXPECT_EQ(read(tmp / "knitting.json.bak"), backup);
  for (const auto& e : fs::directory_iterator(tmp.path()))
    EXPECT_FALSE(e.path().string().ends_with(".tmp")) << e.path();
}

// Two processes saving at once: each read-merge-write runs whole, so no process's catches are lost
// (a merge that read before the other's write would drop the other's new kinds).
TEST(ProgressFiles, TwoProcessesNeverLoseEachOthersCatches) {
  TempDir tmp;
  constexpr int ROUNDS = 40;
  auto run = [&](const std::string& who) {
    skills::ProgressFiles files(tmp.path());
    for (int i = 0; i < ROUNDS; ++i) {
      Value snap = {{"caughtCount", 1}, {"dexCounts", {{who + std::to_string(i), 1}}}};
      if (!files.sync(skills::Activity::Fishing, snap)) return false;
    }
    return true;
  };
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(run("child") ? 0 : 1);
  EXPECT_TRUE(run("parent"));
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  Value stored = Value::parse(read(tmp / "fishing.json"));
  for (int i = 0; i < ROUNDS; ++i) {
    EXPECT_EQ(stored["dexCounts"].value("parent" + std::to_string(i), 0), 1) << i;
    EXPECT_EQ(stored["dexCounts"].value("child" + std::to_string(i), 0), 1) << i;
  }
}
