#include "agent/stale_hooks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/text.h"

namespace purrlin::agent {

namespace {

constexpr uintmax_t MAX_HOOK_FILE_BYTES = 2097152;
constexpr size_t MAX_COPILOT_FILES = 32;
constexpr size_t MAX_DEPTH = 256;
constexpr std::string_view BOM = "\xEF\xBB\xBF";

// ---- a JSON reader that keeps where each value and member lies in the text ----

struct Spanned {
  enum class Kind { Scalar, String, Array, Object } kind = Kind::Scalar;
  size_t begin = 0, end = 0;      // the value's bytes
  std::vector<std::string> keys;  // objects: member names in document order
  std::vector<size_t> starts;     // start of each member (its key) or element
  std::vector<Spanned> items;     // member values or elements
  json::Value value;              // the value itself (its members sorted, as a generic value)

  const Spanned* member(std::string_view key) const {
    for (size_t i = 0; i < keys.size(); ++i)
      if (keys[i] == key) return &items[i];
    return nullptr;
  }
  bool is_array() const { return kind == Kind::Array; }
  bool is_object() const { return kind == Kind::Object; }
};

class SpanReader {
 public:
  explicit SpanReader(std::string_view text) : t_(text) {}

  // Nothing for anything the strict reader would not take, and for a repeated key (which a
  // generic value cannot keep, so its meaning would be lost on rewriting).
  std::optional<Spanned> read() {
    auto v = value(0);
    skip_ws();
    if (!v || i_ != t_.size()) return std::nullopt;
    return v;
  }

 private:
  void skip_ws() {
    while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\n' || t_[i_] == '\r'))
      ++i_;
  }

  std::optional<Spanned> value(size_t depth) {
    if (depth > MAX_DEPTH) return std::nullopt;
    skip_ws();
    if (i_ >= t_.size()) return std::nullopt;
    Spanned s;
    s.begin = i_;
    char c = t_[i_];
    if (c == '{' || c == '[') {
      if (!container(s, depth)) return std::nullopt;
    } else if (c == '"') {
      s.kind = Spanned::Kind::String;
      auto str = string_token();
      if (!str) return std::nullopt;
      s.value = std::move(*str);
    } else {
      size_t from = i_;
      while (i_ < t_.size() &&
             std::string_view("+-.0123456789eEtruefalsn").find(t_[i_]) != std::string_view::npos)
        ++i_;
      if (i_ == from) return std::nullopt;
      s.value = json::Value::parse(t_.substr(from, i_ - from), nullptr, false);
      if (s.value.is_discarded()) return std::nullopt;
    }
    s.end = i_;
    return s;
  }

  bool container(Spanned& s, size_t depth) {
    const bool object = t_[i_] == '{';
    const char close = object ? '}' : ']';
    s.kind = object ? Spanned::Kind::Object : Spanned::Kind::Array;
    s.value = object ? json::Value::object() : json::Value::array();
    ++i_;
    skip_ws();
    if (i_ < t_.size() && t_[i_] == close) {
      ++i_;
      return true;
    }
    for (;;) {
      skip_ws();
      s.starts.push_back(i_);
      if (object) {
        if (i_ >= t_.size() || t_[i_] != '"') return false;
        auto key = string_token();
        if (!key || s.value.contains(*key)) return false;
        s.keys.push_back(*key);
        skip_ws();
        if (i_ >= t_.size() || t_[i_] != ':') return false;
        ++i_;
      }
      auto item = value(depth + 1);
      if (!item) return false;
      if (object)
        s.value[s.keys.back()] = item->value;
      else
        s.value.push_back(item->value);
      s.items.push_back(std::move(*item));
      skip_ws();
      if (i_ >= t_.size()) return false;
      if (t_[i_] == ',') {
        ++i_;
        continue;
      }
      if (t_[i_] != close) return false;
      ++i_;
      return true;
    }
  }

