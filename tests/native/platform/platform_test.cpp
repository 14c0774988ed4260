#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/input.h"
#include "platform/main_thread.h"

using namespace purrlin::platform;
using namespace std::chrono_literals;

namespace {

struct Recorder : Reply::Sink {
  std::vector<std::tuple<bool, std::string, bool>> answers;
  void answer(bool ok, std::string body, bool raw) override { answers.emplace_back(ok, body, raw); }
};

}  // namespace

TEST(Reply, AnswersOnceAcrossCopies) {
  auto rec = std::make_shared<Recorder>();
  Reply a(rec);
  Reply b = a;
  b.ok_json("null");
  a.error("late");
  a.ok_bytes("x");
  ASSERT_EQ(rec->answers.size(), 1u);
  EXPECT_EQ(rec->answers[0], std::make_tuple(true, std::string("null"), false));
  EXPECT_TRUE(a.answered());
}

TEST(HeadlessShell, UnknownCommandIsRejectedWithTheShellText) {
  headless::HeadlessShell shell;
  shell.set_command_handler([](Call&& c) { return c.command == "get_settings"; });
  for (std::string name : {"Get_settings", "get_settings "}) {
    auto rec = std::make_shared<Recorder>();
    shell.deliver(Call{.window = "main", .command = name, .args_json = "{}", .reply = Reply(rec)});
    ASSERT_EQ(rec->answers.size(), 1u) << name;
    EXPECT_EQ(std::get<1>(rec->answers[0]), "Command " + name + " not found");
  }
}

TEST(HeadlessShell, PostedJobsRunInOrderThenExitEventsFollow) {
  headless::HeadlessShell shell;
  std::vector<std::string> seen;
  std::thread poster([&] {
    while (!shell.running()) std::this_thread::sleep_for(1ms);
    for (int i = 0; i < 3; ++i) shell.post([&seen, i] { seen.push_back(std::to_string(i)); });
    shell.exit(7);
  });
  int code = shell.run([&] { seen.push_back("ready"); },
                       [&](RunEvent e) {
                         if (e == RunEvent::ExitRequested) seen.push_back("exit-requested");
                         if (e == RunEvent::Exit) seen.push_back("exit");
                       });
  poster.join();
  EXPECT_EQ(code, 7);
  EXPECT_EQ(seen, (std::vector<std::string>{"ready", "0", "1", "2", "exit-requested", "exit"}));
  EXPECT_FALSE(shell.post([] {})) << "no posts after the loop ended";
}

TEST(MainThread, WaitRunsDirectlyOnMainAndGivesUpAfterTheDeadline) {
  headless::HeadlessShell shell;  // this thread is its main thread
  EXPECT_EQ(run_on_main_and_wait<int>(shell, std::function<int()>([] { return 4; })), 4);

  std::optional<int> from_other;
  auto started = std::chrono::steady_clock::now();
  std::thread([&] {
    // The loop never runs, so nothing answers.
    from_other = run_on_main_and_wait<int>(shell, std::function<int()>([] { return 5; }), 100ms);
  }).join();
  EXPECT_FALSE(from_other.has_value());
  EXPECT_GE(std::chrono::steady_clock::now() - started, 100ms);
}

TEST(MainThread, WaitGetsTheAnswerFromARunningLoop) {
  headless::HeadlessShell shell;
  std::optional<int> got;
  std::thread worker([&] {
    while (!shell.running()) std::this_thread::sleep_for(1ms);
    got = run_on_main_and_wait<int>(
        shell, std::function<int()>([&] { return shell.is_main_thread() ? 1 : 0; }));
    shell.exit(0);
  });
  shell.run({}, {});
  worker.join();
  EXPECT_EQ(got, 1);
}

TEST(MainThread, WaitOutlastsAMainThreadBusyForOverHalfASecond) {
  // A loaded machine holds the main thread this long while it draws; the command must still get
  // its answer rather than fail.
  headless::HeadlessShell shell;
  std::optional<int> got;
  std::thread worker([&] {
    while (!shell.running()) std::this_thread::sleep_for(1ms);
    shell.post([] { std::this_thread::sleep_for(800ms); });
    got = run_on_main_and_wait<int>(shell, std::function<int()>([] { return 7; }));
    shell.exit(0);
  });
  shell.run({}, {});
  worker.join();
  EXPECT_EQ(got, 7);
}

namespace {
// A loop that only queues; drop() destroys the queue unrun, as a loop that ends does.
struct QueueOnlyLoop : EventLoop {
  std::mutex m;
  std::condition_variable cv;
  std::vector<std::function<void()>> jobs;
  bool is_main_thread() const override { return false; }
  bool post(std::function<void()> job) override {
    std::lock_guard lock(m);
    jobs.push_back(std::move(job));
    cv.notify_all();
    return true;
  }
  int run(std::function<void()>, std::function<void(RunEvent)>) override { return 0; }
  void exit(int) override {}
  void drop_when_queued() {
    std::vector<std::function<void()>> gone;
    {
      std::unique_lock lock(m);
      cv.wait(lock, [&] { return !jobs.empty(); });
      gone.swap(jobs);
    }
  }
};
}  // namespace

