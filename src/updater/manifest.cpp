#include "updater/manifest.h"

#include <limits>

#include "core/text.h"
#include "core/version.h"
#include "updater/release_notes.h"

namespace purrlin::updater {

using json::FieldSpec;
using json::Node;
using Err = std::optional<std::string>;

namespace {

auto str(std::string& out) {
  return [&out](const Node& n) -> Err {
    auto v = json::read_string(n);
    if (!v) return v.error();
    out = std::move(*v);
    return std::nullopt;
  };
}
auto opt_str(std::optional<std::string>& out) {
  return [&out](const Node& n) -> Err {
    if (n.kind == Node::Kind::Null) return std::nullopt;
    auto v = json::read_string(n);
    if (!v) return v.error();
    out = std::move(*v);
    return std::nullopt;
  };
}
auto strings(std::vector<std::string>& out) {
  return [&out](const Node& n) -> Err {
    auto v = json::read_string_list(n);
    if (!v) return v.error();
    out = std::move(*v);
    return std::nullopt;
  };
}
auto opt_u64(std::optional<uint64_t>& out) {
  return [&out](const Node& n) -> Err {
    if (n.kind == Node::Kind::Null) return std::nullopt;
    auto v = json::read_uint(n, std::numeric_limits<uint64_t>::max(), "u64");
    if (!v) return v.error();
    out = *v;
    return std::nullopt;
  };
}

Err read_asset(const Node& n, GhAsset& a) {
  FieldSpec fields[] = {
      {"name", true, str(a.name)},
      {"browser_download_url", true, str(a.browser_download_url)},
      {"mirror_urls", false, strings(a.mirror_urls)},
      {"size", false, opt_u64(a.size)},
      {"digest", false, opt_str(a.digest)},
  };
  return json::read_record(n, "struct GhAsset", fields);
}

auto assets(std::vector<GhAsset>& out) {
  return [&out](const Node& n) -> Err {
    if (!n.is_array()) return json::invalid_type(n, "a sequence");
    for (const auto& item : n.items) {
      GhAsset a;
      if (auto err = read_asset(item, a)) return err;
      out.push_back(std::move(a));
    }
    return std::nullopt;
  };
}

std::string_view strip_v(std::string_view s) {
  while (!s.empty() && (s.front() == 'v' || s.front() == 'V')) s.remove_prefix(1);
  return s;
}

bool bad_url_char(std::string_view s) {
  for (char32_t c : text::decode_utf8(s))
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || text::is_white_space(c)) return true;
  return false;
}

const GhAsset* choose_asset(const std::vector<GhAsset>& assets) {
  for (const auto& a : assets)
    if (text::ascii_lower(a.name).ends_with(LINUX_ASSET_SUFFIX)) return &a;
  return nullptr;
}

std::optional<std::string> normalize_digest(const std::optional<std::string>& digest) {
  if (!digest) return std::nullopt;
  std::string_view d = text::trim(*digest);
  if (d.starts_with("sha256:")) d.remove_prefix(7);
  std::string hex = text::ascii_lower(text::trim(d));
  if (hex.size() != 64) return std::nullopt;
  for (char c : hex)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
  return hex;
}

std::string changelog_for(const GhRelease& r, std::string_view latest, const Endpoints& e) {
  if (r.changelog_url) {
    std::string_view c = text::trim(*r.changelog_url);
    if (!c.empty() && c.starts_with("https://")) return std::string(c);
  }
  if (r.html_url) {
    std::string_view h = text::trim(*r.html_url);
    if (h.starts_with("https://") && (h.find("/releases") != std::string_view::npos ||
                                      h.find("/changelog") != std::string_view::npos))
      return std::string(h);
  }
  std::string_view v = strip_v(text::trim(latest));
  if (!v.empty()) return e.release_tag_page(v);
  return e.latest_release_page();
}

void push_derived(std::vector<std::string>& urls, std::string_view tag, std::string_view name,
                  const Endpoints& e) {
  std::string path = release_tag_path(tag);
  std::string_view n = text::trim(name);
  if (path.empty() || n.empty()) return;
  for (const auto& prefix : e.download_prefixes())
    push_download_url(urls, prefix + "/" + path + "/" + std::string(n));
}

template <typename T>
json::Ordered or_null(const std::optional<T>& v) {
  return v ? json::Ordered(*v) : json::Ordered(nullptr);
}

}  // namespace

