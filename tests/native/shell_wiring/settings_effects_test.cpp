// What a settings change does to the windows, whichever way it came: the page command
// update_settings or the MCP tool update_settings.
#include "app/settings_effects.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <thread>

#include "app/activity_commands.h"
#include "app/commands.h"
#include "app/dispatcher.h"
#include "app/window_commands.h"
#include "fixture.h"
#include "mcp/mcp_tools.h"
#include "window/handover_stage.h"
#include "window/menu_window.h"

using namespace purrlin;

namespace {

struct Changed : PetOnOneScreen {
  TaskRuntime runtime;
  app::Dispatcher d{runtime};
  Changed() {
    app::follow_settings(app);
    app::register_shell_commands(app, d);
    app::register_window_commands(app, d);
    app::register_pet_activity_commands(app, d);
  }

  struct Answer {
    bool ok = false;
    std::string body;
  };
  // Calls a page command as the menu does.
  Answer call(const char* command, const json::Value& args) {
    auto promise = std::make_shared<std::promise<Answer>>();
    auto answered = promise->get_future();
    app::Call c{command, args, "", "menu",
                app::ReplyHandle([promise](bool ok, const app::Reply& r) {
                  promise->set_value({ok, std::get<app::JsonReply>(r).json});
                })};
    EXPECT_TRUE(d.invoke_handler(std::move(c))) << command;
    return answered.get();
  }
  // The page sends its whole record with the change laid over it, and names the changed keys.
  Answer update_by_page(const json::Value& change) {
    json::Value patch = settings::settings_to_json_value(state.settings.get());
    json::Value keys = json::Value::array();
    for (auto it = change.begin(); it != change.end(); ++it) {
      patch[it.key()] = it.value();
      keys.push_back(it.key());
    }
    return call("update_settings", json::Value{{"patch", patch}, {"changed", keys}});
  }
  void by_page(const json::Value& change) { EXPECT_TRUE(update_by_page(change).ok); }
  void by_tool(const json::Value& change) {
    auto r =
        mcp::call_mcp_tool("update_settings", change, mcp::ToolHooks{.settings = &state.settings});
    EXPECT_FALSE(r.is_error) << r.text;
  }

  // Runs `work` on a thread of its own, as the pages' pool and the MCP server do, while the main
  // loop runs the window work it posts.
  void off_main(const std::function<void()>& work) {
    shell().run(
        [&] {
          std::thread([&] {
            work();
            shell().exit(0);
          }).detach();
        },
        {});
    runtime.drain();
  }
  void change(bool page, const char* args) {
    auto change = json::Value::parse(args);
    off_main([&] { page ? by_page(change) : by_tool(change); });
  }

  std::atomic<bool> dragging{false}, fishing{false};
  // Opens a hand-over stage, which widens the window.
  void open_stage() {
    ASSERT_TRUE(window::begin_handover_stage(windows, stage, ++stage_id, {dragging, fishing}));
    ASSERT_GT(frame().width, PetOnOneScreen::CAT.width);
  }
  uint64_t stage_id = 0;
};

constexpr bool PAGE = true, TOOL = false;

}  // namespace

TEST(SettingsEffects, AToolsChangeOfSizeResizesThePetAsAPagesDoes) {
  for (const char* args : {R"({"scale":0.5})", R"({"keyboardLayout":"108"})"}) {
    SCOPED_TRACE(args);
    Changed by_page, by_tool;
    by_page.change(PAGE, args);
    by_tool.change(TOOL, args);
    EXPECT_NE(by_page.frame(), PetOnOneScreen::CAT) << "the page's change resized the pet";
    EXPECT_EQ(by_tool.frame(), by_page.frame());
    EXPECT_EQ(by_tool.state.settings.get().macOriginX, by_page.state.settings.get().macOriginX);
  }
}

TEST(SettingsEffects, AToolsChangeEndsTheHandOverStageAsAPagesDoes) {
  for (bool page : {PAGE, TOOL}) {
    SCOPED_TRACE(page ? "page" : "tool");
    Changed f;
    f.open_stage();
    f.change(page, R"({"soundMuted":true})");
    EXPECT_FALSE(window::stage_active(f.stage));
    EXPECT_EQ(f.frame(), PetOnOneScreen::CAT);
    EXPECT_EQ(f.payloads("nilo-handover-stage-cancelled").size(), 1u);
  }
}

