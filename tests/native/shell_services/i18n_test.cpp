#include "app/i18n.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "app/tray.h"
#include "env_guard.h"

using namespace purrlin::app;

namespace {

const char* FIXTURE_EN = R"({
  "_version": 1,
  "meta": {"name": "English", "code": "en-US"},
  "tray": {"tooltip": "Purrlin", "pause_guard": "Paused", "only_en": "English only"},
  "agent": {"status": {"thinking": "Thinking", "_version": 7}, "count": 3, "list": ["x"]}
})";
const char* FIXTURE_DE =
    R"({"_version": 1, "tray": {"pause_guard": "Pausiert", "pause_guard": "Pause"}})";

TEST(LocaleFlatten, DottedKeysWithoutVersionsOrNonStrings) {
  auto flat = flatten_locale_document(FIXTURE_EN);
  ASSERT_TRUE(flat);
  EXPECT_EQ(flat->at("meta.code"), "en-US");
  EXPECT_EQ(flat->at("agent.status.thinking"), "Thinking");
  for (const auto& [key, text] : *flat) {
    EXPECT_EQ(key.find("_version"), std::string::npos) << key;
  }
  EXPECT_FALSE(flat->contains("agent.count"));
  EXPECT_FALSE(flat->contains("agent.list"));
  EXPECT_FALSE(flatten_locale_document("{\"tray\": "));
}

TEST(LocaleTables, CurrentThenEnglishThenKey) {
  LocaleDocument docs[] = {{"en-US", FIXTURE_EN}, {"de-DE", FIXTURE_DE}, {"ja-JP", ""}};
  LocaleTables t(docs);
  EXPECT_EQ(t.lookup("de-DE", "tray.pause_guard"), "Pause");  // the later duplicate wins
  EXPECT_EQ(t.lookup("de-DE", "tray.only_en"), "English only");
  EXPECT_EQ(t.lookup("ja-JP", "tray.tooltip"), "Purrlin");
  EXPECT_EQ(t.lookup("de-DE", "no.such.key"), "no.such.key");
}

TEST(LocaleResolve, SettingAndEnvironment) {
  struct Case {
    const char* language;
    std::optional<std::string> lc_all, lc_messages, lang;
    const char* want;
  };
  const Case cases[] = {
      {"auto", "C", std::nullopt, "ko_KR.UTF-8", "ko-KR"},
      {"auto", "", "es_ES", std::nullopt, "es-ES"},
      {"  AUTO ", "posix", " ", "de_DE@euro", "de-DE"},
      {"", std::nullopt, std::nullopt, "zh_TW.UTF-8", "zh-TW"},
      {"auto", std::nullopt, std::nullopt, std::nullopt, "en-US"},
      {"auto", "C", "POSIX", "C", "en-US"},
      {"auto", std::nullopt, std::nullopt, "C.UTF-8", "en-US"},
      {"auto", "POSIX", std::nullopt, "zh_CN.UTF-8", "zh-CN"},
      {"ja-JP", std::nullopt, std::nullopt, "ko_KR.UTF-8", "ja-JP"},
      {"pt_PT", std::nullopt, std::nullopt, std::nullopt, "pt-BR"},
      {"fr-FR", std::nullopt, std::nullopt, "de_DE", "en-US"},
  };
  for (const auto& c : cases) {
    EnvGuard env;
    env.set("LC_ALL", c.lc_all);
    env.set("LC_MESSAGES", c.lc_messages);
    env.set("LANG", c.lang);
    EXPECT_EQ(resolve_locale(c.language), c.want) << "language '" << c.language << "'";
  }
}

// The documents the pages ship with, as the native side embeds them.
class EmbeddedLocales : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& d : embedded_locale_documents()) {
      if (d.json.empty()) FAIL() << "locale document " << d.tag << " is not embedded";
    }
  }
};

std::multiset<std::string> placeholders(const std::string& text) {
  static const std::regex re(R"(\{[A-Za-z0-9_]+\})");
  std::multiset<std::string> out;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator();
       ++it)
    out.insert(it->str());
  return out;
}

