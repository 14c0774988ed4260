#include "app/i18n.h"

#include <cstdlib>
#include <optional>

#include "core/files.h"
#include "core/json.h"
#include "core/log.h"
#include "core/text.h"
#include "settings/normalize.h"

namespace purrlin::app {

namespace {

void flatten(const json::Value& v, const std::string& key, FlatTable& out) {
  if (v.is_object()) {
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (it.key() == "_version") continue;
      flatten(it.value(), key.empty() ? it.key() : key + "." + it.key(), out);
    }
  } else if (v.is_string()) {
    out[key] = v.get<std::string>();
  }
}

}  // namespace

std::optional<FlatTable> flatten_locale_document(std::string_view text) {
  auto v = json::Value::parse(text, nullptr, /*allow_exceptions=*/false);
  if (v.is_discarded()) return std::nullopt;
  FlatTable out;
  flatten(v, "", out);
  return out;
}

LocaleTables::LocaleTables(std::span<const LocaleDocument> docs) {
  for (const auto& doc : docs) {
    // A document missing from the build leaves its table empty, so lookups fall back to English.
    if (doc.json.empty()) {
      tables_.emplace(std::string(doc.tag), FlatTable{});
      continue;
    }
    auto flat = flatten_locale_document(doc.json);
    if (!flat) fatal("embedded locale JSON must be valid");
    tables_.insert_or_assign(std::string(doc.tag), std::move(*flat));
  }
}

const FlatTable* LocaleTables::table(std::string_view tag) const {
  auto it = tables_.find(tag);
  return it == tables_.end() ? nullptr : &it->second;
}

std::string LocaleTables::lookup(std::string_view tag, std::string_view key) const {
  for (std::string_view t : {tag, std::string_view("en-US")}) {
    if (const FlatTable* tab = table(t)) {
      if (auto it = tab->find(key); it != tab->end()) return it->second;
    }
  }
  return std::string(key);
}

const LocaleTables& locale_tables() {
  static const LocaleTables tables(embedded_locale_documents());
  return tables;
}

std::string detect_system_language() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* raw = std::getenv(name);
    if (raw == nullptr || !files::is_valid_utf8(raw)) continue;
    std::string_view v = text::trim(raw);
    if (v.empty() || text::iequals_ascii(v, "C") || text::iequals_ascii(v, "POSIX")) continue;
    return settings::map_locale_tag(v);
  }
  return "en-US";
}

std::string resolve_locale(std::string_view language) {
  std::string_view v = text::trim(language);
  if (v.empty() || text::iequals_ascii(v, "auto")) return detect_system_language();
  return settings::map_locale_tag(v);
}

std::string translate(std::string_view language, std::string_view key) {
  return locale_tables().lookup(resolve_locale(language), key);
}

std::string translate_with_params(
    std::string_view language, std::string_view key,
    std::initializer_list<std::pair<std::string_view, std::string_view>> params) {
  std::string out = translate(language, key);
  for (const auto& [name, value] : params) {
    const std::string mark = "{" + std::string(name) + "}";
    for (size_t at = out.find(mark); at != std::string::npos;
         at = out.find(mark, at + value.size()))
      out.replace(at, mark.size(), value);
  }
  return out;
}

std::string tray_tooltip(std::string_view language) {
  return translate(language, "tray.tooltip");
}

}  // namespace purrlin::app
