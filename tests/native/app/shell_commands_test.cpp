// The shell's and the settings store's own commands, called as a page calls them, against the
// whole app on the headless platform.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <future>
#include <thread>

#include "app/commands.h"
#include "app/startup.h"
#include "core/files.h"
#include "headless_app.h"
#include "overlay/obs_http.h"
#include "platform/headless/headless.h"
#include "settings/settings.h"
#include "temp_dir.h"

using namespace purrlin;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

using app_test::Answer;

class ShellCommands : public app_test::HeadlessAppTest {};

}  // namespace

TEST_F(ShellCommands, SettingsRoundTripThroughTheDispatcher) {
  auto got = call("get_settings", R"({"extra":1})");
  ASSERT_TRUE(got.ok);
  auto record = settings::parse_settings_json(got.body);
  ASSERT_TRUE(record);

  auto patch = settings::settings_to_json_value(*record);
  patch["opacity"] = 80;
  patch["tabletMode"] = "TABLET";
  patch["unknownKey"] = true;
  auto updated = call("update_settings", R"({"patch":)" + json::write_compact(patch) + "}");
  ASSERT_TRUE(updated.ok) << updated.body;
  auto stored = settings::parse_settings_json(updated.body);
  EXPECT_DOUBLE_EQ(stored->opacity, 0.8);
  EXPECT_EQ(stored->tabletMode, "tablet");
  EXPECT_EQ(settings::load_settings(), *stored);
  auto announced = events_named("nilo-settings");
  ASSERT_FALSE(announced.empty());
  EXPECT_EQ(announced.back().target, "");
  EXPECT_EQ(announced.back().payload, updated.body);
  EXPECT_EQ(settings::peek_settings().opacity, 0.8);
}

TEST_F(ShellCommands, RefusedPatchChangesNothing) {
  auto before = settings::load_settings();
  size_t events = events_named("nilo-settings").size();
  auto missing = call("update_settings", "{}");
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.body,
            "invalid args `patch` for command `update_settings`: command update_settings missing "
            "required key patch");
  auto no_scale = call("update_settings", R"({"patch":{"opacity":0.5}})");
  EXPECT_FALSE(no_scale.ok);
  EXPECT_EQ(no_scale.body,
            "invalid args `patch` for command `update_settings`: missing field `scale`");
  EXPECT_EQ(settings::load_settings(), before);
  EXPECT_EQ(events_named("nilo-settings").size(), events);
  auto unknown = call("Get_settings");
  EXPECT_FALSE(unknown.ok);
  EXPECT_EQ(unknown.body, "Command Get_settings not found");
}

TEST_F(ShellCommands, FixedAnswers) {
  struct Case {
    const char* command;
    const char* args;
    bool ok;
    const char* body;
  } cases[] = {
      {"get_app_version", "{}", true, R"("5.2.3")"},
      {"get_pause_hotkey_status", "{}", true, R"("active")"},
      {"is_win7_ulw_mode", "{}", true, "false"},
      {"get_admin_status", "{}", true,
       R"({"supported":false,"elevated":false,"macInputDiag":true,"linuxWaylandInputHint":false})"},
      {"linux_grant_input_access", "{}", false, "unsupported platform"},
      // Raised rights are another platform's mode: a no-op here, not a refusal.
      {"restart_as_admin", "{}", true, "null"},
      {"create_desktop_shortcut", "{}", true,
       R"("Desktop shortcut is managed via Applications on this OS")"},
      {"open_plaza_url", R"({"url":"ftp://x"})", false,
       "仅允许打开 http://127.0.0.1、http://localhost 或 https:// 链接"},
      {"set_update_banner_open", R"({"open":true,"heightLog":100.5})", true, "null"},
  };
  for (const auto& c : cases) {
    auto a = call(c.command, c.args);
    EXPECT_EQ(a.ok, c.ok) << c.command;
    EXPECT_EQ(a.body, c.body) << c.command;
  }
  auto cats = call("get_cats");
  ASSERT_TRUE(cats.ok);
  EXPECT_TRUE(cats.body.starts_with(R"([{"id":"black")")) << cats.body.substr(0, 40);
}

TEST_F(ShellCommands, BubbleHeadroomGrowsThePetAndAnswersAnOldEpochAsStale) {
  auto grown = call("set_agent_bubble_headroom", R"({"requestedLog":30,"expectedEpoch":0})");
  ASSERT_TRUE(grown.ok) << grown.body;
  EXPECT_EQ(
      grown.body,
      R"({"top":30.0,"left":0.0,"right":0.0,"baseWidth":420.0,"baseHeight":440.0,"epoch":0,"stale":false})");
  auto old = call("set_agent_bubble_headroom", R"({"requestedLog":0,"expectedEpoch":7})");
  ASSERT_TRUE(old.ok) << old.body;
  EXPECT_EQ(
      old.body,
      R"({"top":30.0,"left":0.0,"right":0.0,"baseWidth":420.0,"baseHeight":440.0,"epoch":0,"stale":true})");
}

