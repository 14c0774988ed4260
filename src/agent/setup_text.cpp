#include "agent/setup_text.h"

namespace purrlin::agent {

namespace {

// Each template has four places, filled in this order: {port}, {cleanup}, {port}, {json}.
constexpr std::string_view ENGLISH_TEMPLATE =
    R"txt(Please configure **live task-status sync** for the Purrlin desktop pet on your current client (auto-detect whether you are DeepSeek Harness (`dsh`), OpenCode, Cursor, Windsurf, Claude Code, OpenAI Codex CLI, Antigravity, Gemini CLI, GitHub Copilot / VS Code, WorkBuddy/CodeBuddy, Qwen Code, Doubao Work, etc., so the pet auto-types while working and alerts on thinking/waiting/error/done):
1. **Case A — Clients without local hooks config files (e.g. Doubao Work)**:
- **Do NOT touch other clients' config files and do NOT create temporary `.ps1`/`.json` scripts in my workspace**;
- Save `doubao_work_setup.memory_rule` into your **long-term memory / preferences** so future chats automatically POST UTF-8 JSON to `http://127.0.0.1:{port}/hook` (`working` / `waiting` / `error` / `done`).
2. **Case B — Clients with native plugins or local hooks config**: merge only the current client's configuration and preserve user-defined entries. {cleanup}
- **DeepSeek Harness (`dsh`)**: **Do NOT rely on manual MCP status calls.** Purrlin auto-generated the zero-dependency native Cordis plugin `dsh-purrlin`: for DSH Desktop App, paste `deepseek_harness_plugin.desktop_ui_tgz_path` into **Plugins -> Add Plugin** (or run `install_desktop_command`); for WebUI/CLI, run `install_web_command` / `install_cli_command` and restart `dsh` once for full zero-token real-time session/event sync!
- **OpenCode**: **Do NOT rely on manual MCP calls.** Copy `opencode_plugin.source_file` to `~/.config/opencode/plugins/purrlin.js` and restart OpenCode for zero-token real-time tool/session/permission sync.
- **Cursor**: merge `cursor_hooks_json` (`version: 1` + flat `hooks`) into `~/.cursor/hooks.json` (do NOT use nested Claude Code syntax)
- **Windsurf**: merge `windsurf_hooks_json.hooks` (native snake_case events) into `~/.codeium/windsurf/hooks.json`
- **OpenAI Codex CLI**: `~/.codex/config.toml` (`notify`, `[features] codex_hooks = true`, `[mcp_servers.purrlin]`) + `~/.codex/hooks.json` (`codex_hooks_json.hooks`)
- **Claude Code**: `~/.claude/settings.json` (`claude_code_hooks.hooks` + `mcpServers.purrlin`)
- **Antigravity**: `~/.gemini/config/mcp_config.json` + `~/.gemini/config/hooks.json` (merge `antigravity_hooks_json["purrlin-companion"]`)
- **Gemini CLI**: merge `gemini_cli_hooks.hooks` (`BeforeAgent`/`BeforeTool`/`AfterTool`/`AfterAgent`, timeout in ms) into `~/.gemini/settings.json`
- **GitHub Copilot / VS Code Agent**: write `copilot_hooks_json` (`version: 1` + flat `hooks`) to `~/.copilot/hooks/purrlin.json` (or `.github/hooks/purrlin.json`)
- **WorkBuddy / CodeBuddy**: `~/.codebuddy/settings.json` (`workbuddy_hooks.hooks` + `mcpServers.purrlin`)
- **Qwen Code**: `~/.qwen/settings.json` (`qwen_code_hooks.hooks` + `mcpServers.purrlin`)
3. **Live verification**: POST UTF-8 JSON `{"status":"done","source":"<your-name>","text":"Purrlin AI Companion connected!"}` to `http://127.0.0.1:{port}/hook`, then reply briefly with the result without suggesting extra features.

```json
{json}
```)txt";

constexpr std::string_view CHINESE_TEMPLATE =
    R"txt(请帮我把桌面宠物 Purrlin 的**任务状态联动**接入你当前运行的客户端（请自动判断你是 DeepSeek Harness (`dsh`) / OpenCode / Cursor / Windsurf / Claude Code / Codex / Antigravity / Gemini CLI / VS Code Copilot / WorkBuddy / 千问 / 豆包工作版 / Trae 等，目标是干活时桌宠自动敲键盘，思考/待确认/出错/任务完成时实时气泡提醒）：
1. **情况 A — 无本地 hooks 配置文件的客户端（如豆包工作版、未开放 hooks 的桌面 Agent）**：
- **不要修改别的客户端配置，也不要在项目/桌面目录创建临时 `.ps1` 或 `.json` 脚本文件**；
- 请直接把下方 `doubao_work_setup.memory_rule` **保存为你的跨会话长期偏好/记忆**，统一通过 UTF-8 JSON 调用本地 `POST http://127.0.0.1:{port}/hook` 同步 `working / waiting / error / done`。
2. **情况 B — 支持原生插件或本地 hooks 的客户端**：只合并当前客户端的配置，保留用户自定义项。{cleanup}
- **DeepSeek Harness (`dsh`)**：**不要只配 MCP 让模型手动汇报！**Purrlin 已自动生成零依赖原生 Cordis 插件 `dsh-purrlin`：若你是 DSH 官方桌面端，请提醒我直接在左侧「插件 → 添加插件」粘贴 `deepseek_harness_plugin.desktop_ui_tgz_path`（或执行 `install_desktop_command`）；若你是 WebUI/CLI，请执行 `install_web_command` / `install_cli_command` 并提醒重启 `dsh`（同时保留 `mcpServers.purrlin`），零 Token 实时同步思考、每步工具、Todo 进度、审批与完成！
- **OpenCode**：**不要只配 MCP！**请把 `opencode_plugin.source_file` 复制到 `~/.config/opencode/plugins/purrlin.js` 并提醒重启 OpenCode（零 Token 实时监听工具、会话与权限）
- **Cursor**：在 `~/.cursor/hooks.json` 合并写入 `cursor_hooks_json` 的 `version` 与 `hooks`（扁平结构，不要套用 Claude Code 嵌套结构），并保留 `mcpServers.purrlin`
- **Windsurf**：在 `~/.codeium/windsurf/hooks.json` 合并写入 `windsurf_hooks_json.hooks`（snake_case 原生事件名）
- **OpenAI Codex CLI**：`~/.codex/config.toml`（写入 `notify`、`[features] codex_hooks = true` 与 `[mcp_servers.purrlin]`）+ `~/.codex/hooks.json`（写入 `codex_hooks_json.hooks`）
- **Claude Code**：`~/.claude/settings.json` 合并 `claude_code_hooks.hooks` + `mcpServers.purrlin`
- **Antigravity（反重力）**：`~/.gemini/config/mcp_config.json` + `~/.gemini/config/hooks.json`（合并 `antigravity_hooks_json["purrlin-companion"]`）
- **Gemini CLI**：`~/.gemini/settings.json` 合并 `gemini_cli_hooks.hooks`（原生 `BeforeAgent`/`BeforeTool`/`AfterTool`/`AfterAgent`，超时单位为毫秒）
- **GitHub Copilot / VS Code Agent**：在 `~/.copilot/hooks/purrlin.json`（或项目 `.github/hooks/purrlin.json`）写入 `copilot_hooks_json` 的 `version` 与 `hooks`
- **腾讯 WorkBuddy / CodeBuddy**：`~/.codebuddy/settings.json` 合并 `workbuddy_hooks.hooks` + `mcpServers.purrlin`
- **千问 Qwen Code**：`~/.qwen/settings.json` 合并 `qwen_code_hooks.hooks` + `mcpServers.purrlin`
3. **立刻验收**：请通过 UTF-8 JSON 向 `POST http://127.0.0.1:{port}/hook` 发送 `{"status":"done","source":"<你的名字>","text":"AI 伴侣配置成功！"}` 让我看到小猫冒泡。配置并验收完成后简短回复结果即可，无需额外推荐其他功能。

```json
{json}
```)txt";

