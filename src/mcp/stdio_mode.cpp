#include "mcp/stdio_mode.h"

#include <unistd.h>

#include <cerrno>
#include <string>

#include "core/files.h"
#include "core/text.h"
#include "mcp/mcp_protocol.h"
#include "settings/settings.h"

namespace purrlin::mcp {

namespace {

void write_line(int fd, const json::Value& response) {
  std::string line = json::write_compact(response);
  line += '\n';
  std::string_view rest = line;
  while (!rest.empty()) {
    ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nobody reads our answers any more; the loop ends with the input
    rest.remove_prefix(static_cast<size_t>(n));
  }
}

bool is_tools_call(const json::Value& request) {
  if (!request.is_object()) return false;
  auto m = request.find("method");
  return m != request.end() && m->is_string() && *m == "tools/call";
}

// One line of input; false when the loop must end.
bool answer_line(std::string_view raw, int out_fd, const ToolHooks& hooks) {
  if (!files::is_valid_utf8(raw)) return false;
  std::string_view line = text::trim(raw);
  if (line.empty()) return true;
  auto parsed = json::parse_strict(line);
  if (!parsed) {
    write_line(out_fd, parse_error_response(parsed.error()));
    return true;
  }
  json::Value request = json::to_value(*parsed);
  // Switching MCP off in the app takes effect at an already running process's next tool call.
  if (is_tools_call(request) && !settings::peek_settings().mcpEnabled) {
    if (auto id = request.find("id"); id != request.end())
      write_line(out_fd,
                 {{"jsonrpc", "2.0"},
                  {"id", *id},
                  {"result", tool_error_result(std::string(MCP_DISABLED_TOOL_TEXT)).to_json()}});
    return true;
  }
  if (auto response = handle_mcp_request(request, hooks)) write_line(out_fd, *response);
  return true;
}

}  // namespace

int run_mcp_stdio(int in_fd, int out_fd, const ToolHooks& hooks) {
  std::string pending;
  char buf[65536];
  while (true) {
    ssize_t n = ::read(in_fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pending.append(buf, static_cast<size_t>(n));
    size_t start = 0;
    for (size_t nl; (nl = pending.find('\n', start)) != std::string::npos; start = nl + 1) {
      std::string_view line(pending.data() + start, nl - start);
      if (line.ends_with('\r')) line.remove_suffix(1);
      if (!answer_line(line, out_fd, hooks)) return 0;
    }
    pending.erase(0, start);
  }
  // A last line without its "\n".
  if (!pending.empty()) {
    std::string_view line = pending;
    if (line.ends_with('\r')) line.remove_suffix(1);
    answer_line(line, out_fd, hooks);
  }
  return 0;
}

int run_mcp_mode(const agent::BridgeSettingsLoader& load) {
  return run_mcp_stdio(STDIN_FILENO, STDOUT_FILENO, ToolHooks{.sink = agent::mcp_event_sink(load)});
}

}  // namespace purrlin::mcp