  std::optional<std::string> string_token() {
    size_t from = i_++;
    while (i_ < t_.size() && t_[i_] != '"') {
      if (static_cast<unsigned char>(t_[i_]) < 0x20) return std::nullopt;
      i_ += t_[i_] == '\\' ? 2 : 1;
    }
    if (i_ >= t_.size()) return std::nullopt;
    ++i_;
    auto v = json::Value::parse(t_.substr(from, i_ - from), nullptr, false);
    if (!v.is_string()) return std::nullopt;
    return v.get<std::string>();
  }

  std::string_view t_;
  size_t i_ = 0;
};

// ---- removing items from the text and from the value alike ----

struct Cut {
  size_t begin, end;
};

// Removes the marked items of a container: from the text (keeping the layout of what stays) and
// from `value`, the container's generic value.
void remove_items(const Spanned& c, const std::vector<bool>& remove, json::Value& value,
                  std::vector<Cut>& cuts) {
  const size_t n = c.items.size();
  auto kept_after = [&](size_t i) {
    for (size_t k = i + 1; k < n; ++k)
      if (!remove[k]) return true;
    return false;
  };
  if (std::none_of(remove.begin(), remove.end(), [](bool r) { return !r; })) {
    cuts.push_back({c.begin + 1, c.end - 1});  // "[]" or "{}" stays
  } else {
    for (size_t i = 0; i < n;) {
      if (!remove[i]) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j + 1 < n && remove[j + 1]) ++j;
      if (kept_after(j))
        cuts.push_back({c.starts[i], c.starts[j + 1]});  // the items and their commas
      else
        cuts.push_back({c.items[i - 1].end, c.items[j].end});  // the comma before them too
      i = j + 1;
    }
  }
  for (size_t k = n; k-- > 0;) {
    if (!remove[k]) continue;
    if (c.is_object())
      value.erase(c.keys[k]);
    else
      value.erase(k);
  }
}

size_t index_of(const Spanned& obj, std::string_view key) {
  for (size_t i = 0; i < obj.keys.size(); ++i)
    if (obj.keys[i] == key) return i;
  return obj.keys.size();
}

struct AgentRules {
  std::string_view name;
  std::vector<std::string_view> command_keys;
  std::vector<std::string_view> arrays;  // Cursor and Copilot: the arrays under "hooks"
};

const AgentRules& rules_of(HookAgent agent) {
  static const AgentRules ANTIGRAVITY{"Antigravity", {"command"}, {}};
  static const AgentRules CURSOR{"Cursor", {"command"}, {"preToolUse", "beforeSubmitPrompt"}};
  static const AgentRules COPILOT{
      "Copilot", {"command", "powershell", "bash"}, {"PreToolUse", "preToolUse"}};
  switch (agent) {
    case HookAgent::Antigravity:
      return ANTIGRAVITY;
    case HookAgent::Cursor:
      return CURSOR;
    case HookAgent::Copilot:
      break;
  }
  return COPILOT;
}

// Which entries of an array of entries are ours; nothing when none is.
std::optional<std::vector<bool>> own_entries(const Spanned& array, const AgentRules& rules) {
  std::vector<bool> remove(array.items.size(), false);
  bool any = false;
  for (size_t i = 0; i < array.items.size(); ++i) {
    remove[i] = is_own_hook_entry(array.items[i].value, rules.name, rules.command_keys);
    any = any || remove[i];
  }
  if (!any) return std::nullopt;
  return remove;
}

// Cursor and Copilot: entries directly in named arrays of the "hooks" object; an array emptied
// by the removal goes with its member.
bool clean_flat(const Spanned& root, json::Value& doc, const AgentRules& rules,
                std::vector<Cut>& cuts) {
  const Spanned* hooks = root.member("hooks");
  if (!hooks || !hooks->is_object()) return false;
  json::Value& hooks_value = doc["hooks"];
  std::vector<bool> drop_members(hooks->items.size(), false);
  bool changed = false;
  for (auto name : rules.arrays) {
    size_t k = index_of(*hooks, name);
    if (k == hooks->keys.size() || !hooks->items[k].is_array()) continue;
    const Spanned& array = hooks->items[k];
    auto remove = own_entries(array, rules);
    if (!remove) continue;
    changed = true;
    if (std::all_of(remove->begin(), remove->end(), [](bool r) { return r; }))
      drop_members[k] = true;
    else
      remove_items(array, *remove, hooks_value[std::string(name)], cuts);
  }
  if (std::find(drop_members.begin(), drop_members.end(), true) != drop_members.end())
    remove_items(*hooks, drop_members, hooks_value, cuts);
  return changed;
}

// Antigravity: under every member of the root, a "PreToolUse" array of groups whose "hooks"
// arrays hold the entries; a group emptied by the removal is dropped, and so is a "PreToolUse"
// left empty.
bool clean_grouped(const Spanned& root, json::Value& doc, const AgentRules& rules,
                   std::vector<Cut>& cuts) {
  bool changed = false;
  for (size_t m = 0; m < root.items.size(); ++m) {
    const Spanned& member = root.items[m];
    if (!member.is_object()) continue;
    size_t p = index_of(member, "PreToolUse");
    if (p == member.keys.size() || !member.items[p].is_array()) continue;
    const Spanned& groups = member.items[p];
    json::Value& member_value = doc[root.keys[m]];
    json::Value& groups_value = member_value["PreToolUse"];
    std::vector<bool> drop_groups(groups.items.size(), false);
    std::vector<Cut> inner;
    json::Value groups_after = groups_value;
    bool member_changed = false;
    for (size_t g = 0; g < groups.items.size(); ++g) {
      const Spanned& group = groups.items[g];
      const Spanned* entries = group.is_object() ? group.member("hooks") : nullptr;
      if (!entries || !entries->is_array()) continue;
      auto remove = own_entries(*entries, rules);
      if (!remove) continue;
      member_changed = true;
      if (std::all_of(remove->begin(), remove->end(), [](bool r) { return r; }))
        drop_groups[g] = true;
      else
        remove_items(*entries, *remove, groups_after[g]["hooks"], inner);
    }
    if (!member_changed) continue;
    changed = true;
    if (std::all_of(drop_groups.begin(), drop_groups.end(), [](bool d) { return d; })) {
      std::vector<bool> drop_member(member.items.size(), false);
      drop_member[p] = true;
      remove_items(member, drop_member, member_value, cuts);
      continue;
    }
    cuts.insert(cuts.end(), inner.begin(), inner.end());
    groups_value = std::move(groups_after);
    if (std::find(drop_groups.begin(), drop_groups.end(), true) != drop_groups.end())
      remove_items(groups, drop_groups, groups_value, cuts);
  }
  return changed;
}

std::string apply_cuts(std::string_view text, std::vector<Cut> cuts) {
  std::sort(cuts.begin(), cuts.end(), [](const Cut& a, const Cut& b) { return a.begin < b.begin; });
  std::string out;
  size_t from = 0;
  for (const auto& c : cuts) {
    out.append(text.substr(from, c.begin - from));
    from = c.end;
  }
  out.append(text.substr(from));
  return out;
}

// ---- careful file steps ----

bool write_new_file(const fs::path& path, std::string_view bytes, mode_t mode) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, mode) == 0;
  for (size_t off = 0; ok && off < bytes.size();) {
    ssize_t n = ::write(fd, bytes.data() + off, bytes.size() - off);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      ok = false;
    else
      off += static_cast<size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (!ok) ::unlink(path.c_str());
  return ok;
}

