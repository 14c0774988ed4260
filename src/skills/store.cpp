#include "skills/store.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <system_error>
#include <utility>

#include "core/digest.h"
#include "core/files.h"
#include "core/text.h"

namespace purrlin::skills {

namespace {

std::string os_error(const std::error_code& ec) {
  return ec.message();
}

// Never through a symlink; `fresh` makes a new file and fails on anything standing at the name.
std::expected<void, std::string> write_plain(const fs::path& path, std::string_view bytes,
                                             bool fresh) {
  auto w = files::write_direct(path, bytes, fresh);
  if (!w) return std::unexpected(std::strerror(w.error()));
  return {};
}

struct IndexRead {
  InstalledIndex index;
  std::optional<std::string> unreadable;  // why an existing file did not read
  bool transient = false;
};

std::expected<InstalledIndex, std::string> index_from_bytes(std::string_view bytes) {
  if (!files::is_valid_utf8(bytes)) return std::unexpected("not UTF-8");
  return parse_installed_index(bytes);
}

IndexRead read_index(const fs::path& path) {
  auto bytes = files::read_file(path);
  if (!bytes) {
    if (bytes.error().kind == files::ReadError::Missing) return {};
    return {{}, bytes.error().message, bytes.error().kind == files::ReadError::Failed};
  }
  auto parsed = index_from_bytes(*bytes);
  if (!parsed) return {{}, parsed.error()};
  return {std::move(*parsed)};
}

}  // namespace

std::string sanitize_skill_id(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (out.size() >= 64) break;
    if (c >= 'A' && c <= 'Z') {
      out += static_cast<char>(c - 'A' + 'a');
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-') {
      out += c;
    }
  }
  return out;
}

std::expected<void, std::string> write_skill_file_atomically(const fs::path& path,
                                                             std::string_view bytes) {
  std::error_code ec;
  if (path.has_parent_path()) {
    fs::create_directories(path.parent_path(), ec);
    if (ec) return std::unexpected("无法创建技能目录: " + os_error(ec));
  }
  fs::path tmp = path;
  tmp.replace_extension("tmp");
  // What a crash left, or a planted link, goes; the temporary is then created afresh.
  ::unlink(tmp.c_str());
  if (auto w = write_plain(tmp, bytes, true); !w) {
    return std::unexpected("写入技能临时文件失败: " + w.error());
  }
  fs::rename(tmp, path, ec);
  if (!ec) return {};
  if (auto w = write_plain(path, bytes, false); !w) {
    return std::unexpected("写入技能文件失败: " + w.error());
  }
  fs::remove(tmp, ec);
  return {};
}

bool any_enabled_skill_needs_daily_stats(const std::vector<InstalledSkillMeta>& list) {
  return std::ranges::any_of(list, [](const InstalledSkillMeta& m) {
    return m.enabled &&
           std::ranges::find(m.permissions, "activity.daily_stats") != m.permissions.end();
  });
}

const InstalledSkillMeta* reminder_skill(const std::vector<InstalledSkillMeta>& list) {
  auto has = [](const InstalledSkillMeta& m, std::string_view p) {
    return std::ranges::find(m.permissions, p) != m.permissions.end();
  };
  for (const auto& m : list)
    if (m.enabled && has(m, "pet.reminder") && has(m, "activity.daily_stats")) return &m;
  return nullptr;
}

SkillStore::SkillStore(fs::path dir) : dir_(std::move(dir)) {}

fs::path SkillStore::pack_path(std::string_view id) const {
  return dir_ / "packs" / (sanitize_skill_id(id) + ".plskill.json");
}

fs::path SkillStore::storage_path(std::string_view id) const {
  return dir_ / "storage" / (sanitize_skill_id(id) + ".json");
}

InstalledIndex SkillStore::load_index() {
  return read_index(index_path()).index;
}

void SkillStore::Lock::unlock() {
  if (!held_.owns_lock()) return;
  auto untold = std::exchange(store_->set_aside_untold_, {});
  held_.unlock();
  if (store_->set_aside_)
    for (const auto& aside : untold) store_->set_aside_(aside);
}

InstalledIndex SkillStore::load_index_for_change() {
  auto read = read_index(index_path());
  if (!read.unreadable || read.transient) return std::move(read.index);
  auto settled =
      files::set_aside_unless_it_settles(index_path(), files::reads_with(index_from_bytes));
  if (settled.bytes) return index_from_bytes(*settled.bytes).value();
  if (settled.aside) set_aside_untold_.push_back(*settled.aside);
  return {};
}

std::expected<void, std::string> SkillStore::save_index(const InstalledIndex& index) {
  std::string text;
  try {
    text = json::write_pretty(index_json(index));
  } catch (const std::exception& e) {
    return std::unexpected(std::string("序列化技能列表失败: ") + e.what());
  }
  std::error_code ec;
  if (fs::is_regular_file(index_path(), ec)) files::copy_to_backup(index_path());
  return write_skill_file_atomically(index_path(), text);
}

void SkillStore::report_tracking(const std::vector<InstalledSkillMeta>& list) {
  if (tracking_) tracking_(any_enabled_skill_needs_daily_stats(list));
}

