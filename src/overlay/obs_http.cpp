#include "overlay/obs_http.h"

#include "core/digest.h"
#include "core/files.h"
#include "core/text.h"

namespace purrlin::overlay {

std::string format_obs_url(uint16_t port) {
  return "http://127.0.0.1:" + std::to_string(port == 0 ? DEFAULT_OBS_PORT : port) + "/obs";
}

std::optional<std::string> make_session_token() {
  return digest::random_hex(16);
}

bool constant_time_eq(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Every byte is looked at; `volatile` keeps the compiler from stopping early.
  volatile unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i)
    diff = diff | static_cast<unsigned char>(static_cast<unsigned char>(a[i]) ^
                                             static_cast<unsigned char>(b[i]));
  return diff == 0;
}

bool obs_check_token(std::string_view target, const std::optional<std::string>& header,
                     std::string_view token) {
  if (token.empty()) return false;
  if (header && constant_time_eq(text::trim(*header), token)) return true;
  auto q = http::split_once_char(target, '?');
  if (!q) return false;
  std::string_view rest = q->second;
  while (true) {
    auto amp = http::split_once_char(rest, '&');
    std::string_view piece = amp ? amp->first : rest;
    if (auto kv = http::split_once_char(piece, '=');
        kv && kv->first == "token" && !kv->second.empty())
      return constant_time_eq(text::trim(kv->second), token);
    if (!amp) return false;
    rest = amp->second;
  }
}

namespace {

// A Host or Origin value naming a loopback host with exactly this port.
bool loopback_with_port(std::string_view value, uint16_t port) {
  auto host = http::parse_loopback_host(value);
  return host && host->port && *host->port == port;
}

// Every "%3A" and "%3a" as ':'.
std::string decode_colons(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && s[i + 1] == '3' &&
        (s[i + 2] == 'A' || s[i + 2] == 'a')) {
      out.push_back(':');
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

bool plain_id_chars(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

bool passes_obs_gate(const http::RequestHead& h, uint16_t port) {
  if (!h.host || h.duplicate_host || h.unclear_header) return false;
  if (!loopback_with_port(*h.host, port)) return false;
  if (h.origin) {
    std::string_view o = text::trim(*h.origin);
    constexpr std::string_view SCHEME = "http://";
    if (!o.starts_with(SCHEME) || !loopback_with_port(o.substr(SCHEME.size()), port)) return false;
  }
  if (h.sec_fetch_site) {
    std::string_view v = text::trim(*h.sec_fetch_site);
    if (!text::iequals_ascii(v, "same-origin") && !text::iequals_ascii(v, "none")) return false;
  }
  return true;
}

std::optional<std::string> obs_wardrobe_id(std::string_view raw) {
  std::string_view t = text::trim(raw);
  if (t.empty() || t.size() > 112) return std::nullopt;
  std::string id = decode_colons(t);
  if (id.empty() || id.size() > 96) return std::nullopt;
  if (id.find("..") != std::string::npos ||
      id.find_first_of(std::string_view("/\\%\0", 4)) != std::string::npos)
    return std::nullopt;
  std::string_view checked = id;
  if (checked.starts_with("community:") || checked.starts_with("COMMUNITY:"))
    checked.remove_prefix(10);
  else if (checked.find(':') != std::string_view::npos)
    return std::nullopt;
  if (!plain_id_chars(checked)) return std::nullopt;
  return id;
}

std::optional<std::string> obs_asset_path(std::string_view target) {
  std::string_view path = target.substr(0, target.find('?'));
  while (path.starts_with('/')) path.remove_prefix(1);
  if (path.empty() || path == "obs" || path == "obs/") return "obs.html";
  if (path.find("..") != std::string_view::npos) return std::nullopt;
  for (char32_t c : text::decode_utf8(path)) {
    if (c == '\\' || c == 0 || c == ':' || c == '%' || c < 0x20 || (c >= 0x7F && c <= 0x9F))
      return std::nullopt;
  }
  size_t segments = 0;
  std::string_view rest = path;
  while (!rest.empty()) {
    size_t slash = rest.find('/');
    std::string_view seg = rest.substr(0, slash);
    if (seg == ".") return std::nullopt;
    if (!seg.empty()) ++segments;
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  if (segments == 0) return std::nullopt;
  return std::string(path);
}

std::string inject_token_meta(std::string_view page, std::string_view token) {
  if (!files::is_valid_utf8(page)) return std::string(page);
  constexpr std::string_view HEAD = "<head>";
  size_t at = page.find(HEAD);
  size_t split = at == std::string_view::npos ? 0 : at + HEAD.size();
  std::string out;
  out.reserve(page.size() + token.size() + 48);
  out.append(page.substr(0, split));
  if (split > 0) out.push_back('\n');
  out.append("<meta name=\"");
  out.append(TOKEN_META);
  out.append("\" content=\"");
  out.append(token);
  out.append("\" />");
  if (split == 0) out.push_back('\n');
  out.append(page.data() + split, page.size() - split);
  return out;
}

std::string obs_sse_frame(std::string_view name, std::string_view data) {
  std::string out;
  out.reserve(16 + name.size() + data.size());
  out += "event: ";
  out += name;
  out += "\ndata: ";
  for (char c : data) {
    if (c == '\r') continue;
    out += c == '\n' ? ' ' : c;
  }
  out += "\n\n";
  return out;
}

std::string obs_response(std::string_view status, std::string_view content_type,
                         std::string_view cache_control, std::string_view extra_header_lines,
                         std::string_view body, bool head_only) {
  std::string extra = "X-Frame-Options: DENY\r\nCross-Origin-Resource-Policy: same-origin\r\n" +
                      std::string(extra_header_lines);
  std::string out =
      http::format_response_head(status, content_type, body.size(), cache_control, extra);
  if (!head_only) out += body;
  return out;
}

std::string obs_text(std::string_view status, std::string_view text, bool head_only) {
  return obs_response(status, "text/plain; charset=utf-8", "no-store", "", text, head_only);
}

bool is_glb_v2(std::string_view bytes) {
  if (bytes.size() < 20 || bytes.size() > 25165824) return false;
  return bytes.substr(0, 8) == std::string_view("glTF\x02\x00\x00\x00", 8);
}

}  // namespace purrlin::overlay
