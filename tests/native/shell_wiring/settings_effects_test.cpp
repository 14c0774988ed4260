// What a settings change does to the windows, whichever way it came: the page command
// update_settings or the MCP tool update_settings.
#include "app/settings_effects.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <thread>

#include "app/commands.h"
#include "app/dispatcher.h"
#include "fixture.h"
#include "mcp/mcp_tools.h"
#include "window/handover_stage.h"

using namespace purrlin;

namespace {

struct Changed : PetOnOneScreen {
  TaskRuntime runtime;
  app::Dispatcher d{runtime};
  Changed() {
    app::follow_settings(app);
    app::register_shell_commands(app, d);
  }

  // The page sends its whole record with the change laid over it, and names the changed keys.
  void by_page(const json::Value& change) {
    json::Value patch = settings::settings_to_json_value(state.settings.get());
    json::Value keys = json::Value::array();
    for (auto it = change.begin(); it != change.end(); ++it) {
      patch[it.key()] = it.value();
      keys.push_back(it.key());
    }
    auto promise = std::make_shared<std::promise<bool>>();
    auto answered = promise->get_future();
    app::Call c{
        "update_settings", json::Value{{"patch", patch}, {"changed", keys}}, "", "menu",
        app::ReplyHandle([promise](bool ok, const app::Reply&) { promise->set_value(ok); })};
    ASSERT_TRUE(d.invoke_handler(std::move(c)));
    EXPECT_TRUE(answered.get());
  }
  void by_tool(const json::Value& change) {
    auto r =
        mcp::call_mcp_tool("update_settings", change, mcp::ToolHooks{.settings = &state.settings});
    EXPECT_FALSE(r.is_error) << r.text;
  }

  // Makes the change from a thread of its own, as the pages' pool and the MCP server do, while
  // the main loop runs the window work it posts.
  void change(bool page, const char* args) {
    auto change = json::Value::parse(args);
    shell().run(
        [&] {
          std::thread([&, change] {
            page ? by_page(change) : by_tool(change);
            shell().exit(0);
          }).detach();
        },
        {});
    runtime.drain();
  }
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
    std::atomic<bool> dragging{false}, fishing{false};
    ASSERT_TRUE(window::begin_handover_stage(f.windows, f.stage, 1, {dragging, fishing}));
    ASSERT_GT(f.frame().width, PetOnOneScreen::CAT.width);
    f.change(page, R"({"soundMuted":true})");
    EXPECT_FALSE(window::stage_active(f.stage));
    EXPECT_EQ(f.frame(), PetOnOneScreen::CAT);
    EXPECT_EQ(f.payloads("nilo-handover-stage-cancelled").size(), 1u);
  }
}
