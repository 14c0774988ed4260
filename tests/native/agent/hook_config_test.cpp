#include "agent/hook_config.h"

#include <gtest/gtest.h>

#include "agent/plugin_package.h"
#include "agent/setup_text.h"
#include "agent_fixture.h"
#include "core/json.h"

using namespace purrlin;
using namespace purrlin::agent;
using agent_test::read_bytes;
using agent_test::run;
using agent_test::TempDir;

namespace {

std::string golden(const std::string& name) {
  return read_bytes(std::filesystem::path(AGENT_GOLDEN_DIR) / name);
}

// A path that a careless quoting would break in every way: spaces, both quotes, "$", a
// backtick and a backslash.
const std::string TRICKY_EXE = "/opt/Purr Apps/it's \"q\" $HOME `x` a\\b/purrlin";

const PluginPaths SAMPLE_PLUGINS{"/home/u/.local/share/purrlin-pet/dsh-plugin",
                                 "/home/u/.local/share/purrlin-pet/opencode-plugin/purrlin.js"};

// Every hook command in the document, with the agent name it ends in.
void collect_commands(const json::Value& v, std::vector<std::string>& out) {
  if (v.is_object()) {
    for (auto it = v.begin(); it != v.end(); ++it) {
      if ((it.key() == "command" || it.key() == "bash") && it->is_string() &&
          it->get<std::string>().find(" --hook --source ") != std::string::npos)
        out.push_back(it->get<std::string>());
      else
        collect_commands(*it, out);
    }
  } else if (v.is_array()) {
    for (const auto& e : v) collect_commands(e, out);
  }
}

}  // namespace

TEST(HookConfig, ShellQuoting) {
  struct Case {
    std::string in, single, dbl;
  } cases[] = {
      {"/usr/bin/purrlin", "'/usr/bin/purrlin'", "\"/usr/bin/purrlin\""},
      {"a b", "'a b'", "\"a b\""},
      {"it's", "'it'\\''s'", "\"it's\""},
      {"say \"hi\"", "'say \"hi\"'", "\"say \\\"hi\\\"\""},
      {"$HOME", "'$HOME'", "\"\\$HOME\""},
      {"a`b`", "'a`b`'", "\"a\\`b\\`\""},
      {"a\\b", "'a\\b'", "\"a\\\\b\""},
      {"", "''", "\"\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shell_single_quote(c.in), c.single) << c.in;
    EXPECT_EQ(shell_double_quote(c.in), c.dbl) << c.in;
  }
}

TEST(HookConfig, DocumentGolden) {
  EXPECT_EQ(agent_hooks_config_document(TRICKY_EXE, 27420, SAMPLE_PLUGINS),
            golden("hook_config_document.json"));
}

TEST(HookConfig, DocumentShape) {
  const std::string text = agent_hooks_config_document("/usr/bin/purrlin", 27500, SAMPLE_PLUGINS);
  EXPECT_FALSE(text.ends_with("\n"));
  auto doc = json::Value::parse(text);
  std::vector<std::string> keys;
  for (auto it = doc.begin(); it != doc.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys.size(), 17u);
  EXPECT_EQ(keys.front(), "antigravity_hooks_json");
  EXPECT_EQ(keys.back(), "workbuddy_hooks");
  EXPECT_TRUE(text.starts_with("{\n  \"antigravity_hooks_json\": {\n"));
  EXPECT_LT(text.find("\"PermissionRequest\""), text.find("\"UserPromptSubmit\""));

  // Every command of the ten agents, in the form its agent's shell expects.
  std::vector<std::string> commands;
  collect_commands(doc, commands);
  std::map<std::string, int> per_agent;
  for (const auto& c : commands) per_agent[c.substr(c.rfind(' ') + 1)]++;
  EXPECT_EQ(per_agent, (std::map<std::string, int>{{"Antigravity", 4},
                                                   {"Claude", 7},
                                                   {"Codex", 7},
                                                   {"Copilot", 8},
                                                   {"Cursor", 3},
                                                   {"DeepSeek", 6},
                                                   {"Gemini", 6},
                                                   {"Qwen", 7},
                                                   {"Windsurf", 6},
                                                   {"WorkBuddy", 7}}));
  EXPECT_EQ(doc["cursor_hooks_json"]["hooks"]["stop"][0],
            json::Value::parse(R"({"command":"'/usr/bin/purrlin' --hook --source Cursor"})"));
  EXPECT_EQ(doc["claude_code_hooks"]["hooks"]["Stop"][0],
            json::Value::parse(R"({"hooks":[{"command":"\"/usr/bin/purrlin\" --hook --source )"
                               R"(Claude","timeout":3,"type":"command"}]})"));
  EXPECT_EQ(doc["gemini_cli_hooks"]["hooks"]["BeforeTool"][0]["hooks"][0]["timeout"], 3000);
  EXPECT_EQ(doc["antigravity_hooks_json"]["purrlin-companion"]["PostToolUse"][0]["matcher"], "*");
  EXPECT_EQ(doc["http_hook_url"], "http://127.0.0.1:27500/hook");
  EXPECT_EQ(doc["doubao_work_setup"]["optional_native_mcp_connector"]["streamable_http_url"],
            "http://127.0.0.1:27500/mcp");
  EXPECT_NE(doc["doubao_work_setup"]["memory_rule"].get<std::string>().find(
                "http://127.0.0.1:27500/hook"),
            std::string::npos);
  EXPECT_EQ(doc["mcpServers"],
            json::Value::parse(R"({"purrlin":{"args":["--mcp"],"command":"/usr/bin/purrlin"}})"));
}

