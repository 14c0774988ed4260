#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <thread>

#include "app/cats_announcer.h"
#include "app/settings_watcher.h"
#include "core/files.h"
#include "env_guard.h"
#include "temp_dir.h"

using namespace purrlin;
using namespace purrlin::app;
using settings::AppSettings;
namespace fs = std::filesystem;

namespace {

// Records what the running app would do: the effects subscribe as the app's do.
struct Recorder {
  std::mutex mu;
  std::vector<std::string> calls;
  std::optional<AppSettings> emitted;

  void add(std::string c) {
    std::lock_guard lock(mu);
    calls.push_back(std::move(c));
  }
  bool called(const std::string& c) {
    std::lock_guard lock(mu);
    return std::find(calls.begin(), calls.end(), c) != calls.end();
  }
  size_t count(const std::string& c) {
    std::lock_guard lock(mu);
    return size_t(std::count(calls.begin(), calls.end(), c));
  }
  void follow(settings::Store& store) {
    using settings::Origin;
    store.subscribe({"obsEnabled", "obsHidePet", "liveCaptureEnabled", "liveHidePet"},
                    [this](const AppSettings& old, const AppSettings& now, Origin) {
                      bool hidden = settings::overlay_hidden(now);
                      if (hidden != settings::overlay_hidden(old)) add(hidden ? "hide" : "show");
                    });
    store.subscribe({"alwaysOnTop", "yieldOnFullscreen"},
                    [this](const AppSettings&, const AppSettings& now, Origin) {
                      add(std::string("level:") + (now.alwaysOnTop ? "top" : "normal") +
                          (now.yieldOnFullscreen ? ":yield" : ""));
                    });
    store.subscribe({"scale", "keyboardLayout"},
                    [this](const AppSettings& old, const AppSettings& now, Origin origin) {
                      if (settings::resize_needed(old, now, origin)) add("resize");
                    });
    store.subscribe({}, [this](const AppSettings&, const AppSettings& now, Origin origin) {
      std::lock_guard lock(mu);
      calls.push_back(origin == Origin::File ? "nilo-settings" : "own-change");
      emitted = now;
    });
  }
  WatchHooks hooks() {
    return {[this] { add("wake"); }, [this](std::optional<FileStamp>) { add("nilo-cats"); }};
  }
};

class Watcher : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = make_temp_dir();
    env_.set("XDG_DATA_HOME", root_.string());
    dir_ = files::app_data_dir();
    fs::create_directories(dir_);
    write_settings(start_);
    reset(start_);
  }
  // A store that holds `running` while the file holds whatever it holds.
  void reset(const AppSettings& running) {
    watcher_.reset();
    store_.emplace(running);
    fx_.follow(*store_);
    watcher_.emplace(dir_, *store_, fx_.hooks());
  }
  void TearDown() override { fs::remove_all(root_); }

  // Writes like an editor that does not replace the file whole, with a fresh time stamp.
  void write(const std::string& name, const std::string& text) {
    auto p = dir_ / name;
    auto before = file_mtime(p);
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
    if (before && file_mtime(p) == before) {
      fs::last_write_time(p, fs::last_write_time(p) + std::chrono::milliseconds(5));
    }
  }
  void write_settings(const AppSettings& s) {
    write("settings.json", settings::serialize_settings_pretty(s));
  }

  EnvGuard env_;
  fs::path root_, dir_;
  AppSettings start_ = settings::default_app_settings();
  std::optional<settings::Store> store_;
  Recorder fx_;
  std::optional<SettingsWatcher> watcher_;
};

TEST_F(Watcher, ExternalEditReachesTheRunningApp) {
  std::atomic<bool> stop{false};
  std::thread t([&] { watcher_->run(stop); });
  AppSettings edited = start_;
  edited.scale = 1.5;
  edited.soundEnabled = false;
  auto t0 = std::chrono::steady_clock::now();
  write_settings(edited);
  while (!fx_.called("nilo-settings") &&
         std::chrono::steady_clock::now() - t0 < std::chrono::seconds(20))
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  stop = true;
  t.join();
  EXPECT_TRUE(fx_.called("nilo-settings"));
  EXPECT_EQ(store_->get().scale, 1.5);
  EXPECT_FALSE(store_->get().soundEnabled);
  EXPECT_TRUE(fx_.called("resize"));
}