constexpr std::string_view ENGLISH_CLEANUP =
    R"txt(For Cursor, Antigravity, or GitHub Copilot, read the current client's hooks config first. In Cursor remove legacy Purrlin notifications from hooks.preToolUse and hooks.beforeSubmitPrompt. In Antigravity remove them only from the nested hooks arrays in purrlin-companion.PreToolUse. In GitHub Copilot remove them from hooks.PreToolUse and hooks.preToolUse. Match standalone Purrlin executable invocations with exactly --hook --source and the current client's name, including old install paths. Preserve custom commands and other handlers in each group. Prune only groups or events emptied by this removal. Update Purrlin notifications per event, keeping one copy of each template handler and preserving other settings. Read the file back, check those legacy events have no Purrlin notification, then verify with a read-only tool call.)txt";

constexpr std::string_view CHINESE_CLEANUP =
    R"txt(若当前客户端是 Cursor、Antigravity 或 GitHub Copilot，先读取其 hooks 配置。Cursor：从 hooks.preToolUse 和 hooks.beforeSubmitPrompt 移除旧的 Purrlin 通知。Antigravity：只从 purrlin-companion.PreToolUse 的各组 hooks 数组移除旧的 Purrlin 通知。GitHub Copilot：从 hooks.PreToolUse / hooks.preToolUse 移除旧的 Purrlin 通知。逐条识别独立运行 Purrlin 可执行文件、参数恰为 --hook --source 加当前客户端名的命令，旧安装路径也算。保留自定义命令和同组其他处理器，只清理由此变空的组或事件。按模板逐事件更新这些 Purrlin 通知，每个模板处理器只留一份，保留其他设置。重读配置，确认上述旧事件中已无 Purrlin 通知，再用一次只读工具验证。)txt";

// Replaces the next place from `from` on; a template without it stays as it is.
void fill_next(std::string& text, size_t& from, std::string_view place, std::string_view value) {
  size_t at = text.find(place, from);
  if (at == std::string::npos) return;
  text.replace(at, place.size(), value);
  from = at + value.size();
}

}  // namespace

std::string compose_agent_setup_text(uint16_t port, std::string_view locale_tag,
                                     std::string_view document) {
  const bool chinese = locale_tag == "zh-CN" || locale_tag == "zh-TW";
  std::string text(chinese ? CHINESE_TEMPLATE : ENGLISH_TEMPLATE);
  const std::string port_text = std::to_string(port);
  size_t from = 0;
  fill_next(text, from, "{port}", port_text);
  fill_next(text, from, "{cleanup}", chinese ? CHINESE_CLEANUP : ENGLISH_CLEANUP);
  fill_next(text, from, "{port}", port_text);
  fill_next(text, from, "{json}", document);
  return text;
}

}  // namespace purrlin::agent
