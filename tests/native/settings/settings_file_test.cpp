#include "settings/settings_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "core/files.h"
#include "settings/settings.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using namespace purrlin;
using namespace purrlin::settings;

namespace {
class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = make_temp_dir();
    ::setenv("XDG_DATA_HOME", root_.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(root_); }
  void write_raw(const std::string& text) {
    fs::create_directories(settings_path().parent_path());
    ASSERT_TRUE(files::atomic_write(settings_path(), text));
  }
  std::vector<std::string> dir_entries() {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(settings_path().parent_path()))
      out.push_back(e.path().filename().string());
    return out;
  }
  fs::path root_;
};
}  // namespace

TEST_F(SettingsFile, MissingOrUnreadableGivesDefaults) {
  auto s = load_settings();
  EXPECT_EQ(s, default_app_settings());
  EXPECT_EQ(s.pauseHotkey, "Alt+Shift+P");
  EXPECT_EQ(s.mcpPort, 27420);
  EXPECT_EQ(s.obsPort, 27421);
  auto good = serialize_settings_pretty(default_app_settings());
  for (const std::string& bad : {std::string(""), std::string("{}"), std::string("\"s\""),
                                 good + good, "\xEF\xBB\xBF" + good, std::string("\xFF\xFE{")}) {
    write_raw(bad);
    EXPECT_EQ(load_settings(), default_app_settings()) << bad;
  }
}

TEST_F(SettingsFile, LoaderNormalisesMostFields) {
  auto s = default_app_settings();
  s.opacity = 80;
  s.tabletMode = "TABLET";
  s.fpsCap = 45;
  s.keyboardOrientation = "Viewer";
  s.renderMode = "2D";
  s.catBreed = "rivad";
  s.mcpPort = 0;
  s.macOriginX = 5.5;
  s.language = "  ";
  write_raw(serialize_settings_pretty(s));
  auto loaded = load_settings();
  EXPECT_DOUBLE_EQ(loaded.opacity, 0.8);
  EXPECT_EQ(loaded.tabletMode, "tablet");
  EXPECT_EQ(loaded.fpsCap, 0);
  EXPECT_EQ(loaded.keyboardOrientation, "Viewer");  // left as the file has it
  EXPECT_EQ(loaded.renderMode, "2d");
  EXPECT_EQ(loaded.catBreed, "black");
  EXPECT_EQ(loaded.mcpPort, 0);
  EXPECT_EQ(loaded.macOriginX, 5.5);
  EXPECT_EQ(loaded.language, "auto");

  s.renderMode = "3d";
  write_raw(serialize_settings_pretty(s));
  EXPECT_EQ(load_settings().catBreed, "rivad");
}

TEST_F(SettingsFile, UnreadableFileIsSetAsideBeforeAnySave) {
  write_raw("{\"scale\": 1.0, \"alwaysOnTop\": tru");
  auto s = load_settings();
  EXPECT_EQ(s, default_app_settings());
  ASSERT_TRUE(write_settings_file(s));
  bool found = false;
  for (const auto& name : dir_entries()) {
    if (name.starts_with("settings.json.corrupt-")) {
      found = true;
      EXPECT_EQ(*files::read_file(settings_path().parent_path() / name),
                "{\"scale\": 1.0, \"alwaysOnTop\": tru");
    }
  }
  EXPECT_TRUE(found);
  EXPECT_EQ(load_settings(), default_app_settings());
  // The headless modes' reader leaves an unreadable file where it is.
  write_raw("{broken");
  EXPECT_EQ(peek_settings(), default_app_settings());
  EXPECT_EQ(*files::read_file(settings_path()), "{broken");
  load_settings();
  // An empty file holds nothing to keep and is not set aside.
  write_raw("");
  load_settings();
  int corrupt = 0;
  for (const auto& name : dir_entries()) corrupt += name.starts_with("settings.json.corrupt-");
  EXPECT_EQ(corrupt, 2);
}

TEST_F(SettingsFile, SaveWritesPrettyFileAndLeavesNoTemp) {
  auto s = default_app_settings();
  s.scale = 0.75;
  ASSERT_TRUE(write_settings_file(s));
  ASSERT_TRUE(write_settings_file(s));
  auto text = *files::read_file(settings_path());
  EXPECT_TRUE(text.starts_with("{\n  \"x\": null,\n"));
  EXPECT_TRUE(text.ends_with("\n}"));
  EXPECT_EQ(load_settings().scale, 0.75);
  EXPECT_EQ(dir_entries(), std::vector<std::string>{"settings.json"});
}

TEST_F(SettingsFile, FailedSaveReportsErrorAndLeavesNoTemp) {
  // A directory in the file's place makes the final rename fail, even for root.
  fs::create_directories(settings_path() / "keep");
  auto s = default_app_settings();
  s.scale = 0.5;
  auto r = write_settings_file(s);
  ASSERT_FALSE(r);
  EXPECT_FALSE(r.error().empty());
  EXPECT_TRUE(fs::is_directory(settings_path() / "keep"));
  EXPECT_EQ(dir_entries(), std::vector<std::string>{"settings.json"});
}

TEST_F(SettingsFile, SaveIntoMissingDirectoryCreatesIt) {
  ::unsetenv("XDG_DATA_HOME");
  ::setenv("HOME", (root_ / "home").c_str(), 1);
  ASSERT_TRUE(write_settings_file(default_app_settings()));
  EXPECT_TRUE(fs::exists(root_ / "home/.local/share/purrlin-pet/settings.json"));
}

// A writer killed at any moment leaves either the old record or the new one, never a torn file.
TEST_F(SettingsFile, KilledWriterNeverTearsTheFile) {
  auto a = default_app_settings();
  auto b = default_app_settings();
  b.scale = 0.5;
  b.language = "ja-JP";
  for (int i = 0; i < 200; ++i) b.tailKeyIds.push_back("key" + std::to_string(i));
  ASSERT_TRUE(write_settings_file(a));
  std::mt19937 rng(42);
  for (int round = 0; round < 40; ++round) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      for (int n = 0;; ++n) (void)write_settings_file(n % 2 ? a : b);
    }
    ::usleep(std::uniform_int_distribution<int>(200, 5000)(rng));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    auto text = files::read_file(settings_path());
    ASSERT_TRUE(text);
    auto parsed = parse_settings_json(*text);
    ASSERT_TRUE(parsed) << "round " << round << ": " << parsed.error();
    EXPECT_TRUE(*parsed == a || *parsed == b);
  }
}
