#include "updater/check.h"

#include "core/http_client.h"
#include "core/text.h"
#include "core/version.h"

namespace purrlin::updater {

namespace {

constexpr uint64_t MAX_MANIFEST_BYTES = 2ULL * 1024 * 1024;
constexpr std::string_view JSON_ACCEPT = "Accept: application/json";
constexpr std::string_view API_ACCEPT = "Accept: application/vnd.github+json";

struct Timeouts {
  long connect, max;
};
// Per endpoint: command and tray, then periodic.
constexpr Timeouts TIMEOUTS[4][2] = {
    {{4, 6}, {5, 8}}, {{3, 5}, {4, 6}}, {{4, 6}, {5, 8}}, {{5, 9}, {5, 10}}};
// The endpoints that carry the first-run signal.
constexpr bool SIGNALS_FIRST_RUN[4] = {true, false, true, false};

}  // namespace

void FirstRun::consume() {
  if (!pending_.exchange(false)) return;
  std::error_code ec;
  std::filesystem::remove(marker_, ec);
}

void UpdateCache::store(const UpdateInfo& info) {
  std::lock_guard lock(mutex_);
  info_ = info;
}

std::optional<UpdateInfo> UpdateCache::get() const {
  std::lock_guard lock(mutex_);
  return info_;
}

std::string append_first_run_query(std::string url, bool first_run) {
  if (first_run) url += "?first=1";
  return url;
}

std::expected<std::string, std::string> fetch_update_text(const FetchRequest& r) {
  http_client::Request req;
  req.url = r.url;
  req.headers = {"User-Agent: " + r.user_agent, r.accept, "Cache-Control: no-cache"};
  if (r.first_run) req.headers.emplace_back("X-Purrlin-First-Run: 1");
  req.connect_timeout_s = r.connect_timeout_s;
  req.max_time_s = r.max_time_s;
  req.max_body_bytes = MAX_MANIFEST_BYTES;
  auto res = http_client::perform(req);
  if (!res) {
    std::string_view why = text::trim(res.error().message);
    if (why.empty()) return std::unexpected(std::string("连接更新服务器失败，请检查网络或代理"));
    return std::unexpected("检查更新失败: " + std::string(why));
  }
  std::string_view body = text::trim(res->body);
  if (body.empty()) return std::unexpected(std::string("更新接口返回空响应"));
  return std::string(body);
}

std::expected<UpdateInfo, std::string> Checker::check(bool periodic) const {
  const bool first = first_run.pending();
  const auto urls = endpoints.manifests();
  const std::string agent = version::user_agent_string(app_version);
  const auto request = [&](size_t i, bool signal) {
    const Timeouts t = TIMEOUTS[i][periodic ? 1 : 0];
    return FetchRequest{append_first_run_query(urls[i], signal),
                        i == 3 ? std::string(API_ACCEPT) : std::string(JSON_ACCEPT),
                        t.connect,
                        t.max,
                        signal,
                        agent};
  };
  std::optional<GhRelease> found;
  // The first three: a failure moves on to the next.
  for (size_t i = 0; i < 3 && !found; ++i) {
    const bool signal = SIGNALS_FIRST_RUN[i] && first;
    auto body = fetch(request(i, signal));
    if (!body) continue;
    auto r = parse_gh_release(*body);
    if (!r) continue;
    if (signal) first_run.consume();
    found = std::move(*r);
  }
  // The last one: its failure is the check's.
  if (!found) {
    auto body = fetch(request(3, SIGNALS_FIRST_RUN[3] && first));
    if (!body) return std::unexpected(body.error());
    auto r = parse_gh_release(*body);
    if (!r) return std::unexpected("解析最新版本信息失败: " + r.error());
    found = std::move(*r);
  }
  UpdateInfo info = build_update_info(*found, app_version, endpoints);
  cache.store(info);
  return info;
}

}  // namespace purrlin::updater
