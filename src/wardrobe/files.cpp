#include "wardrobe/files.h"

#include <atomic>
#include <system_error>

#include "cats/cat_id.h"
#include "core/files.h"
#include "core/text.h"

namespace purrlin::wardrobe {

namespace fs = std::filesystem;

namespace {

std::atomic<uint64_t> tmp_counter{0};

constexpr std::string_view THUMB_PREFIXES[] = {"data:image/webp;base64,", "data:image/png;base64,"};

bool is_thumb_data_url(std::string_view s) {
  for (auto p : THUMB_PREFIXES)
    if (s.starts_with(p)) return true;
  return false;
}

struct SideKind {
  std::string_view folder;
  std::string_view what;  // "skin assets" / "accessory spec"
};
constexpr SideKind SKINS{"wardrobe-skins", "skin assets"};
constexpr SideKind SPECS{"wardrobe-accessories", "accessory spec"};

std::expected<void, std::string> write_side(const SideKind& k, const fs::path& target,
                                            const json::Value& v) {
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  if (ec)
    return std::unexpected("Failed to create " + std::string(k.folder) + " dir: " + ec.message());
  auto r = files::atomic_write(target, json::write_compact(v), {.counter = &tmp_counter});
  if (!r) return std::unexpected("Failed to write " + std::string(k.what) + ": " + r.error());
  return {};
}

std::optional<json::Value> load_side(const fs::path& path) {
  auto bytes = files::read_file(path);
  if (!bytes || !files::is_valid_utf8(*bytes)) return std::nullopt;
  auto v = json::parse_value(*bytes);
  if (!v) return std::nullopt;
  return std::move(*v);
}

}  // namespace

fs::path skins_dir() {
  return files::app_data_dir() / SKINS.folder;
}
fs::path accessories_dir() {
  return files::app_data_dir() / SPECS.folder;
}
fs::path thumbs_dir() {
  return files::app_data_dir() / "wardrobe-thumbs";
}

fs::path skin_assets_path(std::string_view id) {
  return skins_dir() / (cats::normalize_cat_id(id) + ".json");
}
fs::path accessory_spec_path(std::string_view id) {
  return accessories_dir() / (cats::normalize_cat_id(id) + ".json");
}

std::expected<void, std::string> write_skin_assets(std::string_view id, const json::Value& v) {
  return write_side(SKINS, skin_assets_path(id), v);
}
std::expected<void, std::string> write_accessory_spec(std::string_view id, const json::Value& v) {
  return write_side(SPECS, accessory_spec_path(id), v);
}

void delete_skin_assets(std::string_view id) {
  std::error_code ec;
  fs::remove(skin_assets_path(id), ec);
}
void delete_accessory_spec(std::string_view id) {
  std::error_code ec;
  fs::remove(accessory_spec_path(id), ec);
}

json::Value load_skin_assets(std::string_view id) {
  return load_side(skin_assets_path(id)).value_or(json::Value::object());
}
json::Value load_wardrobe_accessory_spec(std::string_view id) {
  return load_side(accessory_spec_path(id)).value_or(nullptr);
}

std::optional<std::string> read_side_file(const fs::path& path) {
  auto r = files::read_file(path);
  if (!r) return std::nullopt;
  return *r;
}

void restore_side_file(const fs::path& path, const std::optional<std::string>& bytes) {
  std::error_code ec;
  if (!bytes) {
    fs::remove(path, ec);
    return;
  }
  (void)files::atomic_write(path, *bytes, {.counter = &tmp_counter});
}

std::string sanitize_thumb_key(std::string_view key) {
  std::string out;
  for (char c : key) {
    if (out.size() >= 96) break;
    char l = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    if ((l >= 'a' && l <= 'z') || (l >= '0' && l <= '9') || l == '_' || l == '-') out += l;
  }
  return out;
}

std::optional<fs::path> thumb_path(std::string_view key) {
  std::string k = sanitize_thumb_key(key);
  if (k.empty()) return std::nullopt;
  return thumbs_dir() / (k + ".thumb");
}

std::expected<void, std::string> save_wardrobe_thumb_file(std::string_view key,
                                                          std::string_view data_url) {
  std::string_view url = text::trim(data_url);
  if (!is_thumb_data_url(url))
    return std::unexpected(std::string("缩略图仅支持 data:image/webp 或 data:image/png"));
  if (url.size() > THUMB_MAX_BYTES)
    return std::unexpected(std::string("缩略图体积过大，超过 256 KB 限制"));
  auto path = thumb_path(key);
  if (!path) return std::unexpected(std::string("无效的缩略图 key"));
  std::error_code ec;
  fs::create_directories(path->parent_path(), ec);
  if (ec) return std::unexpected("Failed to create wardrobe-thumbs dir: " + ec.message());
  auto r = files::atomic_write(*path, url, {.counter = &tmp_counter, .sync = false});
  if (!r) return std::unexpected("Failed to write thumb: " + r.error());
  return {};
}

json::Value get_wardrobe_thumbs(const std::vector<std::string>& keys) {
  json::Value out = json::Value::object();
  for (size_t i = 0; i < keys.size() && i < THUMB_KEYS_MAX; ++i) {
    auto path = thumb_path(keys[i]);
    if (!path) continue;
    auto bytes = files::read_file(*path, THUMB_MAX_BYTES + 4096);
    if (!bytes || !files::is_valid_utf8(*bytes)) continue;
    std::string_view t = text::trim(*bytes);
    if (is_thumb_data_url(t)) out[keys[i]] = std::string(t);
  }
  return out;
}

void delete_thumbs_with_prefix(std::string_view prefix) {
  std::string p = sanitize_thumb_key(prefix);
  if (p.empty()) return;
  std::error_code ec;
  fs::directory_iterator it(thumbs_dir(), ec);
  if (ec) return;
  for (const auto& e : it) {
    std::string name = e.path().filename().string();
    if (name.starts_with(p)) {
      std::error_code rm;
      fs::remove(e.path(), rm);
    }
  }
}

}  // namespace purrlin::wardrobe
