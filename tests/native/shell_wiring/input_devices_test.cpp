// The input-device commands as the pages call them.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "app/commands.h"
#include "app/dispatcher.h"
#include "app/input_wiring.h"
#include "fixture.h"
#include "input/flags.h"

using namespace purrlin;

namespace {

std::string call(app::Dispatcher& d, const std::string& name) {
  auto promise = std::make_shared<std::promise<std::string>>();
  auto fut = promise->get_future();
  app::Call c{name, json::Value::parse("{}"), "", "menu",
              app::ReplyHandle([promise](bool ok, const app::Reply& r) {
                promise->set_value((ok ? "" : "error: ") + std::get<app::JsonReply>(r).json);
              })};
  EXPECT_TRUE(d.invoke_handler(std::move(c))) << name;
  return fut.get();
}

}  // namespace

TEST(InputDevices, FlagCommandsAndTheDiagnosisDialog) {
  HeadlessApp f;
  TaskRuntime runtime;
  app::Dispatcher d(runtime);
  app::prepare_input(f.app, d);
  auto& flags = f.state.input_flags;

  for (bool on : {true, false}) {
    flags.devices.trackpad_unavailable = on;
    flags.devices.gamepad_active = !on;
    EXPECT_EQ(call(d, "trackpad_unavailable"), on ? "true" : "false");
    EXPECT_EQ(call(d, "get_gamepad_active"), on ? "false" : "true");
  }
  flags.devices.gamepad_active = false;

  // Answered at once; the dialog follows from a thread of its own.
  EXPECT_EQ(call(d, "diagnose_macos_input"), "null");
  for (int i = 0; i < 1000 && f.shell().dialogs().empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  auto dialogs = f.shell().dialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0][0], "Purrlin 键盘监听诊断");
  EXPECT_EQ(dialogs[0][2], "确定");
  // Nothing started the desktop's key source here, and the diagnosis says so.
  EXPECT_TRUE(dialogs[0][1].starts_with("X 显示服务器键鼠通道（XInput2）：未运行（not started）\n"))
      << dialogs[0][1];
  runtime.drain();
}

TEST(ForegroundFlags, CommandsAnswerAsTheClassifierLeftThem) {
  HeadlessApp f;
  TaskRuntime runtime;
  app::Dispatcher d(runtime);
  app::register_shell_commands(f.app, d);
  auto& flags = f.state.input_flags;
  for (bool on : {true, false}) {
    flags.foreground.tablet_active = on;
    flags.foreground.gpu_economy = on;
    EXPECT_EQ(call(d, "get_tablet_active"), on ? "true" : "false");
    EXPECT_EQ(call(d, "get_gpu_eco_active"), on ? "true" : "false");
    EXPECT_EQ(call(d, "get_game_active"), "false");
  }
  runtime.drain();
}
