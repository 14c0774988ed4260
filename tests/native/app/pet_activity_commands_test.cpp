// The progress, treat and fishing-relay commands, called as the pages call them, against the whole
// app on the headless platform.
#include <gtest/gtest.h>

#include "core/files.h"
#include "headless_app.h"
#include "settings/settings.h"

using namespace purrlin;
using json::Value;
namespace fs = std::filesystem;

namespace {

class PetActivityCommands : public app_test::HeadlessAppTest {
 protected:
  void before_start() override {
    ASSERT_TRUE(files::atomic_write(files::app_data_dir() / "knitting.json",
                                    R"({"totalSeconds": 700, "sessionsCount": 2})"));
  }
};

}  // namespace

TEST_F(PetActivityCommands, StartUpLoadsTheFilesAndSyncsMergeSaveAndAnnounce) {
  EXPECT_EQ(call("get_fishing_state").body, "null");
  auto knit = call("get_knitting_state");
  ASSERT_TRUE(knit.ok);
  EXPECT_EQ(Value::parse(knit.body)["totalSeconds"], 700);

  auto synced = call("sync_knitting_state", R"({"snapshot":{"totalSeconds":0,"sessionsCount":0}})");
  ASSERT_TRUE(synced.ok) << synced.body;
  EXPECT_EQ(Value::parse(synced.body)["totalSeconds"], 700);
  auto events = events_named("nilo-knitting-state");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(Value::parse(events[0].payload), Value::parse(synced.body));

  auto fish = call("sync_fishing_state", R"({"snapshot":{"caughtCount":4,"active":true}})");
  ASSERT_TRUE(fish.ok);
  EXPECT_EQ(Value::parse(call("get_fishing_state").body)["caughtCount"], 4);
  EXPECT_EQ(Value::parse(*files::read_file(files::app_data_dir() / "fishing.json"))["active"],
            false);
}

TEST_F(PetActivityCommands, TheRunningGameIsAnnouncedButNeverStored) {
  struct Case {
    const char* snapshot;
    bool announced;
  };
  // Only a real true counts; the stored copy says false whatever the page sent.
  const Case cases[] = {{R"({"caughtCount":1,"active":true})", true},
                        {R"({"caughtCount":1,"active":"yes"})", false},
                        {R"({"caughtCount":1})", false},
                        {R"({"caughtCount":1,"active":true})", true},
                        {R"({"caughtCount":1,"active":false})", false}};
  for (const auto& c : cases) {
    auto r = call("sync_fishing_state", std::string(R"({"snapshot":)") + c.snapshot + "}");
    ASSERT_TRUE(r.ok) << r.body;
    EXPECT_EQ(Value::parse(r.body)["active"], c.announced) << c.snapshot;
    EXPECT_EQ(Value::parse(events_named("nilo-fishing-state").back().payload)["active"],
              c.announced)
        << c.snapshot;
    EXPECT_EQ(Value::parse(call("get_fishing_state").body)["active"], c.announced) << c.snapshot;
    EXPECT_EQ(Value::parse(*files::read_file(files::app_data_dir() / "fishing.json"))["active"],
              false)
        << c.snapshot;
  }
}

TEST_F(PetActivityCommands, AFailedWriteKeepsTheLastGoodSnapshotAndAnnouncesNothing) {
  ASSERT_TRUE(call("sync_fishing_state", R"({"snapshot":{"caughtCount":9}})").ok);
  // A folder in the file's place: the next save cannot replace it.
  const fs::path file = files::app_data_dir() / "fishing.json";
  fs::remove(file);
  fs::create_directories(file / "in-the-way");
  auto failed = call("sync_fishing_state", R"({"snapshot":"not an object"})");
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(events_named("nilo-fishing-state").size(), 1u);
  EXPECT_EQ(Value::parse(call("get_fishing_state").body)["caughtCount"], 9);
}

TEST_F(PetActivityCommands, TreatsAreCountedWithTheirFlavour) {
  struct Case {
    const char* args;
    const char* flavor;
  };
  const Case cases[] = {
      {R"({"flavor":"  Salmon "})", "salmon"}, {R"({"flavor":"cake"})", "tuna"}, {"{}", "tuna"}};
  uint32_t count = 0;
  for (const auto& c : cases) {
    auto r = call("record_treat_fed", c.args);
    ASSERT_TRUE(r.ok) << r.body;
    Value s = Value::parse(r.body);
    EXPECT_EQ(s["treatFlavor"], c.flavor) << c.args;
    EXPECT_EQ(s["treatFedCount"], ++count) << c.args;
  }
  EXPECT_EQ(settings::load_settings().treatFedCount, count);
}

