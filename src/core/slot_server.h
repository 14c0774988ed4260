// A loopback TCP server with a fixed number of connection slots, each connection served by one of
// the server's worker threads (started as the load asks, then kept). Any local process can
// connect, so no client may hold a slot for nothing: when every slot is taken a new connection
// pushes out the oldest one that is blocked on its client (reading a request that trickles in, or
// writing to a peer that does not read).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "core/http.h"
#include "core/loopback.h"

namespace purrlin::net {

// One accepted connection as its handler sees it.
struct Connection {
  explicit Connection(int f) : fd(f) {}
  int fd;
  // Blocked on the client; such a connection may be dropped to make room.
  std::atomic<bool> waiting{false};
  bool dropped = false;  // under the server's lock
};

// Serves one connection; the socket is closed after it returns.
using ConnectionHandler = std::function<void(Connection&)>;

class SlotServer {
 public:
  // Listens on 127.0.0.1 at `port` (0 lets the system choose); nothing when it cannot be bound.
  static std::unique_ptr<SlotServer> bind(uint16_t port, size_t max_connections,
                                          ConnectionHandler handler);
  ~SlotServer();

  uint16_t port() const { return port_; }
  // Accepts until stop(). With every slot busy a new connection is taken when an older one waits
  // on its client (that one is dropped, oldest first), else as soon as one ends.
  void serve();
  // Ends serve() (from any thread); connections in progress finish on their workers.
  void stop();
  size_t live_connections() const;

 private:
  struct Shared;
  SlotServer(Fd listener, uint16_t port, std::shared_ptr<Shared> shared);
  Fd listener_;
  uint16_t port_;
  std::shared_ptr<Shared> shared_;
  std::atomic<bool> stopping_{false};
};

// A reader of the connection's socket (through `read_fd`, a handle the caller keeps open) whose
// every read gives up at `deadline` and marks the connection as waiting while it blocks.
http::BufferedReader deadline_reader(Connection& c, int read_fd, Deadline deadline);

// Writes every byte by `deadline`, marked as waiting on the client meanwhile.
bool write_by(Connection& c, std::string_view bytes, Deadline deadline);

}  // namespace purrlin::net
