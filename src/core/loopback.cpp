#include "core/loopback.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace purrlin::net {

Fd& Fd::operator=(Fd&& o) noexcept {
  if (this != &o) {
    reset();
    fd_ = o.release();
  }
  return *this;
}

int Fd::release() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

void Fd::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == ENOTSOCK) n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

namespace {

// Waits until `fd` is ready for `events`; false on an error or when the deadline passed.
bool wait_ready(int fd, short events, Deadline deadline) {
  for (;;) {
    auto left = std::chrono::ceil<milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, events, 0};
    int rc = ::poll(&p, 1, static_cast<int>(std::min<int64_t>(left.count(), 60'000)));
    if (rc < 0 && errno != EINTR) return false;
    if (rc > 0) return true;  // readable, writable, or hung up: the next call says which
  }
}

}  // namespace

long read_by(int fd, char* buf, size_t cap, Deadline deadline) {
  for (;;) {
    if (!wait_ready(fd, POLLIN, deadline)) return -1;
    ssize_t n = ::recv(fd, buf, cap, MSG_DONTWAIT);
    if (n < 0 && errno == ENOTSOCK) n = ::read(fd, buf, cap);
    if (n >= 0) return static_cast<long>(n);
    if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) return -1;
  }
}

bool write_all_by(int fd, std::string_view bytes, Deadline deadline) {
  while (!bytes.empty()) {
    if (!wait_ready(fd, POLLOUT, deadline)) return false;
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

namespace {

timeval to_timeval(milliseconds ms) {
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(ms.count() / 1000);
  tv.tv_usec = static_cast<suseconds_t>((ms.count() % 1000) * 1000);
  return tv;
}

sockaddr_in loopback_addr(uint16_t port) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return addr;
}

}  // namespace

void set_timeouts(int fd, milliseconds read, milliseconds write) {
  if (read.count() > 0) {
    timeval tv = to_timeval(read);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  }
  if (write.count() > 0) {
    timeval tv = to_timeval(write);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  }
}

Fd listen_loopback(uint16_t port) {
  Fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.valid()) return {};
  int one = 1;
  ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr = loopback_addr(port);
  if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return {};
  if (::listen(fd.get(), 128) != 0) return {};
  return fd;
}

uint16_t local_port(int fd) {
  sockaddr_in addr{};
  socklen_t len = sizeof addr;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return 0;
  return ntohs(addr.sin_port);
}

Fd connect_loopback(uint16_t port, milliseconds timeout) {
  Fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd.valid()) return {};
  sockaddr_in addr = loopback_addr(port);
  if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    if (errno != EINPROGRESS) return {};
    pollfd p{fd.get(), POLLOUT, 0};
    int rc;
    do {
      rc = ::poll(&p, 1, static_cast<int>(timeout.count()));
    } while (rc < 0 && errno == EINTR);
    if (rc <= 0) return {};
    int err = 0;
    socklen_t len = sizeof err;
    if (::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) return {};
  }
  int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return {};
  int one = 1;
  ::setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

http::BufferedReader socket_reader(int fd, size_t capacity) {
  return http::BufferedReader(
      [fd](char* buf, size_t cap) -> long {
        for (;;) {
          ssize_t n = ::recv(fd, buf, cap, 0);
          if (n < 0 && errno == EINTR) continue;
          return n < 0 ? -1 : static_cast<long>(n);
        }
      },
      capacity);
}

std::string format_post_request(uint16_t port, std::string_view path, std::string_view body) {
  std::string req;
  req.reserve(128 + body.size());
  req += "POST ";
  req += path;
  req += " HTTP/1.1\r\nHost: 127.0.0.1:";
  req += std::to_string(port);
  req += "\r\nContent-Type: application/json\r\nContent-Length: ";
  req += std::to_string(body.size());
  req += "\r\nConnection: close\r\n\r\n";
  req += body;
  return req;
}

std::optional<std::string> post_json_loopback(uint16_t port, std::string_view path,
                                              std::string_view body, const PostTimeouts& t,
                                              size_t max_reply) {
  Fd fd = connect_loopback(port, t.connect);
  if (!fd.valid()) return std::nullopt;
  set_timeouts(fd.get(), t.read, t.write);
  if (!write_all(fd.get(), format_post_request(port, path, body))) return std::nullopt;
  std::string reply(max_reply, '\0');
  ssize_t n;
  do {
    n = ::recv(fd.get(), reply.data(), reply.size(), 0);
  } while (n < 0 && errno == EINTR);
  reply.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return reply;
}

}  // namespace purrlin::net
