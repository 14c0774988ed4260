#include "core/http.h"

#include <limits>
#include <vector>

#include "core/text.h"

namespace purrlin::http {

BufferedReader::BufferedReader(ReadFn read, size_t capacity)
    : read_(std::move(read)), buf_(capacity == 0 ? 1 : capacity, '\0') {}

bool BufferedReader::fill() {
  if (failed_) return false;
  long n = read_(buf_.data(), buf_.size());
  if (n < 0) {
    failed_ = true;
    return false;
  }
  pos_ = 0;
  len_ = static_cast<size_t>(n);
  return n > 0;
}

int BufferedReader::get() {
  if (pos_ == len_ && !fill()) return failed_ ? -2 : -1;
  return static_cast<unsigned char>(buf_[pos_++]);
}

bool BufferedReader::read_exact(std::string& out, size_t n) {
  while (n > 0) {
    if (pos_ == len_ && !fill()) return false;
    size_t take = std::min(n, len_ - pos_);
    out.append(buf_, pos_, take);
    pos_ += take;
    n -= take;
  }
  return true;
}

BufferedReader memory_reader(std::string_view bytes, size_t chunk) {
  if (chunk == 0) chunk = 1;
  return BufferedReader([bytes, chunk, at = size_t{0}](char* buf, size_t cap) mutable -> long {
    size_t n = std::min({cap, chunk, bytes.size() - at});
    bytes.copy(buf, n, at);
    at += n;
    return static_cast<long>(n);
  });
}

LineResult read_http_line(BufferedReader& r, size_t max_bytes) {
  std::string raw;
  for (;;) {
    if (raw.size() > max_bytes) return {LineResult::Kind::Error, {}, ReadError::LineTooLong};
    int c = r.get();
    if (c == -2) return {LineResult::Kind::Error, {}, ReadError::Io};
    if (c == -1) break;
    raw += static_cast<char>(c);
    if (c == '\n') break;
  }
  if (raw.empty()) return {LineResult::Kind::End, {}, ReadError::Io};
  if (raw.size() > max_bytes) return {LineResult::Kind::Error, {}, ReadError::LineTooLong};
  return {LineResult::Kind::Line, text::encode_utf8(text::decode_utf8(raw)), ReadError::Io};
}

namespace {

BodyResult fail(ReadError e) {
  return {false, {}, e};
}

std::optional<uint64_t> parse_hex(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  uint64_t v = 0;
  for (char c : s) {
    int d = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                   : -1;
    if (d < 0 || v > (std::numeric_limits<uint64_t>::max() >> 4)) return std::nullopt;
    v = (v << 4) | static_cast<uint64_t>(d);
  }
  return v;
}

std::optional<uint64_t> parse_decimal(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    uint64_t d = static_cast<uint64_t>(c - '0');
    if (v > (std::numeric_limits<uint64_t>::max() - d) / 10) return std::nullopt;
    v = v * 10 + d;
  }
  return v;
}

// HTTP's own white space: space and tab, and the line ending. Unicode white space such as U+0085
// is part of a word (a target holding it is refused by the routes, not cut short).
bool is_http_space(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view trim_http(std::string_view s) {
  while (!s.empty() && is_http_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_http_space(s.back())) s.remove_suffix(1);
  return s;
}

std::vector<std::string_view> split_http_words(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && is_http_space(s[i])) ++i;
    size_t start = i;
    while (i < s.size() && !is_http_space(s[i])) ++i;
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

// A header name as HTTP defines it: one or more token characters, no white space.
bool is_token(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
    if (!ok) return false;
  }
  return true;
}

constexpr size_t CHUNK_LINE_MAX = 1024;
constexpr int MAX_TRAILER_LINES = 32;

}  // namespace

BodyResult read_http_body(BufferedReader& r, uint64_t content_length, bool chunked,
                          uint64_t limit) {
  if (!chunked) {
    if (content_length > limit) return fail(ReadError::TooLarge);
    BodyResult out{true, {}, ReadError::Io};
    if (content_length == 0) return out;
    if (!r.read_exact(out.body, static_cast<size_t>(content_length))) return fail(ReadError::Io);
    return out;
  }
  BodyResult out{true, {}, ReadError::Io};
  uint64_t total = 0;
  for (;;) {
    LineResult size_line = read_http_line(r, CHUNK_LINE_MAX);
    if (size_line.kind == LineResult::Kind::End) return fail(ReadError::Eof);
    if (size_line.kind == LineResult::Kind::Error) return fail(size_line.error);
    std::string_view size_text = size_line.line;
    if (auto cut = split_once_char(size_text, ';')) size_text = cut->first;
    auto size = parse_hex(text::trim(size_text));
    if (!size) return fail(ReadError::BadChunk);
    if (*size == 0) {
      for (int i = 0; i < MAX_TRAILER_LINES; ++i) {
        LineResult t = read_http_line(r, CHUNK_LINE_MAX);
        if (t.kind != LineResult::Kind::Line || text::trim(t.line).empty()) break;
      }
      return out;
    }
    uint64_t next = total > std::numeric_limits<uint64_t>::max() - *size
                        ? std::numeric_limits<uint64_t>::max()
                        : total + *size;
    if (next > limit) return fail(ReadError::TooLarge);
    if (!r.read_exact(out.body, static_cast<size_t>(*size))) return fail(ReadError::Io);
    std::string crlf;
    r.read_exact(crlf, 2);  // the line ending after the data, not checked
    total = next;
  }
}

