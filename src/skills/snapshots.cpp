#include "skills/snapshots.h"

#include <algorithm>

namespace purrlin::skills {

json::Ordered snapshot_reply_json(const CatSnapshotReply& r) {
  json::Ordered o = json::Ordered::object();
  o["dataUrl"] = r.data_url;
  o["mode"] = r.mode;
  o["breed"] = r.breed;
  return o;
}

json::Ordered snapshot_request_json(const CatSnapshotRequest& r) {
  json::Ordered o = json::Ordered::object();
  o["reqId"] = r.req_id;
  o["pose"] = r.pose;
  o["width"] = r.width;
  o["height"] = r.height;
  return o;
}

CatSnapshotRequest snapshot_request(uint64_t id, std::optional<std::string> pose,
                                    std::optional<uint64_t> width, std::optional<uint64_t> height) {
  CatSnapshotRequest r;
  r.req_id = id;
  if (pose) r.pose = std::move(*pose);
  if (width) r.width = static_cast<uint32_t>(std::clamp<uint64_t>(*width, 320, 1440));
  if (height) r.height = static_cast<uint32_t>(std::clamp<uint64_t>(*height, 240, 1080));
  return r;
}

std::expected<CatSnapshotReply, std::string> SnapshotBroker::request(
    std::optional<std::string> pose, std::optional<uint64_t> width, std::optional<uint64_t> height,
    const Send& send, std::chrono::milliseconds wait) {
  std::future<CatSnapshotReply> answer;
  uint64_t id;
  {
    std::lock_guard l(mu_);
    id = next_++;
    answer = pending_[id].get_future();
  }
  auto forget = [&] {
    std::lock_guard l(mu_);
    pending_.erase(id);
  };
  if (auto sent = send(snapshot_request(id, std::move(pose), width, height)); !sent) {
    forget();
    return std::unexpected("无法向主宠物窗口请求抓拍: " + sent.error());
  }
  bool ready = answer.wait_for(wait) == std::future_status::ready;
  forget();
  if (!ready) return std::unexpected("抓拍猫咪图像超时");
  return answer.get();
}

void SnapshotBroker::deliver(uint64_t req_id, CatSnapshotReply reply) {
  std::lock_guard l(mu_);
  auto it = pending_.find(req_id);
  if (it == pending_.end()) return;
  it->second.set_value(std::move(reply));
  pending_.erase(it);
}

}  // namespace purrlin::skills