std::vector<InstalledSkillMeta> SkillStore::list() {
  auto l = lock();
  return load_index().skills;
}

std::optional<InstalledSkillMeta> SkillStore::find(std::string_view id) {
  std::string want = sanitize_skill_id(id);
  auto l = lock();
  for (auto& m : load_index().skills) {
    if (m.id == want) return std::move(m);
  }
  return std::nullopt;
}

std::expected<std::vector<InstalledSkillMeta>, std::string> SkillStore::set_enabled(
    std::string_view id, bool enabled) {
  std::string want = sanitize_skill_id(id);
  auto l = lock();
  InstalledIndex index = load_index();
  auto it = std::ranges::find(index.skills, want, &InstalledSkillMeta::id);
  if (it == index.skills.end()) return std::unexpected("未找到指定技能");
  it->enabled = enabled;
  if (auto saved = save_index(index); !saved) return std::unexpected(saved.error());
  report_tracking(index.skills);
  return index.skills;
}

std::expected<std::vector<InstalledSkillMeta>, std::string> SkillStore::uninstall(
    std::string_view id) {
  std::string want = sanitize_skill_id(id);
  auto l = lock();
  InstalledIndex index = load_index_for_change();
  std::erase_if(index.skills, [&](const InstalledSkillMeta& m) { return m.id == want; });
  if (auto saved = save_index(index); !saved) return std::unexpected(saved.error());
  std::error_code ec;
  fs::remove(pack_path(want), ec);
  fs::remove(storage_path(want), ec);
  report_tracking(index.skills);
  return index.skills;
}

std::expected<SkillPackage, std::string> SkillStore::load_package(std::string_view id) {
  std::string want = sanitize_skill_id(id);
  auto l = lock();
  auto index = load_index();
  auto it = std::ranges::find(index.skills, want, &InstalledSkillMeta::id);
  if (it == index.skills.end()) return std::unexpected("技能未安装");
  auto bytes = files::read_file(pack_path(want));
  if (!bytes) return std::unexpected("读取本地技能包失败: " + bytes.error().message);
  if (!files::is_valid_utf8(*bytes)) {
    return std::unexpected("读取本地技能包失败: stream did not contain valid UTF-8");
  }
  if (digest::sha256_hex(*bytes) != it->pack_sha256) {
    return std::unexpected("本地技能包已被修改或损坏，请重新安装");
  }
  auto pack = parse_skill_package(*bytes);
  if (!pack) return std::unexpected("解析本地技能包失败: " + pack.error());
  // A skill runs with what its manifest asks for only as far as installation granted it.
  if (pack->manifest.is_object()) {
    json::Value granted = json::Value::array();
    const auto& asked = pack->manifest["permissions"];
    if (asked.is_array()) {
      for (const auto& p : asked) {
        if (p.is_string() &&
            std::ranges::find(it->permissions, p.get<std::string>()) != it->permissions.end())
          granted.push_back(p);
      }
    }
    pack->manifest["permissions"] = std::move(granted);
  }
  return pack;
}

std::expected<json::Value, std::string> parse_skill_storage(std::string_view text) {
  auto doc = json::parse_strict(text);
  if (!doc) return std::unexpected(doc.error());
  if (!doc->is_object()) return std::unexpected(json::invalid_type(*doc, "a map"));
  return json::to_value(*doc);
}

namespace {

std::expected<std::string, std::string> storage_key(std::string_view key) {
  std::string_view k = text::trim(key);
  if (k.empty() || k.size() > STORAGE_KEY_MAX_BYTES) return std::unexpected("无效的存储键名");
  return std::string(k);
}

json::Value read_storage(const fs::path& path) {
  auto bytes = files::read_file(path);
  if (!bytes || !files::is_valid_utf8(*bytes)) return json::Value::object();
  auto doc = parse_skill_storage(*bytes);
  return doc ? std::move(*doc) : json::Value::object();
}

}  // namespace

std::expected<json::Value, std::string> SkillStore::storage_get(std::string_view id,
                                                                std::string_view key) {
  auto k = storage_key(key);
  if (!k) return std::unexpected(k.error());
  auto l = lock();
  json::Value doc = read_storage(storage_path(id));
  auto it = doc.find(*k);
  return it == doc.end() ? json::Value() : *it;
}

std::expected<void, std::string> SkillStore::storage_set(std::string_view id, std::string_view key,
                                                         const json::Value& value) {
  auto k = storage_key(key);
  if (!k) return std::unexpected(k.error());
  auto l = lock();
  json::Value doc = read_storage(storage_path(id));
  if (value.is_null()) {
    doc.erase(*k);
  } else {
    doc[*k] = value;
  }
  std::string text;
  try {
    text = json::write_compact(doc);
  } catch (const std::exception& e) {
    return std::unexpected(std::string("序列化技能配置失败: ") + e.what());
  }
  if (text.size() > STORAGE_MAX_BYTES) return std::unexpected("技能本地存储超出 64 KB 上限");
  return write_skill_file_atomically(storage_path(id), text);
}

}  // namespace purrlin::skills
