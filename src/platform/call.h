// One call of a named command by a page, the answer it is owed, and the handler it goes to.
#pragma once

#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace purrlin::platform {

// Answers one page call exactly once. Copies share the call: the first answer wins, later ones are
// dropped. May be used from any thread.
class Reply {
 public:
  struct Sink {
    virtual ~Sink() = default;
    // ok: `body` is compact JSON (or raw bytes when `raw`); not ok: `body` is the error text.
    virtual void answer(bool ok, std::string body, bool raw) = 0;
  };
  Reply() = default;
  explicit Reply(std::shared_ptr<Sink> sink);
  void ok_json(std::string json) const;
  void ok_bytes(std::string bytes) const;
  void error(std::string text) const;
  bool answered() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// One call of a named command by a page.
struct Call {
  std::string window;   // label of the calling window ("" when the caller is not a window)
  std::string command;  // compared byte for byte by the dispatcher
  // Normally the JSON text of the argument object; for a raw body the bytes and the headers.
  std::optional<std::string> args_json;
  std::optional<std::string> body;
  std::map<std::string, std::string> headers;  // lower-case names
  Reply reply;
};

// Returns false when the name is no command; the shell then answers "Command <name> not found".
using CommandHandler = std::function<bool(Call&&)>;

// Whether a window's page may call a built-in operation, by its full name
// ("plugin:window|show"); the error is the text the page's call is rejected with.
using CallGuard =
    std::function<std::expected<void, std::string>(std::string_view window, std::string_view name)>;

// The text the shell answers a call with when the handler does not know the name.
std::string command_not_found(std::string_view command);

// Hands a page call to the handler; a name it does not know is answered with the not-found text.
void deliver_call(const CommandHandler& handler, Call&& call);

}  // namespace purrlin::platform