bool reads_back(const fs::path& path, std::string_view bytes) {
  auto now = files::read_file(path);
  return now && *now == bytes;
}

bool same_components(const fs::path& a, const fs::path& b) {
  auto parts = [](const fs::path& p) {
    std::vector<fs::path> out;
    for (const auto& part : p)
      if (!part.empty()) out.push_back(part);
    return out;
  };
  return parts(a) == parts(b);
}

std::string_view trim_blanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The executable path at the start of a command line and the text after it.
std::optional<std::pair<std::string, std::string_view>> split_executable(std::string_view s) {
  if (s.front() == '"') {
    size_t close = s.find('"', 1);
    if (close == std::string_view::npos) return std::nullopt;
    std::string path(s.substr(1, close - 1));
    if (path.find_first_of("$`") != std::string::npos) return std::nullopt;
    return std::pair{path, s.substr(close + 1)};
  }
  if (s.front() == '\'') {
    std::string path;
    for (size_t i = 1;;) {
      size_t q = s.find('\'', i);
      if (q == std::string_view::npos) return std::nullopt;
      path.append(s.substr(i, q - i));
      if (s.substr(q, 4) == "'\\''") {
        path.push_back('\'');
        i = q + 4;
      } else if (s.substr(q, 2) == "''") {
        path.push_back('\'');
        i = q + 2;
      } else {
        if (path.empty()) return std::nullopt;
        return std::pair{path, s.substr(q + 1)};
      }
    }
  }
  size_t end = s.find_first_of(" \t");
  std::string path(s.substr(0, end));
  if (path.empty() || path.find_first_of("\"$&';<>^`|") != std::string::npos) return std::nullopt;
  return std::pair{path, end == std::string_view::npos ? std::string_view() : s.substr(end)};
}

