// Cat snapshots for skills: a request waits for the pet page to draw the cat and hand the picture
// back under the request's number.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "core/json.h"

namespace purrlin::skills {

struct CatSnapshotReply {
  std::string data_url;
  std::string mode;
  std::string breed;
};
json::Ordered snapshot_reply_json(const CatSnapshotReply& r);

struct CatSnapshotRequest {
  uint64_t req_id = 0;
  std::string pose = "exhausted";
  uint32_t width = 960;
  uint32_t height = 640;
};
json::Ordered snapshot_request_json(const CatSnapshotRequest& r);
// Defaults for what is absent, limits for what is given (width 320..1440, height 240..1080).
CatSnapshotRequest snapshot_request(uint64_t id, std::optional<std::string> pose,
                                    std::optional<uint64_t> width, std::optional<uint64_t> height);

class SnapshotBroker {
 public:
  // Sends the request (the error text when it cannot be sent) and waits for its answer.
  using Send = std::function<std::expected<void, std::string>(const CatSnapshotRequest&)>;

  std::expected<CatSnapshotReply, std::string> request(std::optional<std::string> pose,
                                                       std::optional<uint64_t> width,
                                                       std::optional<uint64_t> height,
                                                       const Send& send,
                                                       std::chrono::milliseconds wait);
  // The answer of a waiting request; one nobody waits for is dropped.
  void deliver(uint64_t req_id, CatSnapshotReply reply);

 private:
  std::mutex mu_;
  uint64_t next_ = 1;
  std::map<uint64_t, std::promise<CatSnapshotReply>> pending_;
};

}  // namespace purrlin::skills
