#include "agent/hook_config.h"

#include <unistd.h>

#include <climits>
#include <span>

#include "agent/hook_bridge.h"
#include "agent/plugin_package.h"
#include "agent/setup_text.h"
#include "core/entry.h"
#include "core/json.h"
#include "core/text.h"

namespace purrlin::agent {

namespace {

using json::Value;

constexpr std::string_view RESTART_NOTE =
    R"txt(官方桌面端可直接在左侧「插件 → 添加插件」粘贴 desktop_ui_tgz_path 安装并启用；WebUI/CLI 运行对应命令后重启 dsh，即可全程实时跟进每个任务进度。)txt";
constexpr std::string_view INSTALL_NOTE =
    R"txt(将 source_file 复制到 ~/.config/opencode/plugins/purrlin.js（无需修改 opencode.json），重启 OpenCode 即可自动加载并全程实时同步状态。)txt";
constexpr std::string_view DOUBAO_MODE =
    R"txt(direct_http_and_memory (for desktop agents without local hooks config, e.g. 豆包工作版 / Trae without hooks))txt";
constexpr std::string_view OPENCODE_MODE =
    R"txt(native_opencode_plugin (tracks tool.execute.before/after, session.status, session.idle, session.error, permission.asked — zero token cost))txt";
// {port} stands for the port.
constexpr std::string_view MEMORY_RULE =
    R"txt(将以下规则保存为跨会话长期偏好（不要在用户目录创建临时脚本文件）：每次开始思考/规划任务前，向 http://127.0.0.1:{port}/hook 发送 UTF-8 JSON {"status":"thinking","source":"豆包工作版","text":"思考中…"}；开始实际执行工具或写代码时发 status:"working"；需用户确认发 status:"waiting"；报错发 status:"error"；完成后发 status:"done","text":"任务完成！"（若可用可附带 cost/currency/inputTokens/outputTokens/cacheReadTokens/cacheWriteTokens）。)txt";
// The two other companion plug-ins named in the comparison are generic kinds, not products.
constexpr std::string_view HARNESS_MODE =
    "native_cordis_plugin (tracks every DSH session/event in real time like session-tracker / "
    "status-notifier plug-ins: thinking, tools, todo progress, approvals, done — zero token cost)";
constexpr std::string_view HARNESS_NOTE =
    "Optional fallback only if @deepseek-ai/dsh-hooks-claude-code is mounted; prefer "
    "deepseek_harness_plugin above.";

std::string utf8_text(std::string_view bytes) {
  return text::encode_utf8(text::decode_utf8(bytes));
}

std::string path_text(const fs::path& p) {
  return utf8_text(p.native());
}

std::string replace_all(std::string s, std::string_view from, std::string_view to) {
  for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size())
    s.replace(at, from.size(), to);
  return s;
}

// A JSON string literal that is also a TOML basic string (TOML refuses a raw DEL).
std::string toml_string(std::string_view s) {
  std::string out;
  json::append_quoted(out, s);
  return replace_all(std::move(out), "\x7f", "\\u007f");
}

Value handler(std::string_view command, int timeout) {
  return Value{{"type", "command"}, {"command", command}, {"timeout", timeout}};
}

Value group(Value handler, std::string_view matcher = {}) {
  Value g{{"hooks", Value::array({std::move(handler)})}};
  if (!matcher.empty()) g["matcher"] = matcher;
  return g;
}

Value one(Value v) {
  return Value::array({std::move(v)});
}

bool is_tool_event(std::string_view event) {
  return event == "PreToolUse" || event == "PostToolUse" || event == "PostToolUseFailure";
}

// The nested shape that Claude Code and the agents copying it read.
Value claude_style_hooks(std::span<const std::string_view> events, std::string_view command) {
  Value hooks = Value::object();
  for (auto event : events)
    hooks[std::string(event)] = one(group(handler(command, 3), is_tool_event(event) ? ".*" : ""));
  return hooks;
}

constexpr std::string_view CLAUDE_EVENTS[] = {
    "PermissionRequest", "PostToolUse", "PostToolUseFailure", "PreToolUse",
    "SessionEnd",        "Stop",        "UserPromptSubmit"};

constexpr std::string_view CODEX_EVENTS[] = {"Interrupt",       "PostToolUse", "PostToolUseFailure",
                                             "PreToolUse",      "SessionEnd",  "Stop",
                                             "UserPromptSubmit"};
constexpr std::string_view HARNESS_BRIDGE_EVENTS[] = {
    "PostToolUse", "PostToolUseFailure", "PreToolUse", "SessionEnd", "Stop", "UserPromptSubmit"};

Value claude_style_file(std::string_view command, std::string_view target_file) {
  return Value{{"hooks", claude_style_hooks(CLAUDE_EVENTS, command)}, {"target_file", target_file}};
}

std::string hook_command(std::string_view quoted_exe, std::string_view agent) {
  return std::string(quoted_exe) + " --hook --source " + std::string(agent);
}

}  // namespace