bool is_own_command(std::string_view command, std::string_view agent) {
  if (command.find_first_of("\r\n") != std::string_view::npos) return false;
  std::string_view s = trim_blanks(command);
  if (s.starts_with('&')) s = trim_blanks(s.substr(1));
  if (s.empty()) return false;
  auto split = split_executable(s);
  if (!split) return false;
  const auto& [path, rest] = *split;
  size_t slash = path.find_last_of("/\\");
  std::string_view base = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
  if (!text::iequals_ascii(base, "purrlin") && !text::iequals_ascii(base, "purrlin.exe"))
    return false;
  std::vector<std::string_view> words;
  for (size_t i = 0; i < rest.size();) {
    size_t from = rest.find_first_not_of(" \t", i);
    if (from == std::string_view::npos) break;
    size_t to = rest.find_first_of(" \t", from);
    words.push_back(
        rest.substr(from, to == std::string_view::npos ? std::string_view::npos : to - from));
    i = to == std::string_view::npos ? rest.size() : to;
  }
  if (words.size() != 3 || words[0] != "--hook" || words[1] != "--source") return false;
  std::string_view name = words[2];
  if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'') &&
      name.back() == name.front())
    name = name.substr(1, name.size() - 2);
  return text::iequals_ascii(name, agent);
}

}  // namespace

bool is_own_hook_entry(const json::Value& entry, std::string_view agent_name,
                       std::span<const std::string_view> command_keys) {
  if (!entry.is_object()) return false;
  if (auto type = entry.find("type"); type != entry.end() && *type != "command") return false;
  for (auto key : command_keys) {
    auto it = entry.find(std::string(key));
    if (it != entry.end() && it->is_string() && is_own_command(it->get<std::string>(), agent_name))
      return true;
  }
  return false;
}