TEST_F(ShellCommands, DisplaySelectorPinsThePetAndTheTailPickerSaves) {
  const char* listed = R"({"supported":true,"selectedId":null,"displays":[)"
                       R"({"id":"0","name":"headless","index":1,"primary":true}]})";
  EXPECT_EQ(call("get_display_selector_state").body, listed);
  auto pinned = call("select_display_from_menu", R"({"displayId":"0"})");
  EXPECT_EQ(pinned.body,
            std::string(listed).replace(std::string(listed).find("null"), 4, R"("0")"));
  EXPECT_EQ(settings::load_settings().displayId, "0");
  // The home corner of the 1920 x 1080 screen.
  EXPECT_EQ(shell_->window("main")->position, (platform::Point{1920 - 420 - 28, 1080 - 16 - 440}));
  EXPECT_EQ(call("select_display_from_menu", R"({"displayId":null})").body, listed);
  EXPECT_FALSE(settings::load_settings().displayId);
  // Blanks are no id: free placement, nothing stored; an id with blanks around it still pins.
  ASSERT_EQ(call("select_display_from_menu", R"({"displayId":"0"})").body.find("null"),
            std::string::npos);
  EXPECT_EQ(call("select_display_from_menu", R"({"displayId":"   "})").body, listed);
  EXPECT_FALSE(settings::load_settings().displayId);
  call("select_display_from_menu", R"({"displayId":" 0 "})");
  EXPECT_EQ(settings::load_settings().displayId, "0");

  auto saved = call("save_tail_picker_selection", R"({"keyIds":["Space"," space ","KeyA",""]})");
  ASSERT_TRUE(saved.ok) << saved.body;
  auto stored = settings::load_settings();
  EXPECT_EQ(stored.tailKeyMode, "custom");
  EXPECT_EQ(stored.tailKeyIds, (settings::TextList{"space", "keya"}));
  EXPECT_EQ(settings::parse_settings_json(saved.body)->tailKeyIds, stored.tailKeyIds);
  ASSERT_TRUE(call("save_tail_picker_selection", R"({"keyIds":[]})").ok);
  EXPECT_TRUE(settings::load_settings().tailKeyIds.empty());
}

TEST_F(ShellCommands, PauseGuardFromTheMenu) {
  auto on = call("toggle_pause_guard_from_menu");
  EXPECT_EQ(on.body, R"({"visible":false,"pausedGuard":true})");
  EXPECT_EQ(events_named("nilo-pause-guard").back().payload, "true");
  auto still = call("set_pet_visible_from_menu", R"({"visible":false})");
  EXPECT_EQ(still.body, R"({"visible":false,"pausedGuard":true})");
  auto shown = call("set_pet_visible_from_menu", R"({"visible":true})");
  EXPECT_EQ(shown.body, R"({"visible":true,"pausedGuard":false})");
  EXPECT_EQ(events_named("nilo-pause-guard").back().payload, "false");
}

TEST_F(ShellCommands, PreviewsAndInteractionsAreEmitted) {
  struct Case {
    const char* command;
    const char* args;
    const char* event;
    const char* payload;  // nullptr: nothing emitted
  } cases[] = {
      {"preview_scale", R"({"scale":0.1})", "nilo-scale-preview", "0.2"},
      {"preview_scale", R"({"scale":2})", "nilo-scale-preview", "1.5"},
      {"preview_opacity", R"({"opacity":50})", "nilo-opacity-preview", "0.5"},
      {"preview_opacity", R"({"opacity":5})", "nilo-opacity-preview", "1.0"},
      {"preview_sound_volume", R"({"volume":80,"muted":false})", "nilo-volume-preview",
       R"({"muted":false,"volume":0.8})"},
      {"trigger_pet_emotion", R"({"emotion":" Hearts "})", "nilo-pet-interaction",
       R"({"emotion":"chin","kind":"emotion","source":"menu"})"},
      {"trigger_pet_emotion", R"({"emotion":"NAP"})", "nilo-pet-interaction",
       R"({"emotion":"sleep","kind":"emotion","source":"menu"})"},
      {"broadcast_pet_interaction", R"({"payload":7})", "nilo-pet-interaction", "7"},
  };
  for (const auto& c : cases) {
    auto a = call(c.command, c.args);
    ASSERT_TRUE(a.ok) << c.command << ": " << a.body;
    // Task commands answer after they emit.
    EXPECT_EQ(events_named(c.event).back().payload, c.payload) << c.command << " " << c.args;
  }
  size_t before = events_named("nilo-pet-interaction").size();
  EXPECT_TRUE(call("trigger_pet_emotion", R"({"emotion":"love"})").ok);
  EXPECT_TRUE(call("broadcast_pet_interaction", R"({"payload":{},"excludeMain":true})").ok);
  EXPECT_EQ(events_named("nilo-pet-interaction").size(), before);
  EXPECT_FALSE(call("preview_sound_volume", R"({"volume":1})").ok);
}