TEST_F(Watcher, TheAppsOwnCatWriteIsAnnouncedOnce) {
  CatsAnnouncer announcer;
  std::vector<std::string> sent;
  auto emit = [&](std::string_view list) { sent.emplace_back(list); };
  watcher_.emplace(dir_, *store_, WatchHooks{{}, [&](std::optional<FileStamp> stamp) {
                                               announcer.file_changed(stamp, emit);
                                             }});
  // The app stores a cat and announces the list; the watcher then sees that same file.
  write("cats.json", "[]");
  announcer.announce(emit);
  watcher_->poll();
  EXPECT_EQ(sent.size(), 1u);
  // Another process writes the file: that is announced, once.
  write("cats.json", R"([{"id":"other","name":"O","furColor":"#123456"}])");
  watcher_->poll();
  watcher_->poll();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_NE(sent[1].find("\"other\""), std::string::npos);
}

TEST_F(Watcher, HalfWrittenSettingsAreNotApplied) {
  std::string whole = settings::serialize_settings_pretty([&] {
    AppSettings s = start_;
    s.scale = 0.5;
    return s;
  }());
  const std::string cases[] = {
      "",
      whole.substr(0, whole.size() / 2),
      whole.substr(0, whole.size() - 1),
      "{}",
      "\"scale\"",
      whole + "{}",
      "\xEF\xBB\xBF" + whole,
  };
  for (const auto& text : cases) {
    fx_.calls.clear();
    write("settings.json", text);
    watcher_->poll();
    EXPECT_TRUE(fx_.calls.empty()) << "applied: " << text.substr(0, 40);
    EXPECT_EQ(store_->get(), start_);
  }
  // The writer finishes: the whole record now applies.
  write("settings.json", whole);
  watcher_->poll();
  EXPECT_EQ(store_->get().scale, 0.5);
  EXPECT_TRUE(fx_.called("nilo-settings"));
}

TEST_F(Watcher, ABrokenFileThatStaysIsSetAsideAndTheRunningRecordWrittenBack) {
  AppSettings running = start_;
  running.opacity = 0.7;
  reset(running);
  write("settings.json", "{\"scale\": ");
  for (int i = 0; i < SettingsWatcher::UNREADABLE_POLLS_BEFORE_SET_ASIDE + 1; ++i) watcher_->poll();
  EXPECT_EQ(store_->get(), running);
  bool kept = false;
  for (auto& e : fs::directory_iterator(dir_))
    kept |= e.path().filename().string().starts_with("settings.json.corrupt-");
  EXPECT_TRUE(kept);
  EXPECT_EQ(settings::load_settings(), running);
  fx_.calls.clear();
  watcher_->poll();
  EXPECT_TRUE(fx_.calls.empty());
}

TEST_F(Watcher, DeletedSettingsApplyTheDefaults) {
  AppSettings s = start_;
  s.scale = 2.0;
  s.alwaysOnTop = false;
  reset(s);
  fs::remove(dir_ / "settings.json");
  watcher_->poll();
  EXPECT_EQ(store_->get(), settings::default_app_settings());
  EXPECT_TRUE(fx_.called("resize"));
  EXPECT_TRUE(fx_.called("level:top"));
}

TEST_F(Watcher, TouchedCatsAreAnnouncedAlone) {
  write("cats.json", "[]");
  watcher_->poll();
  EXPECT_EQ(fx_.calls, (std::vector<std::string>{"nilo-cats"}));
  fx_.calls.clear();
  watcher_->poll();
  EXPECT_TRUE(fx_.calls.empty());
}

TEST_F(Watcher, WakeFileWakesOncePerNewStamp) {
  write("purrlin.wake", "123");
  watcher_->poll();
  EXPECT_FALSE(fs::exists(dir_ / "purrlin.wake"));
  watcher_->poll();
  EXPECT_EQ(fx_.count("wake"), 1u);
  write("purrlin.wake", "456");
  fs::last_write_time(dir_ / "purrlin.wake",
                      fs::file_time_type::clock::now() + std::chrono::seconds(3));
  watcher_->poll();
  EXPECT_EQ(fx_.count("wake"), 2u);
}

TEST_F(Watcher, WhatAReloadChanges) {
  struct Case {
    const char* what;
    void (*edit)(AppSettings&);
    std::vector<std::string> must, must_not;
  };
  const Case cases[] = {
      {"scale within 0.01", [](AppSettings& s) { s.scale += 0.01; }, {"nilo-settings"}, {"resize"}},
      {"scale beyond 0.01", [](AppSettings& s) { s.scale += 0.0125; }, {"resize"}, {}},
      {"keyboard layout", [](AppSettings& s) { s.keyboardLayout = "98"; }, {"resize"}, {}},
      {"display", [](AppSettings& s) { s.displayId = "screen-2"; }, {"nilo-settings"}, {"resize"}},
      {"yield on full screen",
       [](AppSettings& s) { s.yieldOnFullscreen = true; },
       {"level:top:yield"},
       {}},
      {"overlay hides the pet",
       [](AppSettings& s) { s.obsEnabled = s.obsHidePet = true; },
       {"hide"},
       {}},
      {"hide option without the overlay",
       [](AppSettings& s) { s.obsHidePet = true; },
       {},
       {"hide", "show"}},
  };
  for (const auto& c : cases) {
    reset(start_);
    fx_.calls.clear();
    AppSettings s = start_;
    c.edit(s);
    write_settings(s);
    watcher_->poll();
    for (const auto& m : c.must) EXPECT_TRUE(fx_.called(m)) << c.what << ": " << m;
    for (const auto& m : c.must_not) EXPECT_FALSE(fx_.called(m)) << c.what << ": " << m;
  }
}

TEST_F(Watcher, TheWholeRecordIsReplaced) {
  AppSettings running = start_;
  running.obsEnabled = running.obsHidePet = true;
  running.x = 40;
  running.y = 50;
  reset(running);
  write_settings(start_);
  watcher_->poll();
  EXPECT_TRUE(fx_.called("show"));
  EXPECT_EQ(store_->get(), start_);  // no field of the old record survives
  EXPECT_EQ(fx_.emitted, start_);
}

// The app's own writes are no news to it: only another process's write is taken in.
TEST_F(Watcher, OwnWritesAreNotTakenInAgain) {
  auto own = store_->apply(
      [](AppSettings& s) -> std::expected<void, std::string> {
        s.scale = 0.5;
        return {};
      },
      settings::Origin::Page);
  ASSERT_TRUE(own);
  EXPECT_EQ(fx_.count("own-change"), 1u);
  for (int i = 0; i < 3; ++i) watcher_->poll();
  EXPECT_EQ(fx_.count("nilo-settings"), 0u);
  EXPECT_EQ(fx_.count("resize"), 1u);

  AppSettings theirs = store_->get();
  theirs.soundMuted = true;
  write_settings(theirs);
  watcher_->poll();
  EXPECT_EQ(fx_.count("nilo-settings"), 1u);
  EXPECT_TRUE(store_->get().soundMuted);
}

}  // namespace