// The native side and the pages read the same documents: every language carries every English key
// with the same placeholders, and nothing else.
TEST_F(EmbeddedLocales, SameKeysAndPlaceholdersInEveryLanguage) {
  const auto& tables = locale_tables();
  const FlatTable* en = tables.table("en-US");
  ASSERT_TRUE(en);
  for (std::string_view tag : LOCALE_TAGS) {
    const FlatTable* t = tables.table(tag);
    ASSERT_TRUE(t) << tag;
    EXPECT_EQ(t->at("meta.code"), tag);
    EXPECT_FALSE(t->contains("_version"));
    for (const auto& [key, text] : *en) {
      auto it = t->find(key);
      if (it == t->end()) {
        ADD_FAILURE() << tag << " lacks " << key;
        continue;
      }
      EXPECT_EQ(placeholders(it->second), placeholders(text)) << tag << " " << key;
    }
    for (const auto& [key, text] : *t) EXPECT_TRUE(en->contains(key)) << tag << " adds " << key;
  }
}

TEST_F(EmbeddedLocales, TrayTexts) {
  const std::pair<const char*, const char*> paused[] = {
      {"zh-CN", "暂停监听并隐藏（游戏反作弊护航）"},
      {"zh-TW", "暫停監聽並隱藏（遊戲反作弊護航）"},
      {"en-US", "Pause Hooks & Hide (Anti-Cheat Safe)"},
      {"ja-JP", "入力監視を一時停止して隠す（アンチチート対策）"},
      {"ko-KR", "입력 감지 일시정지 및 숨기기 (안티치트 보호)"},
      {"es-ES", "Pausar detección y ocultar (Anti-Cheat)"},
      {"pt-BR", "Pausar hooks e ocultar (Anti-Cheat)"},
      {"ru-RU", "Пауза и скрытие (Для античита)"},
      {"de-DE", "Hooks pausieren & ausblenden (Anti-Cheat)"},
  };
  for (const auto& [tag, text] : paused) {
    EXPECT_EQ(translate(tag, "tray.pause_guard"), text) << tag;
    EXPECT_EQ(tray_tooltip_text(tag, false), "Purrlin") << tag;
    EXPECT_EQ(tray_tooltip_text(tag, true), std::string("Purrlin (") + text + ")") << tag;
  }
  EXPECT_EQ(translate("auto", "no.such.key"), "no.such.key");
}

TEST_F(EmbeddedLocales, UpdateToastsWithTheirVersion) {
  struct Case {
    const char* tag;
    const char* checking;
    const char* available;
    const char* up_to_date;
  } cases[] = {
      {"zh-CN", "🔍 正在检查新版本...", "发现新版本 v5.3.0", "已是最新版本 v5.3.0"},
      {"zh-TW", "🔍 正在檢查新版本...", "發現新版本 v5.3.0", "已是最新版本 v5.3.0"},
      {"en-US", "🔍 Checking for updates...", "New version v5.3.0 available", "Up to date (v5.3.0)"},
      {"ja-JP", "🔍 アップデートを確認中...", "新しいバージョン v5.3.0 があります",
       "最新バージョンです (v5.3.0)"},
      {"ko-KR", "🔍 업데이트 확인 중...", "새 버전 v5.3.0 출시됨", "최신 버전입니다 (v5.3.0)"},
      {"es-ES", "🔍 Buscando actualizaciones...", "Nueva versión v5.3.0 disponible",
       "Actualizado (v5.3.0)"},
      {"pt-BR", "🔍 Verificando atualizações...", "Nova versão v5.3.0 disponível",
       "Atualizado (v5.3.0)"},
      {"ru-RU", "🔍 Проверка обновлений...", "Доступна новая версия v5.3.0",
       "У вас последняя версия (v5.3.0)"},
      {"de-DE", "🔍 Suche nach Updates...", "Neue Version v5.3.0 verfügbar",
       "Auf dem neuesten Stand (v5.3.0)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(translate(c.tag, "toast.checking"), c.checking);
    EXPECT_EQ(translate_with_params(c.tag, "toast.available", {{"ver", "5.3.0"}}), c.available);
    EXPECT_EQ(translate_with_params(c.tag, "toast.up_to_date", {{"ver", "5.3.0"}}), c.up_to_date);
  }
  // Every mark is replaced, a value holding the mark's own text is not read again.
  EXPECT_EQ(translate_with_params("en-US", "toast.available", {{"ver", "{ver}"}}),
            "New version v{ver} available");
}

}  // namespace
