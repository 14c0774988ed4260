// The whole start-up against the headless platform: hand-over to a running instance, waking, the
// unlock option and quitting.
#include "app/startup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "app/instance.h"
#include "core/files.h"
#include "platform/headless/headless.h"
#include "settings/settings.h"
#include "temp_dir.h"

using namespace purrlin;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

struct Running {
  platform::headless::HeadlessShell* shell = nullptr;
  std::future<int> result;
};

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = make_temp_dir();
    setenv("XDG_DATA_HOME", root_.c_str(), 1);
    dir_ = files::app_data_dir();
  }
  void TearDown() override { fs::remove_all(root_); }

  // Starts the app on a thread and waits until its loop runs and setup is done.
  Running start(std::vector<std::string> args) {
    Running r;
    std::promise<platform::headless::HeadlessShell*> shell;
    auto got = shell.get_future();
    r.result = std::async(std::launch::async, [args, p = std::move(shell)]() mutable {
      return app::run(args, [&p] {
        platform::Loaded l;
        l.platform = platform::headless::create_platform();
        p.set_value(static_cast<platform::headless::HeadlessShell*>(l.platform->shell.get()));
        return l;
      });
    });
    r.shell = got.get();
    for (int i = 0; i < 2000 && !r.shell->ready(); ++i) std::this_thread::sleep_for(5ms);
    return r;
  }

  static void quit(Running& r) {
    r.shell->deliver(platform::Call{.window = "main", .command = "quit_app", .args_json = "{}"});
    ASSERT_EQ(r.result.wait_for(3s), std::future_status::ready);
    EXPECT_EQ(r.result.get(), 0);
  }

  fs::path root_, dir_;
};

std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST_F(StartupTest, FirstRunOpensThePetAndMarksTheRun) {
  auto r = start({"purrlin"});
  EXPECT_EQ(slurp(dir_ / ".first-run-pending"), "1");
  auto w = r.shell->window("main");
  ASSERT_TRUE(w);
  EXPECT_EQ(w->size, (platform::Size{420, 440}));
  EXPECT_TRUE(w->visible);
  EXPECT_TRUE(w->keep_above);
  EXPECT_FALSE(w->focusable);
  EXPECT_TRUE(w->all_workspaces);
  EXPECT_EQ(w->position, (platform::Point{1920 - 420 - 28, 1080 - 16 - 440}));
  auto page = r.shell->fetch("/index.html");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->content_type, "text/html");
  quit(r);
  EXPECT_EQ(app::InstanceLock().take(dir_, {1, 0ms}), app::LockOutcome::Taken)
      << "the lock is let go at the end";
}

// Built-in operations from every window go through the permission table: a refusal rejects the
// call with the table's text and leaves the window as it was; a grant acts.
TEST_F(StartupTest, BuiltInOperationsFollowThePermissionTableInEveryWindow) {
  auto r = start({"purrlin"});
  for (const char* label : {"menu", "wardrobe", "live", "skill-host"}) {
    platform::WindowConfig c;
    c.label = label;
    ASSERT_TRUE(r.shell->create_window(c)) << label;
  }
  struct Answer {
    bool ok = false;
    std::string body;
  };
  struct Sink : platform::Reply::Sink {
    std::promise<Answer> p;
    void answer(bool ok, std::string body, bool) override { p.set_value({ok, std::move(body)}); }
  };
  auto call = [&](const std::string& window, const std::string& name) {
    auto sink = std::make_shared<Sink>();
    auto got = sink->p.get_future();
    r.shell->deliver(platform::Call{
        .window = window, .command = name, .args_json = "{}", .reply = platform::Reply(sink)});
    EXPECT_EQ(got.wait_for(3s), std::future_status::ready) << window << " " << name;
    return got.get();
  };
  const std::string refused_focus = "Command plugin:window|set_focus not allowed by ACL";
  for (const char* label : {"main", "menu", "wardrobe", "live"}) {
    const auto before = *r.shell->window(label);
    const Answer a = call(label, "plugin:window|set_focus");
    EXPECT_FALSE(a.ok) << label;
    EXPECT_EQ(a.body, refused_focus) << label;
    // Start-up may still bring the pet forward meanwhile; only a grant would focus it.
    EXPECT_EQ(r.shell->window(label)->focused, before.focused) << label;
    EXPECT_EQ(r.shell->window(label)->visible, before.visible) << label;

    EXPECT_TRUE(call(label, "plugin:window|hide").ok) << label;
    EXPECT_FALSE(r.shell->window(label)->visible) << label;
    EXPECT_TRUE(call(label, "plugin:window|show").ok) << label;
    EXPECT_TRUE(r.shell->window(label)->visible) << label;
    // The program's own commands are not filtered.
    EXPECT_TRUE(call(label, "get_app_version").ok) << label;
  }
  // The skill host may only listen; other built-in operations are refused, commands still work.
  const auto events = r.shell->events().size();
  const Answer emit = call("skill-host", "plugin:event|emit");
  EXPECT_EQ(emit.body, "Command plugin:event|emit not allowed by ACL");
  EXPECT_EQ(r.shell->events().size(), events);
  EXPECT_EQ(call("skill-host", "plugin:window|show").body,
            "Command plugin:window|show not allowed by ACL");
  EXPECT_TRUE(call("skill-host", "get_app_version").ok);
  // A window of no known label may call no built-in operation.
  EXPECT_EQ(call("stranger", "plugin:window|is_visible").body,
            "Command plugin:window|is_visible not allowed by ACL");
  quit(r);
}

