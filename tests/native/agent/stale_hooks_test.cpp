#include "agent/stale_hooks.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>
#include <set>

#include "agent/hook_config.h"
#include "agent_fixture.h"

using namespace purrlin;
using namespace purrlin::agent;
using agent_test::read_bytes;
using agent_test::TempDir;
using agent_test::write_bytes;
namespace fs = std::filesystem;

namespace {

constexpr std::string_view CURSOR_KEYS[] = {"command"};
constexpr std::string_view COPILOT_KEYS[] = {"command", "powershell", "bash"};

// Every name in a folder, to show that nothing was left beside a file.
std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

std::vector<fs::path> backups_in(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".bak") out.push_back(e.path());
  return out;
}

}  // namespace

TEST(StaleHooks, OwnEntryRecognition) {
  struct Case {
    const char* entry;
    const char* agent;
    bool copilot_keys;
    bool own;
  } cases[] = {
      {R"({"command":"'/opt/Purr App/purrlin' --hook --source Cursor"})", "Cursor", false, true},
      {R"({"type":"command","command":"/usr/bin/purrlin --hook --source cursor"})", "Cursor", false,
       true},
      {R"({"command":"  /usr/bin/PURRLIN.EXE\t--hook  --source \"Cursor\" "})", "Cursor", false,
       true},
      {R"({"command":"& '/usr/bin/purrlin' --hook --source 'Cursor'"})", "Cursor", false, true},
      {R"({"command":"\"/opt/Purr App/purrlin\" --hook --source Cursor"})", "Cursor", false, true},
      {R"({"command":"'/opt/it'\\''s/purrlin' --hook --source Cursor"})", "Cursor", false, true},
      {R"({"command":"'/opt/it''s/purrlin' --hook --source Cursor"})", "Cursor", false, true},
      {R"({"command":"'/opt/purrlin' --hook --source Claude"})", "Cursor", false, false},
      {R"({"command":"'/opt/purrlin' --hook --source Cursor --x"})", "Cursor", false, false},
      {R"({"command":"'/opt/purrlin' --source Cursor"})", "Cursor", false, false},
      {R"({"command":"'/opt/purrlin2' --hook --source Cursor"})", "Cursor", false, false},
      {R"({"command":"'/opt/purrlin' --hook --source Cursor\nrm -rf x"})", "Cursor", false, false},
      {R"({"type":"prompt","command":"'/opt/purrlin' --hook --source Cursor"})", "Cursor", false,
       false},
      {R"({"command":"\"/opt/$X/purrlin\" --hook --source Cursor"})", "Cursor", false, false},
      {R"({"command":"/opt/x;y/purrlin --hook --source Cursor"})", "Cursor", false, false},
      {R"({"command":"'' --hook --source Cursor"})", "Cursor", false, false},
      {R"({"command":"'/opt/purrlin --hook --source Cursor"})", "Cursor", false, false},
      {R"(["'/opt/purrlin' --hook --source Cursor"])", "Cursor", false, false},
      {R"({"command":"echo hi","powershell":"& 'C:\\Program Files\\Purrlin\\purrlin.exe' --hook --source Copilot"})",
       "Copilot", true, true},
      {R"({"command":"echo hi","powershell":"& 'C:\\Program Files\\Purrlin\\purrlin.exe' --hook --source Copilot"})",
       "Copilot", false, false},
      {R"({"bash":"'/usr/bin/purrlin' --hook --source Copilot","command":7})", "Copilot", true,
       true},
  };
  for (const auto& c : cases) {
    auto entry = json::Value::parse(c.entry);
    auto keys = c.copilot_keys ? std::span<const std::string_view>(COPILOT_KEYS)
                               : std::span<const std::string_view>(CURSOR_KEYS);
    EXPECT_EQ(is_own_hook_entry(entry, c.agent, keys), c.own) << c.entry;
  }
}