bool hook_file_is_safe(const fs::path& home, const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return false;
  if (!S_ISREG(st.st_mode) || uintmax_t(st.st_size) > MAX_HOOK_FILE_BYTES) return false;
  for (fs::path p = path.parent_path();; p = p.parent_path()) {
    if (same_components(p, home)) return true;
    if (p.empty() || ::lstat(p.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return false;
    if (p == p.parent_path()) return false;
  }
}

fs::path sibling_scratch_path(const fs::path& path, std::string_view label,
                              std::string_view extension) {
  fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
  std::string name = path.has_filename()
                         ? text::encode_utf8(text::decode_utf8(path.filename().native()))
                         : std::string("hooks.json");
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                std::chrono::system_clock::now().time_since_epoch())
                .count();
  std::string stem = name + ".purrlin-" + std::string(label) + "-" + std::to_string(::getpid()) +
                     "-" + std::to_string(ns < 0 ? 0 : ns);
  const std::string ext = "." + std::string(extension);
  auto free = [](const fs::path& p) {
    std::error_code ec;
    return !fs::exists(fs::symlink_status(p, ec));
  };
  if (fs::path p = dir / (stem + ext); free(p)) return p;
  for (int i = 1; i <= 31; ++i)
    if (fs::path p = dir / (stem + "-").append(std::to_string(i)).append(ext); free(p)) return p;
  return dir / (stem + "-x" + ext);
}

std::expected<HookCleanup, CleanResult> plan_hook_cleanup(const fs::path& home,
                                                          const fs::path& path, HookAgent agent) {
  if (!hook_file_is_safe(home, path)) return std::unexpected(CleanResult::Skipped);
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return std::unexpected(CleanResult::Skipped);
  auto read = files::read_file(path);
  if (!read) return std::unexpected(CleanResult::Skipped);
  const std::string old_bytes = std::move(*read);
  std::string_view text = old_bytes;
  const bool bom = text.starts_with(BOM);
  if (bom) text.remove_prefix(BOM.size());
  if (!files::is_valid_utf8(text)) return std::unexpected(CleanResult::Skipped);

  // The strict reader and ours must agree on an object before anything is cut.
  auto strict = json::parse_strict(text);
  if (!strict || !strict->is_object()) return std::unexpected(CleanResult::Skipped);
  auto root = SpanReader(text).read();
  if (!root || !root->is_object() || root->value != json::to_value(*strict))
    return std::unexpected(CleanResult::Skipped);

  const AgentRules& rules = rules_of(agent);
  json::Value doc = root->value;
  std::vector<Cut> cuts;
  bool changed = agent == HookAgent::Antigravity ? clean_grouped(*root, doc, rules, cuts)
                                                 : clean_flat(*root, doc, rules, cuts);
  if (!changed) return std::unexpected(CleanResult::Unchanged);

  const std::string new_text = apply_cuts(text, std::move(cuts));
  auto reread = json::Value::parse(new_text, nullptr, false);
  if (reread.is_discarded() || reread != doc) return std::unexpected(CleanResult::Skipped);
  return HookCleanup{old_bytes, (bom ? std::string(BOM) : std::string()) + new_text,
                     st.st_mode & 0777};
}

CleanResult commit_hook_cleanup(const fs::path& path, const HookCleanup& plan) {
  const std::string& old_bytes = plan.old_bytes;
  const mode_t mode = plan.mode;
  const fs::path scratch = sibling_scratch_path(path, "fix", "tmp");
  if (!write_new_file(scratch, plan.new_bytes, mode)) return CleanResult::Skipped;
  if (!reads_back(path, old_bytes)) {  // changed meanwhile: theirs wins
    ::unlink(scratch.c_str());
    return CleanResult::Skipped;
  }
  const fs::path backup = sibling_scratch_path(path, "backup", "bak");
  if (!write_new_file(backup, old_bytes, mode) || !reads_back(backup, old_bytes)) {
    ::unlink(scratch.c_str());
    ::unlink(backup.c_str());
    return CleanResult::Skipped;
  }
  if (::rename(scratch.c_str(), path.c_str()) != 0) {
    ::unlink(scratch.c_str());
    return CleanResult::Skipped;
  }
  return CleanResult::Cleaned;
}

CleanResult clean_agent_hook_file(const fs::path& home, const fs::path& path, HookAgent agent) {
  auto plan = plan_hook_cleanup(home, path, agent);
  return plan ? commit_hook_cleanup(path, *plan) : plan.error();
}

void cleanup_stale_agent_hooks(const fs::path& home) {
  clean_agent_hook_file(home, home / ".gemini" / "config" / "hooks.json", HookAgent::Antigravity);
  clean_agent_hook_file(home, home / ".cursor" / "hooks.json", HookAgent::Cursor);
  std::error_code ec;
  fs::directory_iterator it(home / ".copilot" / "hooks", ec);
  if (ec) return;
  size_t seen = 0;
  for (; it != fs::directory_iterator() && seen < MAX_COPILOT_FILES; it.increment(ec)) {
    if (ec) break;
    const fs::path& p = it->path();
    if (!text::iequals_ascii(p.extension().native(), ".json")) continue;
    ++seen;
    clean_agent_hook_file(home, p, HookAgent::Copilot);
  }
}

void cleanup_stale_agent_hooks() {
  const char* home = std::getenv("HOME");
  if (!home || !*home) return;
  cleanup_stale_agent_hooks(fs::path(home));
}

}  // namespace purrlin::agent
