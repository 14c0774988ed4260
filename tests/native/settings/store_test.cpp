#include "settings/store.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

#include "no_free_descriptors.h"
#include "settings/settings_file.h"

using namespace purrlin;
using namespace purrlin::settings;
namespace fs = std::filesystem;

namespace {

using Edited = std::expected<void, std::string>;

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "purrlin-store-XXXXXX").string();
    root_ = mkdtemp(tmpl.data());
    ::setenv("XDG_DATA_HOME", root_.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(root_); }
  void write_raw(const std::string& text) {
    fs::create_directories(settings_path().parent_path());
    std::ofstream(settings_path(), std::ios::binary | std::ios::trunc) << text;
  }
  std::vector<std::string> set_aside() const {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(settings_path().parent_path()))
      if (e.path().filename().string().starts_with("settings.json.corrupt-"))
        out.push_back(e.path().filename().string());
    return out;
  }
  fs::path root_;
};

Store::Edit set_scale(double v) {
  return [v](AppSettings& s) -> Edited {
    s.scale = v;
    return {};
  };
}

}  // namespace

TEST_F(StoreTest, SubscribersHearOnlyTheFieldsTheyFollow) {
  Store store(default_app_settings());
  std::vector<std::string> heard;
  store.subscribe(
      {"scale", "keyboardLayout"}, [&](const AppSettings& old, const AppSettings& now, Origin) {
        heard.push_back("size " + std::to_string(old.scale) + "->" + std::to_string(now.scale));
      });
  store.subscribe({"soundMuted"},
                  [&](const AppSettings&, const AppSettings&, Origin) { heard.push_back("mute"); });
  store.subscribe({}, [&](const AppSettings&, const AppSettings&, Origin o) {
    heard.push_back(o == Origin::Tool ? "any:tool" : "any");
  });
  ASSERT_TRUE(store.apply(set_scale(0.5), Origin::Page));
  ASSERT_TRUE(store.apply(set_scale(0.5), Origin::Tool));
  EXPECT_EQ(heard, (std::vector<std::string>{"size 1.000000->0.500000", "any", "any:tool"}));
  EXPECT_EQ(load_settings().scale, 0.5);
  EXPECT_EQ(changed_fields(default_app_settings(), store.get()), std::vector<std::string>{"scale"});
}

TEST_F(StoreTest, ARefusedChangeWritesAndAnnouncesNothing) {
  Store store(default_app_settings());
  int heard = 0;
  store.subscribe({}, [&](const AppSettings&, const AppSettings&, Origin) { ++heard; });
  auto r = store.apply(
      [](AppSettings& s) -> Edited {
        s.scale = 0.3;
        return std::unexpected(std::string("no"));
      },
      Origin::Tool);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "no");
  EXPECT_EQ(heard, 0);
  EXPECT_FALSE(fs::exists(settings_path()));
  EXPECT_EQ(store.get(), default_app_settings());
}

// A change never starts from a copy older than the file: another process's write is taken in
// first, and both changes stand.
TEST_F(StoreTest, AnotherProcesssWriteIsTakenInBeforeAChange) {
  ASSERT_TRUE(write_settings_file(default_app_settings()));
  Store store(default_app_settings());
  AppSettings theirs = default_app_settings();
  theirs.soundMuted = true;
  ASSERT_TRUE(write_settings_file(theirs));
  ASSERT_TRUE(store.apply(set_scale(0.5), Origin::Page));
  EXPECT_TRUE(store.get().soundMuted);
  EXPECT_TRUE(load_settings().soundMuted);
  EXPECT_EQ(load_settings().scale, 0.5);
  EXPECT_EQ(store.reload_foreign(), Store::Reload::Unchanged);  // its own write is no news
}

TEST_F(StoreTest, WritersInOtherProcessesLoseNothing) {
  ASSERT_TRUE(write_settings_file(default_app_settings()));
  Store app(default_app_settings());
  constexpr int ROUNDS = 40;
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Store over_file(Store::OverFile{});
    bool good = true;
    for (int i = 0; i < ROUNDS; ++i)
      good = over_file
                 .apply(
                     [i](AppSettings& s) -> Edited {
                       s.catNameTags["cat" + std::to_string(i)] = {false, "n", "gold"};
                       return {};
                     },
                     Origin::Tool)
                 .has_value() &&
             good;
    ::_exit(good ? 0 : 1);
  }
  for (int i = 0; i < ROUNDS; ++i)
    ASSERT_TRUE(app.apply(
        [](AppSettings& s) -> Edited {
          ++s.treatFedCount;
          return {};
        },
        Origin::Page));
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  app.reload_foreign();
  for (const auto& s : {load_settings(), app.get()}) {
    EXPECT_EQ(s.treatFedCount, uint32_t(ROUNDS));
    EXPECT_EQ(s.catNameTags.size(), size_t(ROUNDS));
  }
}