// The commands are run by the agents through a shell: each one, given a path with spaces,
// quotes, "$", a backtick and a backslash, must start exactly that program with exactly the three
// arguments.
TEST(HookConfig, CommandsSurviveTheShell) {
  TempDir tmp;
  const auto dir = tmp.path() / "Purr Apps" / "it's \"q\" $HOME `x` a\\b";
  std::filesystem::create_directories(dir);
  const auto exe = dir / "purrlin";
  agent_test::write_bytes(exe, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$0.args\"\n");
  std::filesystem::permissions(exe, std::filesystem::perms::owner_all);

  auto doc = json::Value::parse(agent_hooks_config_document(exe.string(), 27420, SAMPLE_PLUGINS));
  std::vector<std::string> commands;
  collect_commands(doc, commands);
  ASSERT_EQ(commands.size(), 61u);
  std::string want;
  for (const auto& c : commands) {
    ASSERT_EQ(run({"sh", "-c", c}).status, 0) << c;
    want += "--hook\n--source\n" + c.substr(c.rfind(' ') + 1) + "\n";
  }
  EXPECT_EQ(read_bytes(exe.string() + ".args"), want);
  EXPECT_EQ(doc["mcpServers"]["purrlin"]["command"], exe.string());

  // The Codex TOML names the same program.
  auto toml = run({"python3", "-c",
                   "import json,sys,tomllib; print(json.dumps(tomllib.loads(sys.argv[1])))",
                   doc["codex_config_toml"].get<std::string>()});
  ASSERT_EQ(toml.status, 0);
  auto parsed = json::Value::parse(toml.out);
  EXPECT_EQ(parsed["notify"], json::Value::array({exe.string(), "--hook", "--source", "Codex"}));
  EXPECT_EQ(parsed["mcp_servers"]["purrlin"]["command"], exe.string());
  EXPECT_EQ(parsed["mcp_servers"]["purrlin"]["args"], json::Value::array({"--mcp"}));
  EXPECT_EQ(parsed["features"]["codex_hooks"], true);
}

TEST(HookConfig, InstallCommandsSurviveTheShell) {
  const PluginPaths odd{"/d/it's \"q\" $HOME/dsh-plugin", "/d/opencode-plugin/purrlin.js"};
  auto doc = json::Value::parse(agent_hooks_config_document("/usr/bin/purrlin", 27420, odd));
  const auto& p = doc["deepseek_harness_plugin"];
  EXPECT_EQ(p["desktop_ui_tgz_path"], "/d/it's \"q\" $HOME/dsh-plugin/dsh-purrlin.tgz");
  EXPECT_EQ(p["plugin_dir"], "/d/it's \"q\" $HOME/dsh-plugin");
  const std::string fake_dsh = "dsh() { printf '%s\\n' \"$@\"; }; ";
  struct Case {
    const char* key;
    std::string want;
  } cases[] = {
      {"install_desktop_command",
       "plugin\n--profile\ndesktop\nadd\n/d/it's \"q\" $HOME/dsh-plugin/dsh-purrlin.tgz\n"},
      {"install_web_command", "plugin\n--profile\nweb\nadd\nlink:/d/it's \"q\" $HOME/dsh-plugin\n"},
      {"install_cli_command", "plugin\nadd\nlink:/d/it's \"q\" $HOME/dsh-plugin\n"},
  };
  for (const auto& c : cases) {
    auto r = run({"sh", "-c", fake_dsh + p[c.key].get<std::string>()});
    EXPECT_EQ(r.out, c.want) << c.key;
  }
  EXPECT_EQ(p["cordis_patch_snippet"],
            "- insert:\n    - id: dsh-purrlin\n      name: 'dsh-purrlin'\n");
  EXPECT_EQ(doc["opencode_plugin"]["source_file"], "/d/opencode-plugin/purrlin.js");
}