// What the hook configuration hands out for the three agents is exactly what the clean-up knows
// as its own, for an awkward install path too.
TEST(StaleHooks, RecognisesTheCommandsItHandsOut) {
  for (std::string exe : {"/usr/bin/purrlin", "/opt/Purr App/it's/purrlin"}) {
    auto doc = json::Value::parse(agent_hooks_config_document(exe, 27420, {"/d", "/d/p.js"}));
    EXPECT_TRUE(
        is_own_hook_entry(doc["cursor_hooks_json"]["hooks"]["stop"][0], "Cursor", CURSOR_KEYS));
    EXPECT_TRUE(is_own_hook_entry(doc["antigravity_hooks_json"]["purrlin-companion"]["Stop"][0],
                                  "Antigravity", CURSOR_KEYS));
    EXPECT_TRUE(
        is_own_hook_entry(doc["copilot_hooks_json"]["hooks"]["Stop"][0], "Copilot", COPILOT_KEYS));
    EXPECT_FALSE(
        is_own_hook_entry(doc["copilot_hooks_json"]["hooks"]["Stop"][0], "Cursor", COPILOT_KEYS));
  }
}

TEST(StaleHooks, CursorEntriesCutOutAndTheRestKept) {
  TempDir home;
  const auto file = home.path() / ".cursor" / "hooks.json";
  write_bytes(file,
              "{\n"
              "    \"version\": 1,\n"
              "    \"hooks\": {\n"
              "        \"preToolUse\": [\n"
              "            { \"command\": \"'/opt/Purr App/purrlin' --hook --source Cursor\" }\n"
              "        ],\n"
              "        \"beforeSubmitPrompt\": [\n"
              "            {\"command\": \"./my-check.sh\"},\n"
              "            {\"command\": \"/usr/bin/purrlin --hook --source Cursor\", "
              "\"type\": \"command\"}\n"
              "        ],\n"
              "        \"stop\": [ {\"command\": \"'/opt/purrlin' --hook --source Cursor\"} ]\n"
              "    },\n"
              "    \"zeta\":   \"keep   spacing\"\n"
              "}\n");
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const std::string old_bytes = read_bytes(file);

  EXPECT_EQ(clean_agent_hook_file(home.path(), file, HookAgent::Cursor), CleanResult::Cleaned);
  EXPECT_EQ(read_bytes(file),
            "{\n"
            "    \"version\": 1,\n"
            "    \"hooks\": {\n"
            "        \"beforeSubmitPrompt\": [\n"
            "            {\"command\": \"./my-check.sh\"}\n"
            "        ],\n"
            "        \"stop\": [ {\"command\": \"'/opt/purrlin' --hook --source Cursor\"} ]\n"
            "    },\n"
            "    \"zeta\":   \"keep   spacing\"\n"
            "}\n");
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  auto backups = backups_in(file.parent_path());
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(read_bytes(backups[0]), old_bytes);
  EXPECT_TRUE(std::regex_match(backups[0].filename().string(),
                               std::regex(R"(hooks\.json\.purrlin-backup-\d+-\d+\.bak)")));
  EXPECT_EQ(names_in(file.parent_path()).size(), 2u) << "no scratch file left";

  // Run again: nothing more of ours, nothing written.
  auto before = agent_test::stamp(file);
  EXPECT_EQ(clean_agent_hook_file(home.path(), file, HookAgent::Cursor), CleanResult::Unchanged);
  EXPECT_TRUE(agent_test::stamp(file) == before);
}

// The user saves the file between our read and our write: their version stays, and nothing of
// ours is left beside it.
TEST(StaleHooks, UsersEditBetweenReadAndWriteWins) {
  TempDir home;
  const auto file = home.path() / ".cursor" / "hooks.json";
  write_bytes(
      file,
      R"({"hooks": {"preToolUse": [{"command": "/usr/bin/purrlin --hook --source Cursor"}]}})");
  auto plan = plan_hook_cleanup(home.path(), file, HookAgent::Cursor);
  ASSERT_TRUE(plan.has_value());
  EXPECT_EQ(plan->new_bytes, R"({"hooks": {}})");

  const std::string theirs = R"({"hooks": {"preToolUse": [{"command": "./mine.sh"}]}})";
  write_bytes(file, theirs);
  EXPECT_EQ(commit_hook_cleanup(file, *plan), CleanResult::Skipped);
  EXPECT_EQ(read_bytes(file), theirs);
  EXPECT_EQ(names_in(file.parent_path()), std::set<std::string>{"hooks.json"});
}

