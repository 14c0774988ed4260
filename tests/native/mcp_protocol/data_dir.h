// A fresh data directory per test, through XDG_DATA_HOME.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/files.h"
#include "settings/settings.h"
#include "temp_dir.h"

class DataDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = make_temp_dir();
    ::setenv("XDG_DATA_HOME", root_.c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  std::filesystem::path data() const { return purrlin::files::app_data_dir(); }
  void write(const std::string& name, const std::string& text) {
    std::filesystem::create_directories((data() / name).parent_path());
    std::ofstream(data() / name, std::ios::binary) << text;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(data() / name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // A settings file with these members over the defaults.
  void store_settings(const std::string& members) {
    auto v = purrlin::settings::settings_to_json_value(purrlin::settings::default_app_settings());
    v.update(purrlin::json::Value::parse(members));
    write("settings.json", purrlin::json::write_pretty(v));
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(data() / name); }

  std::filesystem::path root_;
};