TEST_F(PetActivityCommands, TheFedCountStopsAtItsLargestValue) {
  auto s = settings::load_settings();
  s.treatFedCount = 4294967295u;
  ASSERT_TRUE(
      call("update_settings", R"({"patch":)" + settings::serialize_settings_compact(s) + "}").ok);
  EXPECT_EQ(Value::parse(call("record_treat_fed").body)["treatFedCount"], 4294967295u);
}

TEST_F(PetActivityCommands, MenuFishingCommandsAreRelayedUnchanged) {
  ASSERT_TRUE(call("fishing_command_from_menu", R"({"cmd":{"action":"start"}})").ok);
  ASSERT_TRUE(
      call("fishing_command_from_menu", R"({"cmd":{"action":"toggle-crown","wear":true}})").ok);
  ASSERT_TRUE(call("fishing_command_from_menu", R"({"cmd":42})").ok);
  auto relayed = events_named("nilo-fishing-cmd");
  ASSERT_EQ(relayed.size(), 3u);
  EXPECT_EQ(Value::parse(relayed[1].payload),
            Value::parse(R"({"action":"toggle-crown","wear":true})"));
  EXPECT_EQ(relayed[2].payload, "42");
}

TEST_F(PetActivityCommands, ACharacterEatsNoTreat) {
  auto s = settings::load_settings();
  s.catBreed = "fintoro";
  ASSERT_TRUE(
      call("update_settings", R"({"patch":)" + settings::serialize_settings_compact(s) + "}").ok);
  ASSERT_TRUE(call("start_treat_feed_from_menu", R"({"flavor":"salmon"})").ok);
  EXPECT_TRUE(events_named("nilo-treat-feed").empty());
  EXPECT_EQ(settings::load_settings().treatFlavor, "tuna");

  s.catBreed = "black";
  ASSERT_TRUE(
      call("update_settings", R"({"patch":)" + settings::serialize_settings_compact(s) + "}").ok);
  ASSERT_TRUE(call("start_treat_feed_from_menu", R"({"flavor":"salmon"})").ok);
  auto fed = events_named("nilo-treat-feed");
  ASSERT_EQ(fed.size(), 1u);
  EXPECT_EQ(Value::parse(fed[0].payload), Value::parse(R"({"action":"start","flavor":"salmon"})"));
}

// The pet window takes the keyboard on a click only while the game runs, whichever side starts
// or stops it, and never takes it by itself.
TEST_F(PetActivityCommands, ThePetTakesTheKeyboardOnAClickOnlyWhileFishing) {
  struct Step {
    const char* command;
    const char* args;
    bool focusable;
  };
  const Step steps[] = {
      {"fishing_command_from_menu", R"({"cmd":{"action":"start"}})", true},
      {"fishing_command_from_menu", R"({"cmd":{"action":"toggle-crown","wear":true}})", true},
      {"fishing_command_from_menu", R"({"cmd":{"action":"feed-treat","flavor":"salmon"}})", true},
      {"fishing_command_from_menu", R"({"cmd":{"action":"stop"}})", false},
      {"set_fishing_active", R"({"active":true})", true},
      {"fishing_command_from_menu", R"({"cmd":{"action":"set-play-mode","mode":"manual"}})", true},
      {"set_fishing_active", R"({"active":false})", false},
      {"fishing_command_from_menu", R"({"cmd":{"action":"summon-test"}})", false},
      {"set_fishing_active", R"({"active":true})", true},
      {"fishing_command_from_menu", R"({"cmd":{"action":"stop"}})", false},
  };
  auto pet = [&] { return shell_->window("main"); };
  ASSERT_TRUE(pet());
  EXPECT_FALSE(pet()->focusable);
  const int focused = pet()->focused;
  for (const auto& s : steps) {
    ASSERT_TRUE(call(s.command, s.args).ok) << s.command << " " << s.args;
    EXPECT_EQ(pet()->focusable, s.focusable) << s.command << " " << s.args;
  }
  EXPECT_EQ(pet()->focused, focused) << "the pet never takes the keyboard by itself";
}