TEST_F(StartupTest, SecondInstanceHandsOverAndTheFirstComesForward) {
  auto r = start({"purrlin"});
  int raised = r.shell->window("main")->raised;
  r.shell->hide_window("main");

  auto hand_over = [] {
    return app::run({"purrlin"}, [] -> platform::Loaded {
      ADD_FAILURE() << "a handing-over instance loads no platform";
      return {};
    });
  };
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(hand_over(), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - t0, 290ms);
  // The running instance may already have taken it; then it is gone.
  auto wake = dir_ / app::WAKE_FILE;
  if (fs::exists(wake)) {
    EXPECT_EQ(slurp(wake), std::to_string(getpid()));
  }

  // The watch ignores a wake file that is already there when its thread starts, which on a busy
  // machine can be after the first hand-over; a later one, with a newer time, is seen.
  bool shown = false;
  for (int attempt = 0; attempt < 10 && !shown; ++attempt) {
    if (attempt > 0) {
      EXPECT_EQ(hand_over(), 0);
    }
    for (int i = 0; i < 200 && !shown; ++i) {  // the watch polls every 400 ms
      std::this_thread::sleep_for(10ms);
      // Start-up may show the pet by itself meanwhile: only a taken wake file counts.
      shown = r.shell->window("main")->visible && !fs::exists(wake);
    }
  }
  EXPECT_TRUE(shown);
  EXPECT_GT(r.shell->window("main")->raised, raised);
  EXPECT_FALSE(fs::exists(wake));
  quit(r);
}

// "--demo" plays its script once the pet page says it has started, by the page's own emit.
TEST_F(StartupTest, DemoPlaysWhenThePetPageIsReady) {
  auto r = start({"purrlin", "--demo"});
  auto inputs = [&r] {
    size_t n = 0;
    for (const auto& e : r.shell->events()) n += e.event == "nilo-input";
    return n;
  };
  auto say_ready = [&r] {
    std::promise<bool> answered;
    auto got = answered.get_future();
    struct Sink : platform::Reply::Sink {
      std::promise<bool>& p;
      explicit Sink(std::promise<bool>& p) : p(p) {}
      void answer(bool ok, std::string, bool) override { p.set_value(ok); }
    };
    r.shell->post([&r, &answered] {
      r.shell->deliver(platform::Call{.window = "main",
                                      .command = "plugin:event|emit",
                                      .args_json = R"({"event":"nilo-pet-ready","payload":null})",
                                      .reply = platform::Reply(std::make_shared<Sink>(answered))});
    });
    EXPECT_EQ(got.wait_for(5s), std::future_status::ready);
    return got.get();
  };
  EXPECT_EQ(inputs(), 0u);
  ASSERT_TRUE(say_ready());
  // 7 keys pressed and released, a move, a press and K held.
  for (int i = 0; i < 6000 && inputs() < 17; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(inputs(), 17u);
  ASSERT_TRUE(say_ready());  // a reloaded page: the script does not play again
  EXPECT_EQ(inputs(), 17u);
  quit(r);
}

TEST_F(StartupTest, UnlockClearsTheLockEvenWhenHandingOver) {
  auto r = start({"purrlin"});
  settings::AppSettings s;
  s.clickThroughLocked = true;
  // Written as another process writes it.
  ASSERT_TRUE(
      files::atomic_write(settings::settings_path(), settings::serialize_settings_pretty(s)));
  EXPECT_EQ(app::run({"purrlin", "--unlock"}, [] { return platform::Loaded{}; }), 0);
  EXPECT_FALSE(settings::load_settings().clickThroughLocked);

  // Already off: the file is left alone.
  auto before = fs::last_write_time(settings::settings_path());
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(app::run({"purrlin", "--unlock"}, [] { return platform::Loaded{}; }), 0);
  EXPECT_EQ(fs::last_write_time(settings::settings_path()), before);
  quit(r);
}

TEST_F(StartupTest, WaitPidWithOwnIdDoesNotWaitAndTakesAFreedLock) {
  auto r = start({"purrlin"});
  quit(r);  // lets go of the lock as the old instance of a restart would
  testing::internal::CaptureStderr();
  EXPECT_EQ(app::run({"purrlin", "--wait-pid", std::to_string(getpid())},
                     [] {
                       platform::Loaded l;
                       l.platform = platform::headless::create_platform();
                       l.platform->shell->post([s = l.platform->shell.get()] { s->exit(0); });
                       return l;
                     }),
            0);
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("still occupied"), std::string::npos);
}

TEST(HeadlessNotice, NamesTheOverlayPageOnlyWhenItsServerListens) {
  struct Case {
    std::optional<uint16_t> port;
    const char* want;
  } cases[] = {
      {std::nullopt, "running without windows (no display)"},
      {27421,
       "running without windows (no display); the pet can be seen on the overlay page "
       "http://127.0.0.1:27421/obs"},
  };
  for (const auto& c : cases) EXPECT_EQ(app::headless_notice("no display", c.port), c.want);
}
