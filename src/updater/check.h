// The update check: the four manifests asked in order, the first that reads wins, and the last
// result kept for the pages and the installer. The first-run signal rides on the requests to the
// product site and the maker site until one of them has answered.
#pragma once

#include <atomic>
#include <expected>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "updater/endpoints.h"
#include "updater/manifest.h"

namespace purrlin::updater {

inline constexpr std::string_view FIRST_RUN_MARKER = ".first-run-pending";

// The first-run flag and its marker file in the data directory.
class FirstRun {
 public:
  explicit FirstRun(std::filesystem::path marker) : marker_(std::move(marker)) {}
  bool pending() const { return pending_.load(); }
  void set_pending() { pending_.exchange(true); }
  // Clears the flag; the one caller that cleared it removes the marker (a failure is ignored).
  void consume();

 private:
  std::filesystem::path marker_;
  std::atomic<bool> pending_{false};
};

// The most recent successful check, whoever asked.
class UpdateCache {
 public:
  void store(const UpdateInfo& info);
  std::optional<UpdateInfo> get() const;

 private:
  mutable std::mutex mutex_;
  std::optional<UpdateInfo> info_;
};

struct FetchRequest {
  std::string url;
  std::string accept;
  long connect_timeout_s = 0;
  long max_time_s = 0;
  bool first_run = false;
  std::string user_agent;
};
// The body, trimmed, or the message for the user.
using Fetcher = std::function<std::expected<std::string, std::string>(const FetchRequest&)>;

// One HTTPS request through the shared client: at most 2 MiB, "Cache-Control: no-cache", the
// first-run header when asked.
std::expected<std::string, std::string> fetch_update_text(const FetchRequest& request);

struct Checker {
  Endpoints endpoints;
  std::string app_version;
  FirstRun& first_run;
  UpdateCache& cache;
  Fetcher fetch = fetch_update_text;

  // Blocking: up to four requests one after another. `periodic` takes the longer time-outs.
  std::expected<UpdateInfo, std::string> check(bool periodic) const;
};

std::string append_first_run_query(std::string url, bool first_run);

}  // namespace purrlin::updater
