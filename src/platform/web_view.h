// The web views of the shell's windows: where their pages come from, where their calls go, and
// script run in them.
#pragma once

#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "platform/call.h"

namespace purrlin::platform {

// One file of the pages, as the app scheme serves it.
struct Asset {
  std::string bytes;
  std::string content_type;
};
// Looks up the path of a request URL (query and fragment left off, not yet percent-decoded); an
// error is the text the page's request fails with.
using AssetSource = std::function<std::expected<Asset, std::string>(std::string_view path)>;

class WebViews {
 public:
  virtual ~WebViews() = default;

  virtual void set_asset_source(AssetSource source) = 0;
  virtual void set_command_handler(CommandHandler handler) = 0;
  // Decides which built-in operations a window's page may call (see platform/page_calls.h);
  // unset, every page may call all of them. The program's own commands are never filtered.
  virtual void set_call_guard(CallGuard guard) = 0;
  // Runs script in a window's page, without waiting for its result. Any thread.
  virtual void eval(std::string_view label, std::string_view script) = 0;
  // Lets the web views give back cached memory; `deep` also drops their disk cache.
  virtual void trim_memory(bool deep) = 0;
};

}  // namespace purrlin::platform