TEST(StaleHooks, CursorHooksEmptiedLeaveAnEmptyObject) {
  TempDir home;
  const auto file = home.path() / ".cursor" / "hooks.json";
  write_bytes(file, R"({"hooks":{"preToolUse":[{"command":"purrlin --hook --source Cursor"}]}})");
  cleanup_stale_agent_hooks(home.path());
  EXPECT_EQ(read_bytes(file), R"({"hooks":{}})");
}

TEST(StaleHooks, AntigravityGroupsWithByteOrderMarkAndCrLf) {
  TempDir home;
  const auto file = home.path() / ".gemini" / "config" / "hooks.json";
  const std::string own =
      R"({"type": "command", "command": "'/p/purrlin' --hook --source Antigravity"})";
  // The file's lines; those marked "-" are the ones the clean-up takes out.
  const std::vector<std::string> lines = {
      "{",
      "  \"purrlin-companion\": {",
      "-    \"PreToolUse\": [",
      "-      {\"hooks\": [" + own + "]}",
      "-    ],",
      "    \"Stop\": [" + own + "]",
      "  },",
      "  \"mine\": {",
      "    \"PreToolUse\": [",
      "      {\"matcher\": \"*\", \"hooks\": [",
      "-        " + own + ",",
      "        {\"command\": \"lint.sh\"}",
      "      ]},",
      "-      {\"hooks\": [" + own + "]},",
      "      \"odd element\"",
      "    ]",
      "  }",
      "}",
  };
  std::string before = "\xEF\xBB\xBF", after = "\xEF\xBB\xBF";
  for (const auto& line : lines) {
    const bool removed = line.starts_with("-");
    const std::string text =
        (removed ? line.substr(1) : line) + (&line == &lines.back() ? "" : "\r\n");
    before += text;
    if (!removed) after += text;
  }
  write_bytes(file, before);
  cleanup_stale_agent_hooks(home.path());
  EXPECT_EQ(read_bytes(file), after);
  EXPECT_EQ(backups_in(file.parent_path()).size(), 1u);
}

TEST(StaleHooks, CopilotFolder) {
  TempDir home;
  const auto dir = home.path() / ".copilot" / "hooks";
  const std::string mixed =
      R"({"version":1,"hooks":{"PreToolUse":[{"type":"command","command":"echo hi","powershell":"& 'C:\\P\\purrlin.exe' --hook --source Copilot"},{"command":"mine.sh"}],"preToolUse":[{"bash":"'/usr/bin/purrlin' --hook --source Copilot"}],"Stop":[{"bash":"'/usr/bin/purrlin' --hook --source Copilot"}]}})";
  write_bytes(dir / "purrlin.JSON", mixed);
  write_bytes(dir / "notes.txt", mixed);
  cleanup_stale_agent_hooks(home.path());
  EXPECT_EQ(
      read_bytes(dir / "purrlin.JSON"),
      R"({"version":1,"hooks":{"PreToolUse":[{"command":"mine.sh"}],"Stop":[{"bash":"'/usr/bin/purrlin' --hook --source Copilot"}]}})");
  EXPECT_EQ(read_bytes(dir / "notes.txt"), mixed);
}

TEST(StaleHooks, AtMost32CopilotFiles) {
  TempDir home;
  const auto dir = home.path() / ".copilot" / "hooks";
  for (int i = 0; i < 40; ++i)
    write_bytes(dir / ("f" + std::to_string(i) + ".json"),
                R"({"hooks":{"preToolUse":[{"command":"purrlin --hook --source Copilot"}]}})");
  cleanup_stale_agent_hooks(home.path());
  EXPECT_EQ(backups_in(dir).size(), 32u);
  int cleaned = 0;
  for (int i = 0; i < 40; ++i)
    cleaned += read_bytes(dir / ("f" + std::to_string(i) + ".json")) == R"({"hooks":{}})";
  EXPECT_EQ(cleaned, 32);
}

