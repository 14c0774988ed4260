#include "skills/install.h"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <system_error>
#include <thread>

#include "core/digest.h"
#include "core/files.h"
#include "core/http_client.h"
#include "core/screen_text.h"
#include "core/tasks.h"
#include "core/text.h"
#include "core/version.h"

namespace purrlin::skills {

namespace {

// The registry's texts that the menu shows, cleaned for the screen.
LocalText shown(const LocalText& texts) {
  LocalText out;
  for (const auto& [locale, t] : texts) out[locale] = text::clean_screen_text(t);
  return out;
}

constexpr std::string_view DEFAULT_SITE = "https://purrlin.app";
constexpr std::string_view DEFAULT_SOURCE_1 = "https://skills.purrlin.app/skills-cdn";
constexpr std::string_view DEFAULT_SOURCE_2 =
    "https://cnb.cool/purrlin/Purrlin/-/git/raw/skills-mirror/dist";
constexpr std::string_view DEFAULT_SOURCE_3 =
    "https://raw.githubusercontent.com/purrlin/purrlin-skills/main/dist";
constexpr size_t FETCH_MAX_BYTES = 2097152;
constexpr size_t PACK_MAX_BYTES = 524288;
constexpr std::string_view JOIN = "；";

std::string env_or(const char* name, std::string_view fallback) {
  const char* v = ::getenv(name);
  std::string_view chosen = (v && *v) ? std::string_view(v) : fallback;
  return std::string(text::trim(chosen));
}

std::string host_of(std::string_view url) {
  auto scheme = url.find("://");
  if (scheme != std::string_view::npos) url.remove_prefix(scheme + 3);
  url = url.substr(0, url.find_first_of("/?#"));
  if (auto at = url.rfind('@'); at != std::string_view::npos) url.remove_prefix(at + 1);
  if (!url.empty() && url.front() != '[') url = url.substr(0, url.find(':'));
  return std::string(url);
}

std::string strip_trailing_slashes(std::string s) {
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += JOIN;
    out += parts[i];
  }
  return out;
}

bool is_code_wrapper(char32_t c) {
  switch (c) {
    case U'\t':
    case U'\n':
    case U'\r':
    case U' ':
    case U'"':
    case U'\'':
    case U'`':
    case U'\u300C':
    case U'\u300D':
    case U'\u3010':
    case U'\u3011':
      return true;
    default:
      return false;
  }
}

std::string ascii_upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

bool is_code_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

bool is_hex64(std::string_view s) {
  return s.size() == 64 && std::ranges::all_of(s, [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

struct FoundRegistry {
  SkillRegistryDoc doc;
  size_t source = 0;
};

uint64_t system_seconds() {
  auto s = std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
               .count();
  return s < 0 ? 0 : static_cast<uint64_t>(s);
}

}  // namespace

std::vector<RegistrySource> skill_registry_sources() {
  std::string one = env_or("PURRLIN_SKILL_SOURCE_1", DEFAULT_SOURCE_1);
  std::string two = env_or("PURRLIN_SKILL_SOURCE_2", DEFAULT_SOURCE_2);
  std::string three = env_or("PURRLIN_SKILL_SOURCE_3", DEFAULT_SOURCE_3);
  return {{host_of(one), one}, {host_of(two), two}, {"github", three}};
}

std::string product_site_url() {
  return strip_trailing_slashes(env_or("PURRLIN_SITE_URL", DEFAULT_SITE));
}

std::vector<std::string> skill_source_prefixes() {
  return {"https://github.com/purrlin/purrlin-skills/", "https://cnb.cool/purrlin/"};
}

std::expected<std::string, std::string> fetch_text(const std::string& url, uint32_t connect_ms,
                                                   uint32_t transfer_ms,
                                                   const std::string& user_agent) {
  http_client::Request req;
  req.url = url;
  req.connect_timeout_s = 4;
  req.max_time_s = static_cast<long>((uint64_t{connect_ms} + transfer_ms + 999) / 1000);
  req.headers = {"User-Agent: " + user_agent, "Accept: application/json, text/plain, */*",
                 "Cache-Control: no-cache"};
  req.max_body_bytes = FETCH_MAX_BYTES;
  auto res = http_client::perform(req);
  if (!res) {
    if (res.error().kind == http_client::Failure::Kind::TooLarge)
      return std::unexpected("下载内容超过 2 MB 安全上限");
    std::string line(text::trim(res.error().message));
    if (line.empty()) return std::unexpected("下载失败，请检查网络或代理");
    return std::unexpected("下载失败: " + line);
  }
  if (!files::is_valid_utf8(res->body)) return std::unexpected("下载内容不是有效的 UTF-8 文本");
  return std::move(res->body);
}

std::string adoption_body(std::string_view id, std::string_view code) {
  json::Value body = {{"targetType", "skill"}, {"id", id}, {"shortCode", code}};
  return json::write_compact(body);
}

void report_skill_adoption(const std::string& endpoint, const std::string& user_agent,
                           std::string_view id, std::string_view code) {
  http_client::Request req;
  req.url = endpoint;
  req.method = "POST";
  req.connect_timeout_s = 2;
  req.max_time_s = 4;
  req.follow_redirects = false;
  req.headers = {"User-Agent: " + user_agent, "Content-Type: application/json",
                 "Accept: application/json"};
  req.body = adoption_body(id, code);
  req.max_body_bytes = 64ULL * 1024;
  (void)http_client::perform(req);
}

std::expected<std::string, std::string> normalize_skill_code(std::string_view pasted) {
  auto cps = text::decode_utf8(text::trim(pasted));
  size_t b = 0, e = cps.size();
  while (b < e && is_code_wrapper(cps[b])) ++b;
  while (e > b && is_code_wrapper(cps[e - 1])) --e;
  std::string kept =
      text::encode_utf8({cps.begin() + static_cast<long>(b), cps.begin() + static_cast<long>(e)});
  if (auto at = ascii_upper(kept).find("PLS-"); at != std::string::npos) {
    size_t end = at;
    while (end < kept.size() && is_code_char(kept[end])) ++end;
    kept = kept.substr(at, end - at);
  }
  std::string code = ascii_upper(kept);
  if (!code.starts_with("PLS-") || code.size() < 7 || code.size() > 40) {
    return std::unexpected("无效的技能码，请粘贴以 PLS- 开头的技能码（例如 PLS-DAILY-STATS）");
  }
  return code;
}

json::Ordered install_result_json(const SkillInstallResult& r) {
  json::Ordered o = json::Ordered::object();
  o["skill"] = meta_json(r.skill);
  o["updated"] = r.updated;
  o["mirrorUsed"] = r.mirror_used;
  o["installed"] = meta_list_json(r.installed);
  return o;
}

InstallOptions default_install_options(std::string app_version) {
  InstallOptions o;
  o.sources = skill_registry_sources();
  o.user_agent = version::user_agent_string(app_version);
  o.app_version = std::move(app_version);
  std::string endpoint = product_site_url() + "/api/v1/adopts";
  std::string ua = o.user_agent;
  o.report_adoption = [endpoint, ua](std::string id, std::string code) {
    try {
      std::thread([endpoint, ua, id = std::move(id), code = std::move(code)] {
        set_thread_name("nilo-skill-dl-ping");
        report_skill_adoption(endpoint, ua, id, code);
      }).detach();
    } catch (const std::system_error&) {
      // No thread, no report: it never matters to the installation.
    }
  };
  return o;
}

std::expected<SkillInstallResult, std::string> install_skill(SkillStore& store,
                                                             const InstallOptions& opt,
                                                             std::string_view pasted) {
  // 1. The code.
  auto code = normalize_skill_code(pasted);
  if (!code) return std::unexpected(code.error());

  // 2. The registry: the first source whose document reads.
  std::vector<std::string> failures;
  std::optional<FoundRegistry> found;
  for (size_t i = 0; i < opt.sources.size() && !found; ++i) {
    const auto& src = opt.sources[i];
    std::string url = strip_trailing_slashes(std::string(text::trim(src.base))) + "/registry.json";
    auto body = fetch_text(url, 3500, 6000, opt.user_agent);
    if (!body) {
      failures.push_back(src.label + ": " + body.error());
      continue;
    }
    auto doc = parse_registry_doc(*body);
    if (!doc) {
      failures.push_back(src.label + ": 索引解析失败(" + doc.error() + ")");
      continue;
    }
    if (doc->schema_version != 1) {
      failures.push_back(src.label + ": 索引版本不兼容");
      continue;
    }
    found = FoundRegistry{std::move(*doc), i};
  }
  if (!found) {
    return std::unexpected("无法连接技能仓库（已尝试官方与腾讯云 CNB 兜底：" + joined(failures) +
                           "）");
  }

  // 3. The entry.
  auto entry_it = std::ranges::find_if(found->doc.skills, [&](const SkillRegistryEntry& e) {
    return text::iequals_ascii(e.code, *code);
  });
  if (entry_it == found->doc.skills.end()) {
    return std::unexpected("未找到技能码 " + *code + "，请确认已复制完整官方技能码");
  }
  const SkillRegistryEntry& entry = *entry_it;
  std::string min_client = entry.min_client_version.value_or(opt.app_version);
  if (entry.api_version > 1) {
    return std::unexpected("该技能需要新版技能引擎（API v" + std::to_string(entry.api_version) +
                           "），请先更新 Purrlin 至 v" + min_client + " 及以上版本");
  }
  if (version::parse_version_triple(opt.app_version) < version::parse_version_triple(min_client)) {
    return std::unexpected("该技能需要 Purrlin v" + min_client + " 及以上版本（当前 v" +
                           opt.app_version + "），请先检查更新");
  }
  if (!entry.platforms.empty() && std::ranges::none_of(entry.platforms, [](const std::string& p) {
        return text::iequals_ascii(p, version::platform_word);
      })) {
    return std::unexpected("该技能暂不支持当前操作系统 (" + std::string(version::platform_word) +
                           ")");
  }
  for (const auto& p : entry.permissions) {
    if (!is_supported_permission(p)) return std::unexpected("技能声明了不受支持的权限: " + p);
  }
  std::string pack_file(text::trim(entry.pack_file));
  if (pack_file.empty() || pack_file.find("..") != std::string::npos || pack_file.front() == '/' ||
      pack_file.find('\\') != std::string::npos) {
    return std::unexpected("技能包路径不合法");
  }
  std::string expected_sha = text::ascii_lower(text::trim(entry.pack_sha256));
  if (!is_hex64(expected_sha)) return std::unexpected("技能清单缺少有效的 SHA-256 校验值");

  // 4. The pack: the registry's source first, then the others in table order.
  std::vector<size_t> order{found->source};
  for (size_t i = 0; i < opt.sources.size(); ++i)
    if (i != found->source) order.push_back(i);
  std::string relative = pack_file;
  while (!relative.empty() && relative.front() == '/') relative.erase(0, 1);
  failures.clear();
  std::optional<std::string> pack_text;
  std::string mirror;
  for (size_t i : order) {
    const auto& src = opt.sources[i];
    auto fail = [&](const std::string& why) { failures.push_back(src.label + ": " + why); };
    std::string url = strip_trailing_slashes(std::string(text::trim(src.base))) + "/" + relative;
    auto body = fetch_text(url, 4000, 10000, opt.user_agent);
    if (!body) {
      fail(body.error());
      continue;
    }
    if (body->size() > PACK_MAX_BYTES) {
      fail("技能包超过 512 KB 安全体积限制");
      continue;
    }
    std::string actual = digest::sha256_hex(*body);
    if (actual != expected_sha) {
      fail("技能包完整性校验失败（SHA-256 不匹配：期望 " + expected_sha.substr(0, 12) + "…，实际 " +
           actual.substr(0, 12) + "…）");
      continue;
    }
    auto pack = parse_skill_package(*body);
    if (!pack) {
      fail("技能包 JSON 解析失败: " + pack.error());
      continue;
    }
    if (pack->schema_version != 1) {
      fail("不支持的技能包格式版本");
      continue;
    }
    if (pack->id != entry.id || !text::iequals_ascii(pack->code, entry.code)) {
      fail("技能包内部 ID/技能码与清单不一致");
      continue;
    }
    if (text::trim(pack->bundle_html).empty()) {
      fail("技能包内容为空");
      continue;
    }
    pack_text = std::move(*body);
    mirror = src.label;
    break;
  }
  if (!pack_text) {
    return std::unexpected("下载技能包失败（已尝试官方与 CNB 兜底：" + joined(failures) + "）");
  }

  // 5. The store. The pack goes to a side name first and replaces the installed one only once the
  // index that describes it is saved, so a failed update leaves the old version working.
  std::string id = sanitize_skill_id(entry.id);
  if (id.empty()) return std::unexpected("技能 ID 无效");
  SkillInstallResult result;
  {
    auto lock = store.lock();
    fs::path target = store.pack_path(id);
    fs::path side = target;
    side.replace_extension("incoming");
    if (auto w = write_skill_file_atomically(side, *pack_text); !w) {
      return std::unexpected(w.error());
    }
    InstalledIndex index = store.load_index_for_change();
    auto old = std::ranges::find(index.skills, id, &InstalledSkillMeta::id);
    result.updated = old != index.skills.end();
    InstalledSkillMeta meta;
    meta.id = id;
    meta.code = ascii_upper(entry.code);
    meta.version = entry.version;
    meta.api_version = entry.api_version;
    meta.min_client_version = min_client;
    meta.author = text::clean_screen_text(entry.author);
    meta.official = entry.official;
    meta.enabled = result.updated ? old->enabled : true;
    meta.permissions = entry.permissions;
    meta.name = shown(entry.name);
    meta.tagline = shown(entry.tagline);
    meta.source_url = entry.source_url;
    meta.icon_svg = entry.icon_svg;
    meta.pack_sha256 = expected_sha;
    meta.installed_source = mirror;
    meta.installed_at = opt.now_seconds ? opt.now_seconds() : system_seconds();
    meta.window = entry.window;
    if (result.updated) {
      *old = meta;
    } else {
      index.skills.push_back(meta);
    }
    std::error_code ec;
    if (auto saved = store.save_index(index); !saved) {
      fs::remove(side, ec);
      return std::unexpected(saved.error());
    }
    fs::rename(side, target, ec);
    if (ec) {
      if (auto w = write_skill_file_atomically(target, *pack_text); !w) {
        return std::unexpected(w.error());
      }
      fs::remove(side, ec);
    }
    store.report_tracking(index.skills);
    result.skill = std::move(meta);
    result.installed = std::move(index.skills);
  }
  result.mirror_used = mirror;

  // 6. The adoption report.
  if (opt.report_adoption) opt.report_adoption(result.skill.id, result.skill.code);
  return result;
}

}  // namespace purrlin::skills