TEST(SetupText, Goldens) {
  const std::string doc = "{\n  \"k\": 1\n}";
  EXPECT_EQ(compose_agent_setup_text(27420, "en-US", doc), golden("setup_text_en.md"));
  EXPECT_EQ(compose_agent_setup_text(27420, "zh-CN", doc), golden("setup_text_zh.md"));
}

TEST(SetupText, LanguageChoiceAndPlaces) {
  const std::string doc = "{\n  \"k\": \"{port} {cleanup}\"\n}";
  const std::string zh = compose_agent_setup_text(1234, "zh-CN", doc);
  struct Case {
    const char* tag;
    bool chinese;
  } cases[] = {{"zh-CN", true},  {"zh-TW", true},  {"en-US", false},
               {"ja-JP", false}, {"de-DE", false}, {"ko-KR", false}};
  for (const auto& c : cases) {
    std::string t = compose_agent_setup_text(1234, c.tag, doc);
    EXPECT_EQ(t == zh, c.chinese) << c.tag;
    EXPECT_EQ(std::count(t.begin(), t.end(), '\n'), 20 + 2) << c.tag;
    EXPECT_TRUE(t.ends_with("\n" + doc + "\n```")) << c.tag;
    EXPECT_EQ(t.find("{json}"), std::string::npos);
    // Both ports, and the document's own braces left alone.
    size_t first = t.find("http://127.0.0.1:1234/hook");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(t.find("http://127.0.0.1:1234/hook", first + 1), std::string::npos);
  }
  EXPECT_NE(zh.find("保留用户自定义项。若当前客户端是 Cursor"), std::string::npos);
  EXPECT_NE(compose_agent_setup_text(1, "en-US", doc)
                .find("preserve user-defined entries. For Cursor, Antigravity, or GitHub Copilot"),
            std::string::npos);
}

// The command as the menu calls it: plug-ins written, every address on the mapped port, and a
// second call that gives the same text without touching a file.
TEST(HookConfig, CommandWritesPluginsOnce) {
  TempDir tmp;
  const std::string first =
      get_agent_hooks_config(tmp.path(), 0, "en-US", "5.2.3", "/usr/bin/purrlin");
  EXPECT_EQ(first.find("127.0.0.1:0/"), std::string::npos);
  size_t json_at = first.find("```json\n") + 8;
  auto doc = json::Value::parse(first.substr(json_at, first.size() - json_at - 4));
  EXPECT_EQ(doc["http_streamable_mcp_url"], "http://127.0.0.1:27420/mcp");
  const auto dsh = tmp.path() / "dsh-plugin";
  EXPECT_EQ(doc["deepseek_harness_plugin"]["plugin_dir"], dsh.string());
  EXPECT_EQ(doc["opencode_plugin"]["source_file"],
            (tmp.path() / "opencode-plugin" / "purrlin.js").string());
  EXPECT_NE(read_bytes(dsh / "index.js").find("const DEFAULT_PORT = 27420;"), std::string::npos);
  EXPECT_NE(read_bytes(tmp.path() / "opencode-plugin" / "purrlin.js")
                .find("process.env.PURRLIN_PORT || 27420)"),
            std::string::npos);

  std::vector<std::filesystem::path> files = {dsh / "package.json", dsh / "cordis.patch.yml",
                                              dsh / "index.js", dsh / "dsh-purrlin.tgz",
                                              tmp.path() / "opencode-plugin" / "purrlin.js"};
  std::vector<agent_test::Stamp> before;
  for (const auto& f : files) before.push_back(agent_test::stamp(f));
  EXPECT_EQ(get_agent_hooks_config(tmp.path(), 27420, "en-US", "5.2.3", "/usr/bin/purrlin"), first);
  for (size_t i = 0; i < files.size(); ++i)
    EXPECT_TRUE(agent_test::stamp(files[i]) == before[i]) << files[i];

  // When the package cannot be written the text still names the usual folder.
  TempDir blocked;
  agent_test::write_bytes(blocked.path() / "dsh-plugin", "x");
  std::string text = get_agent_hooks_config(blocked.path(), 0, "zh-TW", "5.2.3", "/p");
  EXPECT_NE(text.find((blocked.path() / "dsh-plugin" / "dsh-purrlin.tgz").string()),
            std::string::npos);
  EXPECT_TRUE(text.starts_with("请帮我把桌面宠物 Purrlin"));
}
