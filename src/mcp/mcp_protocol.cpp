#include "mcp/mcp_protocol.h"

#include "assets/app_version.h"
#include "mcp/tool_catalogue.h"

namespace purrlin::mcp {

namespace {

constexpr std::string_view KNOWN_VERSIONS[] = {"2025-06-18", "2025-03-26"};
constexpr std::string_view FALLBACK_VERSION = "2024-11-05";

json::Value error_object(int code, std::string message) {
  return {{"code", code}, {"message", std::move(message)}};
}

std::string_view protocol_version(const json::Value& params) {
  if (params.is_object()) {
    auto it = params.find("protocolVersion");
    if (it != params.end() && it->is_string()) {
      const auto& asked = it->get_ref<const std::string&>();
      for (auto v : KNOWN_VERSIONS)
        if (asked == v) return v;
    }
  }
  return FALLBACK_VERSION;
}

json::Value initialize_result(const json::Value& params) {
  return {{"protocolVersion", protocol_version(params)},
          {"capabilities", {{"tools", {{"listChanged", false}}}}},
          {"serverInfo", {{"name", MCP_SERVER_NAME}, {"version", APP_VERSION}}},
          {"instructions", MCP_INSTRUCTIONS}};
}

json::Value tools_call(const json::Value& params, const ToolHooks& hooks) {
  std::string name;
  json::Value arguments = json::Value::object();
  if (params.is_object()) {
    if (auto n = params.find("name"); n != params.end() && n->is_string()) name = *n;
    if (auto a = params.find("arguments"); a != params.end()) arguments = *a;
  }
  return call_mcp_tool(name, arguments, hooks).to_json();
}

// The catalogue does not change while the process runs: written once, then spliced into answers.
const std::string& catalogue_text() {
  // Never destroyed: a server's worker may still be answering while the process exits.
  static const std::string* text = new std::string(json::write_compact(mcp_tools_list()));
  return *text;
}

}  // namespace

std::optional<json::Value> handle_mcp_request(const json::Value& request, const ToolHooks& hooks) {
  if (!request.is_object()) return std::nullopt;
  auto id = request.find("id");
  if (id == request.end()) return std::nullopt;
  std::string method;
  if (auto m = request.find("method"); m != request.end() && m->is_string()) method = *m;
  if (method.starts_with("notifications/")) return std::nullopt;
  json::Value params = json::Value::object();
  if (auto p = request.find("params"); p != request.end()) params = *p;

  json::Value response = {{"jsonrpc", "2.0"}, {"id", *id}};
  if (method == "initialize") {
    response["result"] = initialize_result(params);
  } else if (method == "ping") {
    response["result"] = json::Value::object();
  } else if (method == "tools/list") {
    response["result"] = {{"tools", mcp_tools_list()}};
  } else if (method == "tools/call") {
    response["result"] = tools_call(params, hooks);
  } else {
    response["error"] = error_object(METHOD_NOT_FOUND, "Method not found: " + method);
  }
  return response;
}

json::Value rpc_error(const json::Value& id, int code, std::string message) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"error", error_object(code, std::move(message))}};
}

std::optional<json::Value> request_error(const json::Value& request, int code,
                                         std::string message) {
  if (!request.is_object()) return std::nullopt;
  auto id = request.find("id");
  if (id == request.end()) return std::nullopt;
  if (auto m = request.find("method");
      m != request.end() && m->is_string() &&
      m->get_ref<const std::string&>().starts_with("notifications/"))
    return std::nullopt;
  return rpc_error(*id, code, std::move(message));
}

std::string write_answer(const json::Value& response, const json::Node& request) {
  std::string out = json::write_compact(response);
  const json::Node* id = request.is_object() ? request.find("id") : nullptr;
  if (!id || id->kind != json::Node::Kind::Float || id->s.empty()) return out;
  // Keys are written sorted: the answer's own id is the one right before "jsonrpc" (inside texts
  // every quote is escaped, so the pattern cannot occur there).
  const std::string written = "\"id\":" + json::format_f64(id->f) + ",\"jsonrpc\":";
  if (auto at = out.find(written); at != std::string::npos)
    out.replace(at, written.size(), "\"id\":" + id->s + ",\"jsonrpc\":");
  return out;
}

std::optional<std::string> answer_mcp_request(const json::Value& request, const json::Node& written,
                                              const ToolHooks& hooks) {
  if (request.is_object()) {
    auto id = request.find("id");
    auto method = request.find("method");
    if (id != request.end() && method != request.end() && method->is_string() &&
        method->get_ref<const std::string&>() == "tools/list") {
      std::string answer = write_answer({{"id", *id}, {"jsonrpc", "2.0"}}, written);
      answer.pop_back();  // the closing brace: "result" comes after "jsonrpc"
      return answer + ",\"result\":{\"tools\":" + catalogue_text() + "}}";
    }
  }
  auto response = handle_mcp_request(request, hooks);
  if (!response) return std::nullopt;
  return write_answer(*response, written);
}

json::Value parse_error_response(std::string_view why) {
  return rpc_error(nullptr, PARSE_ERROR, "Parse error: " + std::string(why));
}

}  // namespace purrlin::mcp
