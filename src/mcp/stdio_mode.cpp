#include "mcp/stdio_mode.h"

#include <unistd.h>

#include <cerrno>
#include <string>

#include "core/files.h"
#include "core/text.h"
#include "mcp/mcp_protocol.h"
#include "settings/settings.h"
#include "settings/store.h"

namespace purrlin::mcp {

namespace {

const std::string LINE_TOO_LONG =
    "Invalid Request: a line holds at most " + std::to_string(MAX_STDIO_LINE) + " bytes";

void write_line(int fd, std::string line);
void write_line(int fd, const json::Value& response) {
  write_line(fd, json::write_compact(response));
}

void write_line(int fd, std::string line) {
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

// One line of input.
void answer_line(std::string_view raw, int out_fd, const ToolHooks& hooks) {
  if (!files::is_valid_utf8(raw)) {
    write_line(out_fd, parse_error_response("invalid UTF-8"));
    return;
  }
  std::string_view line = text::trim(raw);
  if (line.empty()) return;
  auto parsed = json::parse_strict(line);
  if (!parsed) {
    write_line(out_fd, parse_error_response(parsed.error()));
    return;
  }
  json::Value request = json::to_value(*parsed);
  // Switching MCP off in the app takes effect at an already running process's next tool call.
  if (is_tools_call(request) && !settings::peek_settings().mcpEnabled) {
    if (auto id = request.find("id"); id != request.end())
      write_line(out_fd,
                 write_answer(
                     {{"jsonrpc", "2.0"},
                      {"id", *id},
                      {"result", tool_error_result(std::string(MCP_DISABLED_TOOL_TEXT)).to_json()}},
                     *parsed));
    return;
  }
  if (auto answer = answer_mcp_request(request, *parsed, hooks)) write_line(out_fd, *answer);
}

}  // namespace

int run_mcp_stdio(int in_fd, int out_fd, const ToolHooks& hooks) {
  std::string pending;
  bool skipping = false;  // inside a line that was too long, until its end
  char buf[65536];
  auto take = [&](std::string_view line) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    try {
      answer_line(line, out_fd, hooks);
    } catch (const std::bad_alloc&) {
      write_line(out_fd, rpc_error(nullptr, INTERNAL_ERROR, "Internal error: out of memory"));
    }
  };
  while (true) {
    ssize_t n = ::read(in_fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    std::string_view chunk(buf, static_cast<size_t>(n));
    while (!chunk.empty()) {
      size_t nl = chunk.find('\n');
      std::string_view piece = chunk.substr(0, nl);
      chunk = nl == std::string_view::npos ? std::string_view() : chunk.substr(nl + 1);
      if (!skipping) pending.append(piece);
      if (!skipping && pending.size() > MAX_STDIO_LINE) {
        write_line(out_fd, rpc_error(nullptr, INVALID_REQUEST, LINE_TOO_LONG));
        pending.clear();
        pending.shrink_to_fit();
        skipping = true;
      }
      if (nl == std::string_view::npos) break;
      if (!skipping) take(pending);
      pending.clear();
      skipping = false;
    }
  }
  // A last line without its "\n".
  if (!skipping && !pending.empty()) take(pending);
  return 0;
}

int run_mcp_mode(const agent::BridgeSettingsLoader& load) {
  settings::Store over_file{settings::Store::OverFile{}};
  return run_mcp_stdio(STDIN_FILENO, STDOUT_FILENO,
                       ToolHooks{.settings = &over_file, .sink = agent::mcp_event_sink(load)});
}

}  // namespace purrlin::mcp