// Files the clean-up must not touch: each holds an entry of ours, and each stays byte for byte,
// with nothing written beside it.
TEST(StaleHooks, OddFilesLeftAlone) {
  const std::string own = R"({"command":"purrlin --hook --source Cursor"})";
  const std::string good = R"({"hooks":{"preToolUse":[)" + own + "]}}";
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"not JSON", R"({"hooks":{"preToolUse":[)" + own + ",]}}"},
      {"not an object", "[" + good + "]"},
      {"a repeated key", R"({"hooks":{"preToolUse":[)" + own + R"(]},"hooks":{}})"},
      {"not UTF-8", R"({"x":"\xff","hooks":{"preToolUse":[)" + own + "]}}"},
      {"a byte over 2 MiB", good + std::string(2097153 - good.size(), ' ')},
      {"nothing of ours",
       R"({"hooks":{"preToolUse":[{"command":"other --hook --source Cursor"}]}})"},
  };
  for (const auto& c : cases) {
    TempDir home;
    const auto file = home.path() / ".cursor" / "hooks.json";
    write_bytes(file, c.bytes);
    auto before = agent_test::stamp(file);
    cleanup_stale_agent_hooks(home.path());
    EXPECT_EQ(read_bytes(file), c.bytes) << c.what;
    EXPECT_TRUE(agent_test::stamp(file) == before) << c.what;
    EXPECT_EQ(names_in(file.parent_path()), std::set<std::string>{"hooks.json"}) << c.what;
  }
  // Exactly 2 MiB is still read.
  TempDir home;
  const auto file = home.path() / ".cursor" / "hooks.json";
  write_bytes(file, good + std::string(2097152 - good.size(), ' '));
  cleanup_stale_agent_hooks(home.path());
  EXPECT_EQ(read_bytes(file), R"({"hooks":{}})" + std::string(2097152 - good.size(), ' '));
}

TEST(StaleHooks, LinksAndFoldersLeftAlone) {
  const std::string good =
      R"({"hooks":{"preToolUse":[{"command":"purrlin --hook --source Cursor"}]}})";
  {
    TempDir home;
    const auto real = home.path() / "elsewhere.json";
    write_bytes(real, good);
    fs::create_directories(home.path() / ".cursor");
    fs::create_symlink(real, home.path() / ".cursor" / "hooks.json");
    cleanup_stale_agent_hooks(home.path());
    EXPECT_EQ(read_bytes(real), good);
    EXPECT_TRUE(fs::is_symlink(home.path() / ".cursor" / "hooks.json"));
    EXPECT_EQ(names_in(home.path() / ".cursor").size(), 1u);
  }
  {
    TempDir home;
    const auto real = home.path() / "real-cursor";
    write_bytes(real / "hooks.json", good);
    fs::create_directory_symlink(real, home.path() / ".cursor");
    cleanup_stale_agent_hooks(home.path());
    EXPECT_EQ(read_bytes(real / "hooks.json"), good);
    EXPECT_EQ(names_in(real).size(), 1u);
  }
  {
    TempDir home;
    fs::create_directories(home.path() / ".cursor" / "hooks.json");
    cleanup_stale_agent_hooks(home.path());
    EXPECT_TRUE(fs::is_directory(home.path() / ".cursor" / "hooks.json"));
  }
}

TEST(StaleHooks, SafetyAndScratchNames) {
  TempDir home, other;
  write_bytes(other.path() / "hooks.json", "{}");
  EXPECT_FALSE(hook_file_is_safe(home.path(), other.path() / "hooks.json"));
  write_bytes(home.path() / "a" / "hooks.json", "{}");
  EXPECT_TRUE(hook_file_is_safe(home.path(), home.path() / "a" / "hooks.json"));
  EXPECT_TRUE(hook_file_is_safe(home.path().string() + "/", home.path() / "a" / "hooks.json"));
  EXPECT_FALSE(hook_file_is_safe(home.path(), home.path() / "a" / "missing.json"));

  auto p = sibling_scratch_path(home.path() / "a" / "hooks.json", "fix", "tmp");
  EXPECT_EQ(p.parent_path(), home.path() / "a");
  EXPECT_TRUE(std::regex_match(
      p.filename().string(),
      std::regex("hooks\\.json\\.purrlin-fix-" + std::to_string(::getpid()) + R"(-\d+\.tmp)")));
}
