// The whole app on the headless platform, started in a data directory of the test's own, and
// page calls delivered to it as the shell delivers them.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "app/startup.h"
#include "core/files.h"
#include "platform/headless/headless.h"
#include "settings/settings.h"
#include "temp_dir.h"

namespace app_test {

using namespace std::chrono_literals;

struct Answer {
  bool ok = false;
  std::string body;
};

struct Capture : purrlin::platform::Reply::Sink {
  std::promise<Answer> promise;
  void answer(bool ok, std::string body, bool) override { promise.set_value({ok, body}); }
};

class HeadlessAppTest : public ::testing::Test {
 protected:
  // Runs in the data directory before the app starts.
  virtual void before_start() {}

  void SetUp() override {
    using namespace purrlin;
    root_ = make_temp_dir();
    setenv("XDG_DATA_HOME", root_.c_str(), 1);
    // The app checks for updates by itself: nowhere but this machine (nothing listens on port 1).
    setenv("PURRLIN_UPDATE_BASE", "https://127.0.0.1:1/none", 1);
    // A port of its own, so parallel tests and a running app do not meet.
    auto s = settings::default_app_settings();
    s.mcpPort = static_cast<uint16_t>(30000 + getpid() % 20000);
    s.autostart = false;
    ASSERT_TRUE(
        files::atomic_write(settings::settings_path(), settings::serialize_settings_pretty(s)));
    before_start();
    std::promise<platform::headless::HeadlessShell*> shell;
    auto got = shell.get_future();
    result_ = std::async(std::launch::async, [p = std::move(shell)]() mutable {
      return app::run({"purrlin"}, [&p] {
        platform::Loaded l;
        l.platform = platform::headless::create_platform();
        p.set_value(static_cast<platform::headless::HeadlessShell*>(l.platform->shell.get()));
        return l;
      });
    });
    shell_ = got.get();
    for (int i = 0; i < 2000 && !shell_->ready(); ++i) std::this_thread::sleep_for(5ms);
  }
  void TearDown() override {
    call("quit_app");
    result_.wait_for(3s);
    std::filesystem::remove_all(root_);
    unsetenv("PURRLIN_UPDATE_BASE");
  }

  Answer call(const std::string& command, std::string args = "{}") {
    auto sink = std::make_shared<Capture>();
    auto fut = sink->promise.get_future();
    // The shell delivers page calls on the main thread.
    shell_->post([this, command, args, sink] {
      shell_->deliver(purrlin::platform::Call{.window = "main",
                                              .command = command,
                                              .args_json = args,
                                              .reply = purrlin::platform::Reply(sink)});
    });
    if (fut.wait_for(5s) != std::future_status::ready) return {false, "no answer"};
    return fut.get();
  }
  std::vector<purrlin::platform::headless::EmittedEvent> events_named(const std::string& name) {
    std::vector<purrlin::platform::headless::EmittedEvent> out;
    for (auto& e : shell_->events())
      if (e.event == name) out.push_back(e);
    return out;
  }

  std::filesystem::path root_;
  purrlin::platform::headless::HeadlessShell* shell_ = nullptr;
  std::future<int> result_;
};

}  // namespace app_test
