#include "settings/autostart.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>

#include "core/files.h"
#include "env_guard.h"
#include "temp_dir.h"

using namespace purrlin;
using namespace purrlin::settings;
namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(AutostartText, LaunchAgentPlist) {
  EXPECT_EQ(launch_agent_plist("/Apps/Tom & Jerry <1>/purrlin"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
            "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
            "<plist version=\"1.0\">\n"
            "<dict>\n"
            "    <key>Label</key>\n"
            "    <string>com.purrlin.pet</string>\n"
            "    <key>ProgramArguments</key>\n"
            "    <array>\n"
            "        <string>/Apps/Tom &amp; Jerry &lt;1&gt;/purrlin</string>\n"
            "    </array>\n"
            "    <key>RunAtLoad</key>\n"
            "    <true/>\n"
            "</dict>\n"
            "</plist>\n");
}

TEST(AutostartText, DesktopEntryQuotesTheProgram) {
  const std::pair<const char*, const char*> cases[] = {
      {"/usr/bin/purrlin", "Exec=/usr/bin/purrlin\n"},
      {"/opt/My Pet/purrlin", "Exec=\"/opt/My Pet/purrlin\"\n"},
      {"/opt/a$b\\c/purrlin", "Exec=\"/opt/a\\\\$b\\\\\\\\c/purrlin\"\n"},
      {"/opt/100%/purrlin", "Exec=/opt/100%%/purrlin\n"},
  };
  for (const auto& [exe, line] : cases) {
    std::string entry = xdg_autostart_entry(exe);
    EXPECT_TRUE(entry.starts_with("[Desktop Entry]\nType=Application\nName=Purrlin\n")) << entry;
    EXPECT_NE(entry.find(line), std::string::npos) << entry;
  }
}

class Autostart : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = make_temp_dir();
    env_.set("HOME", home_.string());
    env_.set("XDG_CONFIG_HOME", std::nullopt);
    env_.set("XDG_DATA_HOME", (home_ / "data").string());
    entry_ = home_ / ".config/autostart/purrlin.desktop";
  }
  void TearDown() override { fs::remove_all(home_); }
  // A store starting from `s` that records every record it announces.
  Store& store_with(const AppSettings& s) {
    store_.emplace(s);
    store_->subscribe({}, [this](const AppSettings&, const AppSettings& now, Origin) {
      emitted_.push_back(now);
    });
    return *store_;
  }
  EnvGuard env_;
  fs::path home_, entry_;
  std::optional<Store> store_;
  std::vector<AppSettings> emitted_;
};

TEST_F(Autostart, OnWritesTheEntryOffRemovesIt) {
  ASSERT_TRUE(set_autostart_plist(true));
  std::string exe = fs::read_symlink("/proc/self/exe").string();
  EXPECT_EQ(slurp(entry_), xdg_autostart_entry(exe));
  ASSERT_TRUE(set_autostart_plist(false));
  EXPECT_FALSE(fs::exists(entry_));
  EXPECT_TRUE(set_autostart_plist(false));  // nothing to remove
}

TEST_F(Autostart, ConfigHomeIsFollowedWhenAbsolute) {
  env_.set("XDG_CONFIG_HOME", (home_ / "cfg").string());
  ASSERT_TRUE(set_autostart_plist(true));
  EXPECT_TRUE(fs::exists(home_ / "cfg/autostart/purrlin.desktop"));
  env_.set("XDG_CONFIG_HOME", "relative/cfg");
  EXPECT_EQ(*autostart_entry_path(), entry_);
}

TEST_F(Autostart, HomeMissingOrNotUnicode) {
  env_.set("HOME", std::nullopt);
  for (bool on : {true, false})
    EXPECT_EQ(set_autostart_plist(on).error(), "environment variable not found");
  env_.set("HOME", "/tmp/bad\xff");
  EXPECT_EQ(set_autostart_plist(false).error(),
            "environment variable was not valid unicode: \"/tmp/bad\\xff\"");
}

TEST_F(Autostart, ModeStoresAdminOffAndAnnounces) {
  AppSettings s = default_app_settings();
  s.autostart = false;
  s.autostartAdmin = true;
  auto r = apply_autostart_mode(store_with(s), true);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->autostart);
  EXPECT_FALSE(r->autostartAdmin);
  EXPECT_EQ(load_settings(), *r);
  ASSERT_EQ(emitted_.size(), 1u);
  EXPECT_EQ(emitted_[0], *r);
}

TEST_F(Autostart, FailureKeepsTheSettingAndStillAnnounces) {
  AppSettings s = default_app_settings();
  s.autostart = false;
  auto& store = store_with(s);
  std::ofstream(home_ / ".config") << "a file where the folder should be";
  auto r = apply_autostart_mode(store, true);
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().find("Not a directory"), std::string::npos) << r.error();
  EXPECT_FALSE(store.get().autostart);
  ASSERT_EQ(emitted_.size(), 1u);
  EXPECT_FALSE(emitted_[0].autostart);
}

}  // namespace
