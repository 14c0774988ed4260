// Loopback HTTP/1.1 basics: one request per connection, read through a buffered reader and
// answered with one response. Everything here is a pure function of the bytes it is given (the
// socket side lives in loopback.h), so the request parser can be tested and fuzzed over buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace purrlin::http {

enum class ReadError { Io, Eof, TooLarge, LineTooLong, BadChunk };

// Fills `buf` with up to `cap` bytes: the count read, 0 at end of stream, -1 on an error (a read
// time-out included).
using ReadFn = std::function<long(char* buf, size_t cap)>;

class BufferedReader {
 public:
  explicit BufferedReader(ReadFn read, size_t capacity = 8192);
  // The next byte (0..255), -1 at end of stream, -2 on a read error.
  int get();
  // Appends exactly `n` bytes to `out`; false on a read error or an early end.
  bool read_exact(std::string& out, size_t n);

 private:
  bool fill();  // false at end or error; sets failed_
  ReadFn read_;
  std::string buf_;
  size_t pos_ = 0, len_ = 0;
  bool failed_ = false;
};

// A reader over bytes held by the caller (which must outlive it); `chunk` bounds each fill so
// that tests can feed the bytes in small pieces.
BufferedReader memory_reader(std::string_view bytes, size_t chunk = 8192);

struct LineResult {
  enum class Kind { Line, End, Error } kind = Kind::End;
  std::string line;  // with its "\n" or "\r\n"; invalid UTF-8 replaced by U+FFFD
  ReadError error = ReadError::Io;
};
// One line of at most `max_bytes` bytes including its "\n". End of stream before any byte is
// End; a longer line is LineTooLong (at most max_bytes + 1 bytes are taken).
LineResult read_http_line(BufferedReader& r, size_t max_bytes);

struct BodyResult {
  bool ok = false;
  std::string body;
  ReadError error = ReadError::Io;
};
// The body by length (refused before reading when over `limit`) or by chunked transfer coding
// (refused as soon as the running total would pass `limit`).
BodyResult read_http_body(BufferedReader& r, uint64_t content_length, bool chunked, uint64_t limit);

// The media type before any ';', trimmed, is application/json (ASCII case ignored).
bool is_json_content_type(std::optional<std::string_view> value);

struct LoopbackHost {
  std::string host;  // "127.0.0.1", "localhost" or "::1"
  std::optional<uint16_t> port;
  bool operator==(const LoopbackHost&) const = default;
};
// A Host value naming a loopback host, with an optional port of 1..65535.
std::optional<LoopbackHost> parse_loopback_host(std::string_view value);

// The text before and after the first `ch`, or nothing when `ch` does not occur.
std::optional<std::pair<std::string_view, std::string_view>> split_once_char(std::string_view text,
                                                                             char ch);

// What a server needs of a request head.
struct RequestHead {
  std::string method;
  std::string target;
  std::string path;
  std::optional<std::string> query;
  uint64_t content_length = 0;  // 0 when absent or not a number
  bool chunked = false;
  std::optional<std::string> host;  // the first Host value
  bool duplicate_host = false;
  // A second Origin or Sec-Fetch-Site, or a header name that is not a token ("Host : x"): what
  // the client meant is unclear, so the gates refuse the request.
  bool unclear_header = false;
  std::optional<std::string> origin;  // last value of each
  std::optional<std::string> sec_fetch_site;
  std::optional<std::string> content_type;
  std::optional<std::string> obs_token;  // x-nilo-obs-token, the overlay's session token
};

inline constexpr size_t MAX_HEAD_LINE = 8192;
inline constexpr size_t MAX_HEAD_LINES = 64;  // header lines including the empty one

struct HeadResult {
  enum class Kind { Ok, Close, TooManyHeaders, HeaderLineTooLong } kind = Kind::Close;
  RequestHead head;
};
// Reads the request line and the header lines. Close means: drop the connection without an
// answer (bad request line, read error, end of stream before the request line).
HeadResult read_request_head(BufferedReader& r);

// The head of a response: status line, Content-Type, Content-Length, Cache-Control,
// X-Content-Type-Options: nosniff, the extra lines (each ending in "\r\n"), Connection: close and
// the empty line.
std::string format_response_head(std::string_view status, std::string_view content_type,
                                 uint64_t content_length, std::string_view cache_control,
                                 std::string_view extra_header_lines);

// The whole response: status line, Content-Type, Content-Length, Cache-Control: no-store,
// X-Content-Type-Options: nosniff, the extra lines (each ending in "\r\n"), Connection: close,
// the empty line and the body.
std::string format_response(std::string_view status, std::string_view content_type,
                            std::string_view extra_header_lines, std::string_view body);

}  // namespace purrlin::http