std::expected<GhRelease, std::string> parse_gh_release(std::string_view text) {
  auto node = json::parse_strict(text);
  if (!node) return std::unexpected(node.error());
  GhRelease r;
  FieldSpec fields[] = {
      {"tag_name", true, str(r.tag_name)},
      {"html_url", false, opt_str(r.html_url)},
      {"changelog_url", false, opt_str(r.changelog_url)},
      {"body", false, opt_str(r.body)},
      {"highlights", false, strings(r.highlights)},
      {"assets", false, assets(r.assets)},
  };
  if (auto err = json::read_record(*node, "struct GhRelease", fields)) return std::unexpected(*err);
  return r;
}

std::string bare_version(std::string_view tag) {
  return std::string(strip_v(text::trim(tag)));
}

std::string release_tag_path(std::string_view tag) {
  std::string v = bare_version(tag);
  return v.empty() ? std::string() : "v" + v;
}

bool is_newer_version(std::string_view candidate, std::string_view current) {
  return version::parse_version_triple(candidate) > version::parse_version_triple(current);
}

void push_download_url(std::vector<std::string>& urls, std::string_view candidate) {
  std::string_view u = text::trim(candidate);
  if (!u.starts_with("https://") || bad_url_char(u)) return;
  for (const auto& have : urls)
    if (have == u) return;
  urls.emplace_back(u);
}

UpdateInfo build_update_info(const GhRelease& r, std::string_view current, const Endpoints& e) {
  UpdateInfo info;
  info.current_version = std::string(current);
  info.latest_version = bare_version(r.tag_name);
  info.has_update = is_newer_version(info.latest_version, current);
  if (const GhAsset* a = choose_asset(r.assets)) {
    push_download_url(info.download_urls, a->browser_download_url);
    for (const auto& m : a->mirror_urls) push_download_url(info.download_urls, m);
    push_derived(info.download_urls, r.tag_name, a->name, e);
    info.download_url =
        info.download_urls.empty() ? a->browser_download_url : info.download_urls.front();
    info.asset_name = a->name;
    info.asset_size = a->size;
    info.asset_sha256 = normalize_digest(a->digest);
  }
  info.release_url = r.html_url.value_or(e.latest_release_page());
  info.changelog_url = changelog_for(r, info.latest_version, e);
  ReleaseNotes notes = build_release_notes(r.highlights, r.body);
  info.release_notes = std::move(notes.notes);
  info.notes_summary = std::move(notes.summary);
  return info;
}

std::vector<std::string> candidate_urls(const UpdateInfo& info, const Endpoints& e) {
  std::vector<std::string> urls;
  for (const auto& u : info.download_urls) push_download_url(urls, u);
  if (info.download_url) push_download_url(urls, *info.download_url);
  if (info.asset_name) push_derived(urls, info.latest_version, *info.asset_name, e);
  return urls;
}

json::Ordered update_info_json(const UpdateInfo& i) {
  json::Ordered o;
  o["currentVersion"] = i.current_version;
  o["latestVersion"] = i.latest_version;
  o["hasUpdate"] = i.has_update;
  o["releaseUrl"] = i.release_url;
  o["changelogUrl"] = i.changelog_url;
  o["assetName"] = or_null(i.asset_name);
  o["downloadUrl"] = or_null(i.download_url);
  o["downloadUrls"] = i.download_urls;
  o["assetSha256"] = or_null(i.asset_sha256);
  o["assetSize"] = or_null(i.asset_size);
  o["installKind"] = i.install_kind;
  o["notesSummary"] = i.notes_summary;
  o["releaseNotes"] = i.release_notes;
  return o;
}

std::string progress_event_json(std::string_view stage, std::string_view message,
                                const UpdateInfo* info) {
  json::Ordered o;
  o["stage"] = stage;
  o["message"] = message;
  o["info"] = info ? update_info_json(*info) : json::Ordered(nullptr);
  return json::write_compact(o);
}

}  // namespace purrlin::updater
