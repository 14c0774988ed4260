// The native side's translations: the nine locale documents the pages use, flattened to dotted
// keys, and the rules that turn a language setting or the environment into a locale tag.
#pragma once

#include <array>
#include <initializer_list>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace purrlin::app {

inline constexpr std::array<std::string_view, 9> LOCALE_TAGS = {
    "zh-CN", "zh-TW", "en-US", "ja-JP", "ko-KR", "es-ES", "pt-BR", "ru-RU", "de-DE"};

using FlatTable = std::map<std::string, std::string, std::less<>>;

struct LocaleDocument {
  std::string_view tag;
  std::string_view json;  // empty when the document was not there at build time
};

// The documents embedded at build time, in LOCALE_TAGS order.
std::span<const LocaleDocument> embedded_locale_documents();

// Flattens one document: nested objects join their keys with ".", "_version" members are left out
// at any depth, values that are not strings are ignored. Nothing when the text is not JSON.
std::optional<FlatTable> flatten_locale_document(std::string_view text);

class LocaleTables {
 public:
  // An invalid document ends the process: the documents are ours and the build checks them.
  explicit LocaleTables(std::span<const LocaleDocument> docs);
  const FlatTable* table(std::string_view tag) const;
  // The current table, then English, then the key itself.
  std::string lookup(std::string_view tag, std::string_view key) const;

 private:
  std::map<std::string, FlatTable, std::less<>> tables_;
};

// Built from the embedded documents on first use, then shared read-only.
const LocaleTables& locale_tables();

// `language` is the setting as the caller has it; resolved afresh on every call.
std::string translate(std::string_view language, std::string_view key);
// The same with every "{name}" of the text replaced by its value.
std::string translate_with_params(
    std::string_view language, std::string_view key,
    std::initializer_list<std::pair<std::string_view, std::string_view>> params);
std::string tray_tooltip(std::string_view language);
// "auto" (any case) or blank: the environment's language; else its tag.
std::string resolve_locale(std::string_view language);
// LC_ALL, LC_MESSAGES, LANG in that order, skipping unset, blank, "C" and "POSIX"; else en-US.
std::string detect_system_language();

}  // namespace purrlin::app
