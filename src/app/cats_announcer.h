// Announces the cat list ("nilo-cats") to the pages and the overlay. Each announcement reads the
// whole list and sends all of it to every page and stream, so a change the app made itself is
// announced once: the file watcher, seeing the file the app just announced, stays quiet.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string_view>

#include "app/settings_watcher.h"

namespace purrlin::app {

class CatsAnnouncer {
 public:
  using Emit = std::function<void(std::string_view list_json)>;
  // Reads "cats.json" and hands the list to `emit`, remembering the file's stamp.
  void announce(const Emit& emit);
  // The watcher saw "cats.json" change to `stamp`: announced unless that is the file announced
  // last.
  void file_changed(std::optional<FileStamp> stamp, const Emit& emit);

 private:
  // Held while announcing, so that the pages get the lists in the order they were read.
  std::mutex m_;
  bool announced_ = false;
  std::optional<FileStamp> stamp_;
};

}  // namespace purrlin::app