TEST(MainThread, AJobDroppedUnrunReleasesItsWaiterAtOnce) {
  QueueOnlyLoop loop;
  std::optional<int> got = 1;
  auto started = std::chrono::steady_clock::now();
  std::thread waiter(
      [&] { got = run_on_main_and_wait<int>(loop, std::function<int()>([] { return 5; })); });
  loop.drop_when_queued();
  waiter.join();
  EXPECT_FALSE(got.has_value());
  EXPECT_LT(std::chrono::steady_clock::now() - started, MAIN_THREAD_WAIT / 2)
      << "the waiter sat out its bound";
}

TEST(HeadlessShell, BuiltInOperationsActOnTheCallingWindowWithTheirArguments) {
  headless::HeadlessShell shell;
  for (const char* label : {"main", "menu"}) {
    ASSERT_TRUE(shell.create_window(WindowConfig{.label = label, .width = 420, .height = 440}));
  }
  using Check = std::function<bool(const headless::HeadlessShell&)>;
  struct Case {
    std::string window, name, args;
    bool ok;
    std::string answer;
    Check check;
  };
  const Case cases[] = {
      {"menu", "plugin:window|set_size", R"({"width":300,"height":200})", true, "null",
       [](auto& s) {
         return s.window("menu")->size == Size{300, 200} &&
                s.window("main")->size == Size{420, 440};
       }},
      {"menu", "plugin:window|set_position", R"({"x":10,"y":20})", true, "null",
       [](auto& s) {
         return s.window("menu")->position == Point{10, 20};
       }},
      {"main", "plugin:window|set_ignore_cursor_events", R"({"ignore":true})", true, "null",
       [](auto& s) { return s.window("main")->click_through && !s.window("menu")->click_through; }},
      {"main", "plugin:event|emit_to", R"({"target":"menu","event":"e","payload":{"a":1}})", true,
       "null",
       [](auto& s) {
         auto e = s.events().back();
         return e.target == "menu" && e.event == "e" && e.payload == R"({"a":1})";
       }},
      {"main", "plugin:event|emit", R"({"event":"e"})", true, "null",
       [](auto& s) {
         return s.events().back().target.empty() && s.events().back().payload == "null";
       }},
      {"menu", "plugin:event|emit_to", R"({"event":"e"})", false, "missing target",
       [](auto& s) { return s.events().size() == 2; }},
      {"menu", "plugin:window|outer_size", "{}", true, R"({"height":200.0,"width":300.0})", {}},
      {"main", "plugin:window|is_visible", "{}", true, "false", {}},
      {"main", "plugin:window|print", "{}", false, "Command plugin:window|print not found", {}},
      {"main", "plugin:window|show", "{}", false, "Command plugin:window|show not allowed by ACL",
       [](auto& s) { return !s.window("main")->visible; }},
  };
  shell.hide_window("main");
  shell.set_call_guard(
      [](std::string_view, std::string_view name) -> std::expected<void, std::string> {
        if (name == "plugin:window|show")
          return std::unexpected("Command " + std::string(name) + " not allowed by ACL");
        return {};
      });
  for (const auto& c : cases) {
    auto rec = std::make_shared<Recorder>();
    shell.deliver(
        Call{.window = c.window, .command = c.name, .args_json = c.args, .reply = Reply(rec)});
    ASSERT_EQ(rec->answers.size(), 1u) << c.name;
    EXPECT_EQ(std::get<0>(rec->answers[0]), c.ok) << c.name;
    EXPECT_EQ(std::get<1>(rec->answers[0]), c.answer) << c.name;
    if (c.check) {
      EXPECT_TRUE(c.check(shell)) << c.name;
    }
  }
}

TEST(PenDevice, ByNameOrByPressureAndTilt) {
  struct Case {
    const char* name;
    std::vector<std::string> axes;
    bool pen;
  };
  const Case cases[] = {
      {"Wacom Intuos S Pen stylus", {}, true},
      {"Wacom Intuos S Pen eraser", {}, true},
      {"HUION Huion Tablet_H640P Pen (0)", {}, true},
      {"Virtual core XTEST pointer", {"Rel X", "Rel Y"}, false},
      {"Logitech USB Optical Mouse", {"Rel X", "Rel Y", "Rel Vert Wheel"}, false},
      {"OpenTablet Pentagram mouse", {"Rel X", "Rel Y"}, false},  // "pen" only inside words
      {"XP-PEN Deco 01", {"Abs X", "Abs Y", "Abs Pressure", "Abs Tilt X", "Abs Tilt Y"}, true},
      {"ELAN Touchscreen", {"Abs MT Position X", "Abs Pressure"}, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pen_device(c.name, c.axes), c.pen);
  }
}