bool is_json_content_type(std::optional<std::string_view> value) {
  if (!value) return false;
  std::string_view media = *value;
  if (auto cut = split_once_char(media, ';')) media = cut->first;
  return text::iequals_ascii(text::trim(media), "application/json");
}

std::optional<std::pair<std::string_view, std::string_view>> split_once_char(std::string_view text,
                                                                             char ch) {
  size_t at = text.find(ch);
  if (at == std::string_view::npos) return std::nullopt;
  return std::pair{text.substr(0, at), text.substr(at + 1)};
}

std::optional<LoopbackHost> parse_loopback_host(std::string_view value) {
  value = text::trim(value);
  if (value.empty()) return std::nullopt;
  for (unsigned char c : value) {
    if (c < 0x20 || c == 0x7F || c == ' ' || c == '#' || c == '/' || c == '?' || c == '@' ||
        c == '\\')
      return std::nullopt;
  }
  std::string_view host;
  std::optional<std::string_view> port_text;
  bool bracketed = value.front() == '[';
  if (bracketed) {
    auto close = split_once_char(value.substr(1), ']');
    if (!close) return std::nullopt;
    host = close->first;
    std::string_view rest = close->second;
    if (!rest.empty()) {
      if (rest.front() != ':') return std::nullopt;
      port_text = rest.substr(1);
    }
  } else if (auto parts = split_once_char(value, ':')) {
    host = parts->first;
    if (parts->second.find(':') != std::string_view::npos) return std::nullopt;
    port_text = parts->second;
  } else {
    host = value;
  }
  std::string lower = text::ascii_lower(host);
  if (lower != "127.0.0.1" && lower != "localhost" && lower != "::1") return std::nullopt;
  // Brackets hold an IPv6 address and nothing else: "[127.0.0.1]" names no host.
  if (bracketed != (lower == "::1")) return std::nullopt;
  LoopbackHost out{lower, std::nullopt};
  if (port_text) {
    if (port_text->empty() || port_text->size() > 5) return std::nullopt;
    uint32_t p = 0;
    for (char c : *port_text) {
      if (c < '0' || c > '9') return std::nullopt;
      p = p * 10 + static_cast<uint32_t>(c - '0');
    }
    if (p == 0 || p > 65535) return std::nullopt;
    out.port = static_cast<uint16_t>(p);
  }
  return out;
}

HeadResult read_request_head(BufferedReader& r) {
  HeadResult out;
  LineResult request_line = read_http_line(r, MAX_HEAD_LINE);
  if (request_line.kind != LineResult::Kind::Line) return out;
  auto words = split_http_words(request_line.line);
  if (words.size() < 2) return out;
  RequestHead& h = out.head;
  h.method = words[0];
  h.target = words[1];
  if (auto q = split_once_char(h.target, '?')) {
    h.path = std::string(q->first);
    h.query = std::string(q->second);
  } else {
    h.path = h.target;
  }

  for (size_t lines = 0;; ++lines) {
    if (lines >= MAX_HEAD_LINES) {
      out.kind = HeadResult::Kind::TooManyHeaders;
      return out;
    }
    LineResult line = read_http_line(r, MAX_HEAD_LINE);
    if (line.kind == LineResult::Kind::Error) {
      out.kind = line.error == ReadError::LineTooLong ? HeadResult::Kind::HeaderLineTooLong
                                                      : HeadResult::Kind::Close;
      return out;
    }
    if (line.kind == LineResult::Kind::End) break;
    std::string_view trimmed = trim_http(line.line);
    if (trimmed.empty()) break;
    auto parts = split_once_char(trimmed, ':');
    if (!parts) continue;
    if (!is_token(parts->first)) h.unclear_header = true;
    std::string name = text::ascii_lower(parts->first);
    std::string value(trim_http(parts->second));
    if (name == "content-length") {
      h.content_length = parse_decimal(value).value_or(0);
    } else if (name == "transfer-encoding") {
      if (text::ascii_lower(value).find("chunked") != std::string::npos) h.chunked = true;
    } else if (name == "host") {
      if (h.host)
        h.duplicate_host = true;
      else
        h.host = std::move(value);
    } else if (name == "origin") {
      if (h.origin) h.unclear_header = true;
      h.origin = std::move(value);
    } else if (name == "sec-fetch-site") {
      if (h.sec_fetch_site) h.unclear_header = true;
      h.sec_fetch_site = std::move(value);
    } else if (name == "content-type") {
      h.content_type = std::move(value);
    } else if (name == "x-nilo-obs-token") {
      h.obs_token = std::move(value);
    }
  }
  out.kind = HeadResult::Kind::Ok;
  return out;
}

std::string format_response_head(std::string_view status, std::string_view content_type,
                                 uint64_t content_length, std::string_view cache_control,
                                 std::string_view extra_header_lines) {
  std::string out;
  out.reserve(180 + extra_header_lines.size());
  out += "HTTP/1.1 ";
  out += status;
  out += "\r\nContent-Type: ";
  out += content_type;
  out += "\r\nContent-Length: ";
  out += std::to_string(content_length);
  out += "\r\nCache-Control: ";
  out += cache_control;
  out += "\r\nX-Content-Type-Options: nosniff\r\n";
  out += extra_header_lines;
  out += "Connection: close\r\n\r\n";
  return out;
}

std::string format_response(std::string_view status, std::string_view content_type,
                            std::string_view extra_header_lines, std::string_view body) {
  std::string out =
      format_response_head(status, content_type, body.size(), "no-store", extra_header_lines);
  out += body;
  return out;
}

}  // namespace purrlin::http