// Threads of one process changing the record at once (the pages, the MCP tools, the watcher) lose
// nothing, and readers and subscribers see whole records meanwhile.
TEST_F(StoreTest, ThreadsChangingTheRecordLoseNothing) {
  ASSERT_TRUE(write_settings_file(default_app_settings()));
  Store store(default_app_settings());
  std::atomic<int> heard{0};
  store.subscribe({"treatFedCount"}, [&](const AppSettings& old, const AppSettings& now, Origin) {
    if (now.treatFedCount == old.treatFedCount + 1) ++heard;
  });
  constexpr int ROUNDS = 50;
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t) {
    threads.emplace_back([&store, t] {
      for (int i = 0; i < ROUNDS; ++i) {
        (void)store.apply(
            [t, i](AppSettings& s) -> Edited {
              if (t == 0) ++s.treatFedCount;
              if (t == 1) s.catNameTags["cat" + std::to_string(i)] = {false, "n", "gold"};
              if (t == 2) s.soundVolume = i / double(ROUNDS);
              return {};
            },
            t == 1 ? Origin::Tool : Origin::Page);
      }
    });
  }
  threads.emplace_back([&store] {
    for (int i = 0; i < ROUNDS; ++i) (void)store.read([](const AppSettings& s) { return s.scale; });
  });
  for (auto& t : threads) t.join();
  for (const auto& s : {load_settings(), store.get()}) {
    EXPECT_EQ(s.treatFedCount, uint32_t(ROUNDS));
    EXPECT_EQ(s.catNameTags.size(), size_t(ROUNDS));
    EXPECT_EQ(s.soundVolume, (ROUNDS - 1) / double(ROUNDS));
  }
  EXPECT_EQ(heard.load(), ROUNDS);
}

// The headless modes read the app's file and never move it, even when it does not read.
TEST_F(StoreTest, OverTheFileAnUnreadableFileIsLeftAlone) {
  Store app(default_app_settings());
  const std::string broken = "{\"scale\": 0.5,";
  write_raw(broken);
  Store over_file(Store::OverFile{});
  EXPECT_EQ(over_file.get(), default_app_settings());
  auto r = over_file.apply(set_scale(0.7), Origin::Tool);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("Failed to save settings: ")) << r.error();
  EXPECT_TRUE(set_aside().empty());
  std::ifstream in(settings_path(), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), broken);

  // The app owns the file: its store keeps the broken one aside and writes its record.
  EXPECT_EQ(app.reload_foreign(), Store::Reload::Unreadable);
  EXPECT_TRUE(app.restore_unreadable_file());
  EXPECT_EQ(set_aside().size(), 1u);
  EXPECT_EQ(load_settings(), default_app_settings());
}

// A good file that could not be read at the moment is neither set aside nor written over: the
// change fails, the file stays, and the app takes it in once it reads again.
TEST_F(StoreTest, AFileThatFailsToReadIsLeftAlone) {
  AppSettings own = default_app_settings();
  own.scale = 1.3;
  own.mcpPort = 31337;
  const std::string good = serialize_settings_pretty(own);
  write_raw(good);
  std::unique_ptr<Store> started;
  {
    NoFreeDescriptors none;
    started = std::make_unique<Store>(load_settings());
  }
  Store& app = *started;
  EXPECT_EQ(app.get(), default_app_settings());
  {
    NoFreeDescriptors none;
    auto r = app.apply(set_scale(0.7), Origin::Tool);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("Failed to save settings: ")) << r.error();
    EXPECT_EQ(app.reload_foreign(), Store::Reload::Unchanged);
    EXPECT_FALSE(app.restore_unreadable_file());
  }
  EXPECT_TRUE(set_aside().empty());
  std::ifstream in(settings_path(), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), good);
  EXPECT_EQ(app.reload_foreign(), Store::Reload::Applied);
  EXPECT_EQ(app.get(), own);
}

// A file garbled while the app runs: a change starts from the running record, not the defaults.
TEST_F(StoreTest, AGarbledFileGivesWayToTheRunningRecord) {
  AppSettings running = default_app_settings();
  running.scale = 1.4;
  running.mcpPort = 31338;
  Store app(running);
  ASSERT_TRUE(app.apply(set_scale(1.5), Origin::Page));
  write_raw("{\"scale\": 0.");
  auto r = app.apply(
      [](AppSettings& s) -> Edited {
        s.soundMuted = !s.soundMuted;
        return {};
      },
      Origin::Tool);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->now.scale, 1.5);
  EXPECT_EQ(r->now.mcpPort, 31338);
  EXPECT_EQ(load_settings(), r->now);
  EXPECT_EQ(set_aside().size(), 1u);
}

// An editor writing the file in place: the app's look lands between its two writes. Whichever
// way the app meets the torn file, the finished edit is taken in and nothing is set aside.
TEST_F(StoreTest, AFileAnEditorIsStillWritingIsTakenInNotSetAside) {
  struct Case {
    std::string what;
    std::function<void(Store&)> meet;  // how the app comes upon the torn file
    bool edit_applied;                 // whether the app's own change lands on top
  };
  const Case cases[] = {
      {"a change of the app's own",
       [](Store& app) {
         ASSERT_TRUE(app.apply(
             [](AppSettings& s) -> Edited {
               s.soundMuted = true;
               return {};
             },
             Origin::Page));
       },
       true},
      {"the watcher's look",
       [](Store& app) {
         ASSERT_EQ(app.reload_foreign(), Store::Reload::Unreadable);
         EXPECT_FALSE(app.restore_unreadable_file());
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AppSettings edited = default_app_settings();
    edited.scale = 0.6;
    edited.mcpPort = 31339;
    const std::string whole = serialize_settings_pretty(edited);
    write_raw(serialize_settings_pretty(default_app_settings()));
    files::Settle settle;
    int pauses = 0;
    settle.wait = [&](std::chrono::milliseconds) {
      ++pauses;
      write_raw(whole);  // the editor's second write
    };
    Store app(default_app_settings(), settle);
    write_raw(whole.substr(0, whole.size() / 2));  // the editor's first write
    c.meet(app);
    EXPECT_EQ(pauses, 1);
    EXPECT_TRUE(set_aside().empty());
    EXPECT_EQ(app.get().mcpPort, 31339);
    EXPECT_EQ(app.get().scale, 0.6);
    EXPECT_EQ(app.get().soundMuted, c.edit_applied);
    EXPECT_EQ(load_settings(), app.get());
  }
}