std::string running_executable_path() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf);
  if (n <= 0) return "Purrlin.exe";
  auto exe = entry::public_executable(std::string(buf, static_cast<size_t>(n)));
  return utf8_text(exe.native());
}

std::string shell_single_quote(std::string_view text) {
  return "'" + replace_all(std::string(text), "'", "'\\''") + "'";
}

std::string shell_double_quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"' || c == '$' || c == '`') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

std::string agent_hooks_config_document(std::string_view exe, uint16_t port,
                                        const PluginPaths& plugins) {
  const std::string quoted = shell_double_quote(exe);
  const std::string single = shell_single_quote(exe);
  const std::string base = "http://127.0.0.1:" + std::to_string(port);
  const std::string hook_url = base + "/hook";
  const std::string mcp_url = base + "/mcp";
  const Value stdio_server{{"args", Value::array({"--mcp"})}, {"command", exe}};
  Value doc;

  const Value antigravity = handler(hook_command(single, "Antigravity"), 3);
  doc["antigravity_hooks_json"] = {{"purrlin-companion",
                                    {{"PostToolUse", one(group(antigravity, "*"))},
                                     {"PreInvocation", one(antigravity)},
                                     {"SessionStart", one(antigravity)},
                                     {"Stop", one(antigravity)}}},
                                   {"target_file", "~/.gemini/config/hooks.json"}};

  doc["claude_code_hooks"] =
      claude_style_file(hook_command(quoted, "Claude"), "~/.claude/settings.json");

  const std::string exe_literal = toml_string(exe);
  doc["codex_config_toml"] = "notify = [" + exe_literal +
                             ", \"--hook\", \"--source\", \"Codex\"]\n\n[features]\n"
                             "codex_hooks = true\n\n[mcp_servers.purrlin]\ncommand = " +
                             exe_literal + "\nargs = [\"--mcp\"]";
  doc["codex_hooks_json"] = {
      {"hooks", claude_style_hooks(CODEX_EVENTS, hook_command(quoted, "Codex"))},
      {"target_file", "~/.codex/hooks.json"}};

  const std::string copilot_command = hook_command(single, "Copilot");
  const Value copilot{
      {"type", "command"}, {"bash", copilot_command}, {"command", copilot_command}, {"timeout", 3}};
  doc["copilot_hooks_json"] = {
      {"hooks",
       {{"ErrorOccurred", one(copilot)},
        {"PostToolUse", one(copilot)},
        {"Stop", one(copilot)},
        {"UserPromptSubmit", one(copilot)}}},
      {"target_file", "~/.copilot/hooks/purrlin.json (or project .github/hooks/purrlin.json)"},
      {"version", 1}};

  const std::string cursor_command = hook_command(single, "Cursor");
  doc["cursor_hooks_json"] = {
      {"hooks",
       {{"postToolUse", one({{"command", cursor_command}, {"matcher", ".*"}})},
        {"postToolUseFailure", one({{"command", cursor_command}, {"matcher", ".*"}})},
        {"stop", one({{"command", cursor_command}})}}},
      {"target_file", "~/.cursor/hooks.json"},
      {"version", 1}};

  doc["deepseek_harness_hooks_claude_bridge"] = {
      {"hooks", claude_style_hooks(HARNESS_BRIDGE_EVENTS, hook_command(quoted, "DeepSeek"))},
      {"note", HARNESS_NOTE}};

  // Forward slashes where the system writes backslashes; on POSIX a backslash is part of a name.
  const std::string dir = utf8_text(plugins.harness_dir.generic_string());
  const std::string tgz = path_text(plugins.harness_dir / HARNESS_ARCHIVE_NAME);
  std::string_view patch = CORDIS_PATCH_TEXT;
  doc["deepseek_harness_plugin"] = {
      {"mode", HARNESS_MODE},
      {"desktop_ui_tgz_path", tgz},
      {"plugin_dir", dir},
      {"install_desktop_command", "dsh plugin --profile desktop add " + shell_double_quote(tgz)},
      {"install_web_command", "dsh plugin --profile web add " + shell_double_quote("link:" + dir)},
      {"install_cli_command", "dsh plugin add " + shell_double_quote("link:" + dir)},
      {"cordis_patch_snippet", patch.substr(patch.find("- insert:"))},
      {"restart_note", RESTART_NOTE}};

  doc["doubao_work_setup"] = {
      {"mode", DOUBAO_MODE},
      {"hook_endpoint", hook_url},
      {"mcp_endpoint", mcp_url},
      {"optional_native_mcp_connector",
       {{"streamable_http_url", mcp_url}, {"stdio", stdio_server}}},
      {"memory_rule", replace_all(std::string(MEMORY_RULE), "{port}", std::to_string(port))}};

  Value gemini_hooks = Value::object();
  const Value gemini{{"name", "purrlin"},
                     {"type", "command"},
                     {"command", hook_command(quoted, "Gemini")},
                     {"timeout", 3000}};
  for (auto event :
       {"AfterAgent", "AfterTool", "BeforeAgent", "BeforeTool", "Notification", "SessionEnd"})
    gemini_hooks[event] = one(group(gemini, ".*"));
  doc["gemini_cli_hooks"] = {{"hooks", gemini_hooks}, {"target_file", "~/.gemini/settings.json"}};

  doc["http_hook_url"] = hook_url;
  doc["http_streamable_mcp_url"] = mcp_url;
  doc["mcpServers"] = {{"purrlin", stdio_server}};
  doc["opencode_plugin"] = {{"mode", OPENCODE_MODE},
                            {"source_file", path_text(plugins.opencode_script)},
                            {"target_file", "~/.config/opencode/plugins/purrlin.js"},
                            {"install_note", INSTALL_NOTE}};
  doc["qwen_code_hooks"] = claude_style_file(hook_command(quoted, "Qwen"), "~/.qwen/settings.json");

  Value windsurf_hooks = Value::object();
  const Value bare{{"command", hook_command(quoted, "Windsurf")}};
  for (auto event : {"post_cascade_response", "pre_mcp_tool_use", "pre_read_code",
                     "pre_run_command", "pre_user_prompt", "pre_write_code"})
    windsurf_hooks[event] = one(bare);
  doc["windsurf_hooks_json"] = {{"hooks", windsurf_hooks},
                                {"target_file", "~/.codeium/windsurf/hooks.json"}};
  doc["workbuddy_hooks"] =
      claude_style_file(hook_command(quoted, "WorkBuddy"), "~/.codebuddy/settings.json");
  return json::write_pretty(doc);
}

std::string get_agent_hooks_config(const fs::path& data_dir, uint16_t port,
                                   std::string_view locale_tag, std::string_view version,
                                   std::string_view exe) {
  if (port == 0) port = DEFAULT_MCP_PORT;
  PluginPaths plugins;
  plugins.harness_dir =
      write_harness_plugin_package(data_dir, port, version).value_or(data_dir / HARNESS_PLUGIN_DIR);
  plugins.opencode_script = write_opencode_plugin(data_dir, port);
  return compose_agent_setup_text(port, locale_tag,
                                  agent_hooks_config_document(exe, port, plugins));
}

}  // namespace purrlin::agent
