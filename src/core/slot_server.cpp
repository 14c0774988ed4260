#include "core/slot_server.h"

#include <sys/socket.h>

#include <condition_variable>
#include <deque>
#include <exception>
#include <list>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "core/log.h"

namespace purrlin::net {

struct SlotServer::Shared {
  ConnectionHandler handler;
  size_t max_connections = 0;
  mutable std::mutex lock;
  std::condition_variable ended;      // a connection ended
  std::condition_variable accepted;   // a connection is ready for a worker, or the server stops
  std::list<Connection> connections;  // oldest first
  size_t live = 0;                    // those not dropped
  // Accepted connections no worker has taken yet, with the handle that closes each.
  struct Ready {
    std::list<Connection>::iterator entry;
    Fd fd;
  };
  std::deque<Ready> ready;
  size_t workers = 0, idle = 0;
  bool stopping = false;

  // With the lock held: room for one more, making it when needed by dropping the oldest connection
  // that waits on its client. Dropped ones still on their way out count against a second budget,
  // so that a flood of reconnections cannot pile up threads.
  bool make_room() {
    if (connections.size() >= 2 * max_connections) return false;
    if (live < max_connections) return true;
    for (auto& c : connections) {
      if (c.dropped || !c.waiting.load()) continue;
      c.dropped = true;
      --live;
      ::shutdown(c.fd, SHUT_RDWR);  // wakes its thread, which closes it
      return true;
    }
    return false;
  }

  // A worker stays for the life of the server: starting a thread and releasing its stack for each
  // connection cost more than serving a small request.
  static void work(const std::shared_ptr<Shared>& self) {
    Shared& s = *self;
    std::unique_lock lock(s.lock);
    while (true) {
      ++s.idle;
      s.accepted.wait(lock, [&] { return !s.ready.empty() || s.stopping; });
      --s.idle;
      if (s.ready.empty()) break;
      Ready job = std::move(s.ready.front());
      s.ready.pop_front();
      lock.unlock();
      try {
        s.handler(*job.entry);
      } catch (const std::exception& e) {
        // Nothing a client sends may end the process.
        std::string msg = "slot server: connection handler failed: ";
        msg += e.what();
        log_line(msg);
      } catch (...) {
        log_line("slot server: connection handler failed");
      }
      lock.lock();
      if (!job.entry->dropped) --s.live;
      s.connections.erase(job.entry);  // before the close: nobody shuts down a reused descriptor
      job.fd.reset();
      s.ended.notify_all();
    }
    --s.workers;
  }
};

SlotServer::SlotServer(Fd listener, uint16_t port, std::shared_ptr<Shared> shared)
    : listener_(std::move(listener)), port_(port), shared_(std::move(shared)) {}

SlotServer::~SlotServer() {
  stop();
}

std::unique_ptr<SlotServer> SlotServer::bind(uint16_t port, size_t max_connections,
                                             ConnectionHandler handler) {
  Fd fd = listen_loopback(port);
  if (!fd.valid()) return nullptr;
  uint16_t bound = local_port(fd.get());
  auto shared = std::make_shared<Shared>();
  shared->handler = std::move(handler);
  shared->max_connections = max_connections;
  return std::unique_ptr<SlotServer>(new SlotServer(std::move(fd), bound, shared));
}

size_t SlotServer::live_connections() const {
  std::lock_guard lock(shared_->lock);
  return shared_->live;
}

void SlotServer::stop() {
  if (stopping_.exchange(true)) return;
  // Wakes a blocked accept(); the descriptor is closed with the server.
  ::shutdown(listener_.get(), SHUT_RDWR);
  // Idle workers leave; busy ones finish what they hold (and what was accepted) first.
  std::lock_guard lock(shared_->lock);
  shared_->stopping = true;
  shared_->accepted.notify_all();
}

void SlotServer::serve() {
  while (!stopping_.load()) {
    int raw = ::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC);
    if (raw < 0) {
      if (stopping_.load()) break;
      continue;
    }
    Fd conn(raw);
    // Every slot busy: the new one waits for one to end or to wait on its client.
    std::unique_lock lock(shared_->lock);
    while (!shared_->make_room() && !stopping_.load())
      shared_->ended.wait_for(lock, std::chrono::milliseconds(10));
    if (stopping_.load()) break;
    auto entry = shared_->connections.emplace(shared_->connections.end(), raw);
    ++shared_->live;
    shared_->ready.push_back({entry, std::move(conn)});
    shared_->accepted.notify_one();
    // At most one worker per connection the budget allows, started only when none is free.
    if (shared_->ready.size() > shared_->idle && shared_->workers < 2 * shared_->max_connections) {
      try {
        std::thread(Shared::work, shared_).detach();
        ++shared_->workers;
      } catch (const std::system_error&) {
        // No new thread: the connection waits for a busy worker, or is closed when there is none.
        if (shared_->workers == 0) {
          shared_->ready.pop_back();
          shared_->connections.erase(entry);
          --shared_->live;
        }
      }
    }
  }
}

http::BufferedReader deadline_reader(Connection& c, int read_fd, Deadline deadline) {
  return http::BufferedReader([&c, read_fd, deadline](char* buf, size_t cap) -> long {
    c.waiting = true;
    long n = read_by(read_fd, buf, cap, deadline);
    c.waiting = false;
    return n;
  });
}

bool write_by(Connection& c, std::string_view bytes, Deadline deadline) {
  c.waiting = true;
  bool ok = write_all_by(c.fd, bytes, deadline);
  c.waiting = false;
  return ok;
}

}  // namespace purrlin::net
