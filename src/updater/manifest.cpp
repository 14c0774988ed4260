#include "updater/manifest.h"

#include "core/json_record.h"
#include "core/text.h"
#include "core/version.h"
#include "updater/release_notes.h"

namespace purrlin::updater {

namespace {

using json::field;
using json::Record;

constexpr json::FieldOptions REQUIRED{.required = true};

const Record<GhAsset>& asset_record() {
  using A = GhAsset;
  static const Record<A> r{"struct GhAsset",
                           {
                               field("name", &A::name, REQUIRED),
                               field("browser_download_url", &A::browser_download_url, REQUIRED),
                               field("mirror_urls", &A::mirror_urls),
                               field("size", &A::size),
                               field("digest", &A::digest),
                           }};
  return r;
}

const Record<GhRelease>& release_record() {
  using R = GhRelease;
  static const Record<R> r{
      "struct GhRelease",
      {
          field("tag_name", &R::tag_name, REQUIRED),
          field("html_url", &R::html_url),
          field("changelog_url", &R::changelog_url),
          field("body", &R::body),
          field("highlights", &R::highlights),
          field("assets", &R::assets, json::list_of(json::record_codec(asset_record()))),
      }};
  return r;
}

const Record<UpdateInfo>& info_record() {
  using I = UpdateInfo;
  static const Record<I> r{"struct UpdateInfo",
                           {
                               field("currentVersion", &I::current_version),
                               field("latestVersion", &I::latest_version),
                               field("hasUpdate", &I::has_update),
                               field("releaseUrl", &I::release_url),
                               field("changelogUrl", &I::changelog_url),
                               field("assetName", &I::asset_name),
                               field("downloadUrl", &I::download_url),
                               field("downloadUrls", &I::download_urls),
                               field("assetSha256", &I::asset_sha256),
                               field("assetSize", &I::asset_size),
                               field("installKind", &I::install_kind),
                               field("notesSummary", &I::notes_summary),
                               field("releaseNotes", &I::release_notes),
                           }};
  return r;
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
  for (const auto& prefix : e.download_prefixes()) {
    std::string url = prefix;
    url += '/';
    url += path;
    url += '/';
    url += n;
    push_download_url(urls, url);
  }
}

}  // namespace

std::expected<GhRelease, std::string> parse_gh_release(std::string_view text) {
  return json::parse_record(text, release_record());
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
  return json::write_record(i, info_record());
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
