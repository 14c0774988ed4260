// Loopback TCP: a listening socket on 127.0.0.1, blocking connections with time-outs, and a small
// one-shot HTTP client for posting to a local server.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/http.h"

namespace purrlin::net {

// An owned file descriptor.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& o) noexcept : fd_(o.release()) {}
  Fd& operator=(Fd&& o) noexcept;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release();
  void reset();

 private:
  int fd_ = -1;
};

using std::chrono::milliseconds;

// Writes every byte, going on after partial writes and interruptions. False on an error (a
// write time-out included).
bool write_all(int fd, std::string_view bytes);

using Deadline = std::chrono::steady_clock::time_point;

// One read of a socket or a pipe that gives up at `deadline`: the count read, 0 at end of stream,
// -1 on an error or when the deadline passed.
long read_by(int fd, char* buf, size_t cap, Deadline deadline);
// Writes every byte by `deadline`; false on an error or when it passed (a peer that does not read).
bool write_all_by(int fd, std::string_view bytes, Deadline deadline);

// Read and write time-outs of a blocking socket (zero leaves one unset). Failures are ignored.
void set_timeouts(int fd, milliseconds read, milliseconds write);

// A listening socket on 127.0.0.1 at `port` (0 lets the system choose), or nothing.
Fd listen_loopback(uint16_t port);
// The port a socket is bound to, 0 when unknown.
uint16_t local_port(int fd);

// A blocking connection to 127.0.0.1 at `port`, or an invalid Fd after `timeout`.
Fd connect_loopback(uint16_t port, milliseconds timeout);

// A buffered reader over a socket; interrupted reads are retried.
http::BufferedReader socket_reader(int fd, size_t capacity = 8192);

struct PostTimeouts {
  milliseconds connect{200};
  milliseconds read{250};
  milliseconds write{250};
};
// One POST to http://127.0.0.1:<port><path> with a JSON body and "Connection: close": connect,
// write the whole request, read once (at most `max_reply` bytes) and close. Returns what was read,
// or nothing when connecting or writing failed. No retry.
std::optional<std::string> post_json_loopback(uint16_t port, std::string_view path,
                                              std::string_view body, const PostTimeouts& t = {},
                                              size_t max_reply = 256);

// The request post_json_loopback writes.
std::string format_post_request(uint16_t port, std::string_view path, std::string_view body);

}  // namespace purrlin::net
