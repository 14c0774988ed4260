// The protocol of page calls, written once above the back ends. A name that begins with "plugin:"
// is one of the shell's built-in operations: it goes ahead only when the guard grants it to the
// calling window, and then acts on that window through the Shell interface. Any other name is one
// of the program's commands and goes to the command handler unfiltered.
#pragma once

#include <expected>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/shell.h"

namespace purrlin::platform {

inline constexpr std::string_view BUILTIN_PREFIX = "plugin:";

// What a shell keeps for its pages' calls; safe to use from any thread.
class PageCalls {
 public:
  void set_handler(CommandHandler handler);
  void set_guard(CallGuard guard);
  // Answers `call` exactly once. A refused built-in operation has no other effect.
  void route(Shell& shell, Call&& call) const;

 private:
  mutable std::mutex m_;
  CommandHandler handler_;
  CallGuard guard_;
};

// What every shell shares above its back end: the pages' asset source, the routing of their calls
// and the native listeners of events.
class ShellBase : public Shell {
 public:
  void set_asset_source(AssetSource source) final;
  void set_command_handler(CommandHandler handler) final;
  void set_call_guard(CallGuard guard) final;
  void listen(std::string_view event, std::function<void(std::string_view)> fn) final;

 protected:
  AssetSource asset_source() const;
  // Answers a call from a page of this shell.
  void route(Call&& call) { calls_.route(*this, std::move(call)); }
  // Runs the native listeners of `event`, on the calling thread.
  void notify_listeners(std::string_view event, std::string_view payload) const;

 private:
  PageCalls calls_;
  mutable std::mutex m_;
  AssetSource assets_;
  std::multimap<std::string, std::function<void(std::string_view)>, std::less<>> listeners_;
};

}  // namespace purrlin::platform
