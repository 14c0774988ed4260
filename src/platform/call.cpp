#include "platform/call.h"

#include <atomic>

namespace purrlin::platform {

struct Reply::State {
  std::shared_ptr<Sink> sink;
  std::atomic<bool> done{false};
  void answer(bool ok, std::string body, bool raw) {
    if (done.exchange(true) || !sink) return;
    sink->answer(ok, std::move(body), raw);
  }
};

Reply::Reply(std::shared_ptr<Sink> sink) : state_(std::make_shared<State>()) {
  state_->sink = std::move(sink);
}
void Reply::ok_json(std::string json) const {
  if (state_) state_->answer(true, std::move(json), false);
}
void Reply::ok_bytes(std::string bytes) const {
  if (state_) state_->answer(true, std::move(bytes), true);
}
void Reply::error(std::string text) const {
  if (state_) state_->answer(false, std::move(text), false);
}
bool Reply::answered() const {
  return state_ && state_->done.load();
}

std::string command_not_found(std::string_view command) {
  return "Command " + std::string(command) + " not found";
}

void deliver_call(const CommandHandler& handler, Call&& call) {
  Reply reply = call.reply;
  std::string name = call.command;
  if (!handler || !handler(std::move(call))) reply.error(command_not_found(name));
}

}  // namespace purrlin::platform