TEST(ShellCommandRules, AddressesAndHeights) {
  auto def = app::release_page_for(std::nullopt);
  EXPECT_EQ(app::release_page_for(std::string("https://evil.example/")), def);
  EXPECT_EQ(app::release_page_for(std::string("https://purrlin.app/notes x")), def);
  EXPECT_EQ(app::release_page_for(std::string(" https://purrlin.app/v5 ")),
            "https://purrlin.app/v5");
  for (auto [open, h, want] :
       {std::tuple{true, 100.5, 101u}, {true, 20.0, 54u}, {true, 500.0, 240u}, {false, 120.0, 54u}})
    EXPECT_EQ(app::update_banner_height(open, h), want);
  EXPECT_EQ(app::update_banner_height(true, std::nullopt), 54u);
  EXPECT_EQ(app::mcp_config_text("/opt/purrlin"),
            "{\n  \"mcpServers\": {\n    \"purrlin\": {\n      \"args\": [\n        \"--mcp\"\n"
            "      ],\n      \"command\": \"/opt/purrlin\"\n    }\n  }\n}");
}

TEST_F(ShellCommands, OverlayAddressFollowsThePort) {
  EXPECT_EQ(call("get_obs_url").body, R"("http://127.0.0.1:27421/obs")");
  auto s = settings::load_settings();
  auto patch = settings::settings_to_json_value(s);
  patch["obsPort"] = 28123;
  ASSERT_TRUE(call("update_settings", R"({"patch":)" + json::write_compact(patch) + "}").ok);
  EXPECT_EQ(call("get_obs_url").body, R"("http://127.0.0.1:28123/obs")");
  EXPECT_EQ(overlay::format_obs_url(0), "http://127.0.0.1:27421/obs");
}

// The overlay hides the pet only while it really listens: a port another program holds leaves the
// pet shown and the overlay's state says why; once the port is free the overlay takes it.
TEST_F(ShellCommands, OverlayHidesThePetOnlyWhileItListens) {
  int taken = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(taken, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ASSERT_EQ(::bind(taken, reinterpret_cast<sockaddr*>(&a), len), 0);
  ASSERT_EQ(::listen(taken, 1), 0);
  ASSERT_EQ(::getsockname(taken, reinterpret_cast<sockaddr*>(&a), &len), 0);
  const int port = ntohs(a.sin_port);

  auto set_overlay = [&](bool on) {
    auto patch = settings::settings_to_json_value(settings::load_settings());
    patch["obsEnabled"] = on;
    patch["obsHidePet"] = true;
    patch["obsPort"] = port;
    return call("update_settings", R"({"patch":)" + json::write_compact(patch) + "}").ok;
  };
  auto status = [&] { return json::Value::parse(call("get_obs_status").body); };
  // The pet's visibility follows the overlay's state on the main loop.
  auto pet_shown_becomes = [&](bool want) {
    for (int i = 0; i < 300 && shell_->is_window_visible("main") != want; ++i)
      std::this_thread::sleep_for(10ms);
    return shell_->is_window_visible("main") == want;
  };

  ASSERT_TRUE(shell_->is_window_visible("main"));
  ASSERT_TRUE(set_overlay(true));
  auto st = status();
  EXPECT_EQ(st["running"], false);
  EXPECT_EQ(st["problem"], "bind");
  EXPECT_EQ(st["port"], port);
  std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(pet_shown_becomes(true));
  EXPECT_TRUE(settings::load_settings().obsEnabled);  // nothing is turned off behind the user

  ::close(taken);
  ASSERT_TRUE(set_overlay(false));
  ASSERT_TRUE(set_overlay(true));
  st = status();
  EXPECT_EQ(st["running"], true);
  EXPECT_EQ(st["problem"], "");
  EXPECT_TRUE(pet_shown_becomes(false));

  ASSERT_TRUE(set_overlay(false));
  EXPECT_TRUE(pet_shown_becomes(true));
}