// The stage is opened for a plain switch between two ordinary cats in 3D: that switch, or the
// record sent back unchanged, leaves it alone; anything else ends it.
TEST(SettingsEffects, OnlyAChangeTheStageWasNotOpenedForEndsIt) {
  struct Case {
    const char* name;
    const char* before;  // the stored record's fields before the stage opens
    const char* change;
    bool ends;
  };
  const Case cases[] = {
      {"the record unchanged", "{}", "{}", false},
      {"a switch of cat in 3D", "{}", R"({"catBreed":"siamese"})", false},
      {"a switch of cat in 2D", R"({"renderMode":"2d"})", R"({"catBreed":"siamese"})", true},
      {"a switch to a special cat", "{}", R"({"catBreed":"rivad"})", true},
      {"a switch from a special cat", R"({"catBreed":"rivad"})", R"({"catBreed":"black"})", true},
      {"a switch with another field", "{}", R"({"catBreed":"siamese","soundMuted":true})", true},
      {"another field", "{}", R"({"soundMuted":true})", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Changed f;
    json::Value record = settings::settings_to_json_value(f.state.settings.get());
    record.update(json::Value::parse(c.before));
    set_settings(
        f, [&](settings::AppSettings& s) { s = *settings::settings_from_json_value(record); });
    f.open_stage();
    f.change(PAGE, c.change);
    EXPECT_EQ(window::stage_active(f.stage), !c.ends);
    EXPECT_EQ(f.payloads("nilo-handover-stage-cancelled").size(), c.ends ? 1u : 0u);
  }
}

// From the menu, only what starts an activity ends the film: starting to fish, feeding a treat,
// a test bite; a treat for a special cat is refused before anything changes.
TEST(SettingsEffects, MenuActivitiesEndTheStageOnlyWhenTheyStartSomething) {
  struct Case {
    const char* command;
    const char* args;
    bool ends;
  };
  const Case cases[] = {
      {"fishing_command_from_menu", R"({"cmd":{"action":"start"}})", true},
      {"fishing_command_from_menu", R"({"cmd":{"action":"feed-treat","flavor":"tuna"}})", true},
      {"fishing_command_from_menu", R"({"cmd":{"action":"summon-test"}})", true},
      {"fishing_command_from_menu", R"({"cmd":{"action":"stop"}})", false},
      {"fishing_command_from_menu", R"({"cmd":{"action":"toggle-crown","wear":true}})", false},
      {"fishing_command_from_menu", R"({"cmd":{"action":"cafe-toggle"}})", false},
      {"fishing_command_from_menu", R"({"cmd":42})", false},
      {"start_treat_feed_from_menu", R"({"flavor":"salmon"})", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.args);
    Changed f;
    f.open_stage();
    auto args = json::Value::parse(c.args);
    f.off_main([&] { EXPECT_TRUE(f.call(c.command, args).ok); });
    EXPECT_EQ(window::stage_active(f.stage), !c.ends);
  }
  Changed special;
  set_settings(special, [](settings::AppSettings& s) { s.catBreed = "fintoro"; });
  special.open_stage();
  special.off_main(
      [&] { EXPECT_TRUE(special.call("start_treat_feed_from_menu", json::Value::object()).ok); });
  EXPECT_TRUE(window::stage_active(special.stage)) << "no treat for a special cat";
}

namespace {
// Puts a file where the settings' folder goes: nothing can be written there, and the file reads
// as missing while the folder is not a folder.
void block_settings_folder() {
  auto folder = settings::settings_path().parent_path();
  std::filesystem::remove_all(folder);
  std::ofstream(folder) << "in the way";
}
}  // namespace

// A tail-picker selection that cannot be saved is not kept either, and nothing is announced.
TEST(SettingsEffects, AnUnsavedTailPickerSelectionLeavesTheSettingsAsTheyWere) {
  Changed f;
  block_settings_folder();
  const auto before = f.state.settings.get();
  Changed::Answer r;
  f.off_main([&] { r = f.call("save_tail_picker_selection", json::Value{{"keyIds", {"space"}}}); });
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.body.starts_with("保存自定义尾巴按键失败: ")) << r.body;
  EXPECT_EQ(f.state.settings.get(), before);
  EXPECT_TRUE(f.payloads("nilo-settings").empty());
}

// A change the store refuses is answered as the failure it is, not with the record unchanged.
TEST(SettingsEffects, APageChangeTheStoreRefusesIsAnsweredWithItsError) {
  Changed f;
  Changed::Answer saved, refused;
  f.off_main([&] {
    saved = f.update_by_page(json::Value{{"soundMuted", true}});
    // The file written above now cannot be read: the change cannot start from it.
    block_settings_folder();
    refused = f.update_by_page(json::Value{{"soundVolume", 0.2}});
  });
  ASSERT_TRUE(saved.ok) << saved.body;
  EXPECT_FALSE(refused.ok) << refused.body;
  EXPECT_NE(refused.body.find("Failed to save settings"), std::string::npos) << refused.body;
  EXPECT_TRUE(f.state.settings.get().soundMuted);
  EXPECT_NE(f.state.settings.get().soundVolume, 0.2);
}

// A resize moves the popups open beside the pet along with it; the menu opened at the tray icon
// stays where it is.
TEST(SettingsEffects, PopupsBesideThePetFollowItsResize) {
  struct Case {
    const char* name;
    std::string_view label;
    std::function<void(window::Windows&)> open;
    bool follows;
  };
  const Case cases[] = {
      {"the menu beside the pet", window::MENU_LABEL,
       [](window::Windows& w) { ASSERT_TRUE(window::show_menu_window(w, {})); }, true},
      {"the menu at the tray", window::MENU_LABEL,
       [](window::Windows& w) {
         ASSERT_TRUE(window::show_menu_window(
             w, {.tray = true, .anchor = std::pair<int32_t, int32_t>{1800, 1070}}));
       },
       false},
      {"the wardrobe", window::WARDROBE_LABEL,
       [](window::Windows& w) { ASSERT_TRUE(window::show_wardrobe_window(w, std::nullopt)); },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Changed f;
    platform::Rect opened{}, after{};
    f.off_main([&] {
      c.open(f.windows);
      // The popup is placed and shown on the main loop.
      auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (!f.shell().is_window_visible(c.label) && std::chrono::steady_clock::now() < bound)
        std::this_thread::yield();
      ASSERT_TRUE(f.shell().is_window_visible(c.label));
      opened = *f.shell().window_frame(c.label);
      f.by_page(json::Value{{"scale", 0.6}});
      after = *f.shell().window_frame(c.label);
    });
    ASSERT_NE(f.frame(), PetOnOneScreen::CAT) << "the pet was resized";
    auto beside = window::popup_geometry(*window::popup_inputs(f.windows, std::nullopt, false));
    platform::Point now{after.x, after.y};
    if (c.follows) {
      EXPECT_EQ(now, (platform::Point{double(beside.x), double(beside.y)}));
      EXPECT_NE(now, (platform::Point{opened.x, opened.y}));
    } else {
      EXPECT_EQ(now, (platform::Point{opened.x, opened.y}));
    }
  }
}
