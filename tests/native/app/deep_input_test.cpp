// Every reader of outside input against documents nested 50,000 deep: each refuses them with the
// depth named, where walking what it read would have ended the process.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "core/json.h"
#include "input/activity_stats.h"
#include "mcp_protocol/stdio_run.h"
#include "nested_json.h"
#include "settings/settings.h"
#include "skills/progress.h"
#include "skills/records.h"
#include "skills/store.h"
#include "temp_dir.h"
#include "updater/manifest.h"
#include "wardrobe/state.h"

using namespace purrlin;

namespace {

// The refusal, or nothing when the reader took the text.
using Reader = std::function<std::optional<std::string>(const std::string&)>;

template <class T>
std::optional<std::string> refusal(const std::expected<T, std::string>& r) {
  if (r) return std::nullopt;
  return r.error();
}

}  // namespace

TEST(DeepInput, EveryReaderRefusesIt) {
  TempDir dir;
  const std::pair<const char*, Reader> readers[] = {
      {"settings.json", [](auto& t) { return refusal(settings::parse_settings_json(t)); }},
      {"wardrobe.json", [](auto& t) { return refusal(wardrobe::read_wardrobe_state(t)); }},
      {"installed.json", [](auto& t) { return refusal(skills::parse_installed_index(t)); }},
      {"skill package", [](auto& t) { return refusal(skills::parse_skill_package(t)); }},
      {"skill registry", [](auto& t) { return refusal(skills::parse_registry_doc(t)); }},
      {"skill storage", [](auto& t) { return refusal(skills::parse_skill_storage(t)); }},
      {"release manifest", [](auto& t) { return refusal(updater::parse_gh_release(t)); }},
      {"activity_stats.json", [](auto& t) { return refusal(input::parse_activity_data(t)); }},
      {"workday config", [](auto& t) { return refusal(input::parse_workday_config(t)); }},
      // Page call arguments (share codes among them), side files and notes.
      {"generic value", [](auto& t) { return refusal(json::parse_value(t)); }},
      {"--mcp line",
       [](auto& t) -> std::optional<std::string> {
         std::string answer = run_mcp_stdio_on(t + "\n");
         if (answer.find("Parse error") == std::string::npos) return std::nullopt;
         return answer;
       }},
      {"fishing.json",
       [&dir](auto& t) -> std::optional<std::string> {
         std::ofstream(dir / "fishing.json", std::ios::binary) << t;
         if (skills::read_progress_file(dir / "fishing.json", skills::is_fishing_progress))
           return std::nullopt;
         return std::string(json::TOO_DEEP);  // read or not is all it tells
       }},
  };
  const std::pair<const char*, std::string> documents[] = {
      {"arrays", nested_json(50000, "[", "", "]")},
      {"objects", nested_json(50000, "{\"a\":", "1", "}")},
      // Unknown keys are skipped whatever they hold; they are read all the same.
      {"under an unknown key",
       "{\"caughtCount\":1,\"zzz\":" + nested_json(50000, "[{\"b\":", "1", "}]") + "}"},
  };
  for (const auto& [reader, read] : readers) {
    for (const auto& [shape, text] : documents) {
      auto refused = read(text);
      ASSERT_TRUE(refused) << reader << ", " << shape << ": taken";
      EXPECT_NE(refused->find(json::TOO_DEEP), std::string::npos)
          << reader << ", " << shape << ": " << *refused;
    }
  }
}
