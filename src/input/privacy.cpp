#include "input/privacy.h"

#include <algorithm>
#include <array>

#include "core/clock.h"

namespace purrlin::input {

namespace {

constexpr std::array<std::string_view, 4> ROLE_WORDS{"secure", "安全", "密码", "密碼"};
constexpr std::array<std::string_view, 9> LABEL_PARTS{
    "密码",   "口令",       "パスワード", "비밀번호",     "암호",
    "пароль", "contraseña", "contrasena", "mot de passe",
};
constexpr std::array<std::string_view, 10> LABEL_WORDS{
    "password", "passcode", "passwd",   "passphrase", "pwd",
    "pin",      "senha",    "passwort", "kennwort",   "clave",
};
constexpr std::array<std::string_view, 35> EXCLUSIONS{
    "搜索",     "查找",      "地址",    "网址",    "验证码",  "动态码", "短信",
    "图形码",   "备注",      "标题",    "正文",    "评论",    "聊天",   "消息",
    "search",   "find",      "address", "url",     "captcha", "otp",    "sms",
    "filter",   "query",     "chat",    "message", "comment", "editor", "console",
    "terminal", "pesquisar", "buscar",  "suche",   "поиск",   "検索",   "검색",
};

constexpr std::array<std::string_view, 34> BROWSERS{
    "com.apple.safari",
    "com.apple.safaritechnologypreview",
    "com.google.chrome",
    "com.google.chrome.beta",
    "com.google.chrome.dev",
    "com.google.chrome.canary",
    "org.chromium.chromium",
    "com.microsoft.edgemac",
    "com.microsoft.edgemac.beta",
    "com.microsoft.edgemac.dev",
    "com.microsoft.edgemac.canary",
    "org.mozilla.firefox",
    "org.mozilla.firefoxdeveloperedition",
    "org.mozilla.nightly",
    "net.waterfox.waterfox",
    "org.mozilla.librewolf",
    "org.mozilla.floorp",
    "app.zen-browser.zen",
    "com.brave.browser",
    "com.brave.browser.beta",
    "com.brave.browser.nightly",
    "com.operasoftware.opera",
    "com.operasoftware.operagx",
    "com.vivaldi.vivaldi",
    "company.thebrowser.browser",
    "company.thebrowser.dia",
    "ai.perplexity.comet",
    "com.kagi.kagimacos",
    "ru.yandex.desktop.yandex-browser",
    "com.tencent.qqbrowser",
    "com.alibaba.quark",
    "com.bytedance.doubao",
    "com.360.browser",
    "org.torproject.torbrowser",
};

constexpr size_t MAX_LABEL_CHARS = 65;
constexpr size_t MAX_TEXT_BYTES = 511;
constexpr size_t TABLE_SIZE = 64;
constexpr uint64_t BROWSER_SLOW_MS = 350, BROWSER_SKIP_MS = 20'000;
constexpr uint64_t QUICK_MS = 14, SLOW_MS = 40;
constexpr uint64_t RECENT_INPUT_MS = 1'500, IDLE_MS = 15'000;
constexpr uint64_t REUSE_POSITIVE_MS = 2'000, REUSE_NEGATIVE_MS = 1'500;

// UTF-8 decoding of one code point at `i`; malformed bytes count as one code point each.
char32_t next_cp(std::string_view s, size_t& i) {
  auto b = static_cast<unsigned char>(s[i]);
  size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
  if (i + n > s.size()) n = 1;
  char32_t cp = n == 1 ? b : b & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  i += n;
  return cp;
}

void put_cp(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

// Lower case for the scripts of the vocabulary: Latin (with its accented capitals) and Cyrillic.
char32_t lower_cp(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  return c;
}

std::string lower(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size();) put_cp(out, lower_cp(next_cp(s, i)));
  return out;
}

size_t char_count(std::string_view s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); ++n) next_cp(s, i);
  return n;
}

std::string_view trim(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

bool contains(std::string_view hay, std::string_view needle) {
  return hay.find(needle) != std::string_view::npos;
}

// Words: runs of letters and digits (any non-ASCII character counts as a letter); a capital after
// a small letter starts a new word ("userPassword" is "user" and "password").
std::vector<std::string> words(std::string_view s) {
  std::vector<std::string> out;
  std::string word;
  char32_t prev = 0;
  for (size_t i = 0; i < s.size();) {
    char32_t c = next_cp(s, i);
    bool ascii_alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!ascii_alnum && c < 0x80) {
      if (!word.empty()) out.push_back(std::move(word));
      word.clear();
      prev = 0;
      continue;
    }
    if (c >= 'A' && c <= 'Z' && prev >= 'a' && prev <= 'z' && !word.empty()) {
      out.push_back(std::move(word));
      word.clear();
    }
    put_cp(word, c < 0x80 ? lower_cp(c) : c);
    prev = c;
  }
  if (!word.empty()) out.push_back(std::move(word));
  return out;
}

bool in(const auto& list, std::string_view w) {
  return std::ranges::find(list, w) != list.end();
}

}  // namespace

bool password_role_description(std::string_view text) {
  if (text.size() > MAX_TEXT_BYTES) return false;
  std::string t = lower(text);
  return std::ranges::any_of(ROLE_WORDS, [&](auto w) { return contains(t, w); });
}

bool password_label(std::string_view label) {
  if (label.size() > MAX_TEXT_BYTES) return false;
  auto l = trim(label);
  if (l.empty() || char_count(l) >= MAX_LABEL_CHARS) return false;
  std::string low = lower(l);
  if (std::ranges::any_of(EXCLUSIONS, [&](auto x) { return contains(low, x); })) return false;
  if (std::ranges::any_of(LABEL_PARTS, [&](auto p) { return contains(low, p); })) return true;
  auto ws = words(l);
  return std::ranges::any_of(ws, [](const std::string& w) { return in(LABEL_WORDS, w); });
}

bool password_field(const FocusedElement& e) {
  using R = FocusedElement::Role;
  if (e.role == R::SecureText) return true;
  if (e.role != R::Text && e.role != R::ComboBox) return false;
  if (password_role_description(e.role_description)) return true;
  if (e.role != R::Text) return false;
  return std::ranges::any_of(e.labels, [](const std::string& l) { return password_label(l); });
}

bool browser_bundle(std::string_view bundle) {
  std::string b = lower(trim(bundle));
  return in(BROWSERS, b) || contains(b, "browser") || contains(b, "chromium") ||
         contains(b, "firefox");
}

bool SlowQueryTable::skipping(int32_t pid, uint64_t now) const {
  auto it = std::ranges::find(entries_, pid, &Entry::pid);
  return it != entries_.end() && it->skip_until.value_or(0) > now;
}

void SlowQueryTable::record(int32_t pid, bool browser, uint64_t took, uint64_t now) {
  auto it = std::ranges::find(entries_, pid, &Entry::pid);
  auto bump = [](uint8_t& v) { v = v == 255 ? v : uint8_t(v + 1); };
  auto add = [&](Entry e) {
    if (entries_.size() >= TABLE_SIZE) entries_.pop_front();
    entries_.push_back(e);
  };
  auto penalty = [](uint8_t count) -> uint64_t {
    return count <= 1 ? 900'000 : count == 2 ? 1'800'000 : 3'600'000;
  };
  if (browser) {
    if (took < BROWSER_SLOW_MS) {
      if (it != entries_.end()) it->slow = 0;
      return;
    }
    if (it == entries_.end()) return add({std::nullopt, pid, 1, 0});
    bump(it->slow);
    if (it->slow > 2) {
      it->slow = 0;
      bump(it->penalties);
      it->skip_until = now + BROWSER_SKIP_MS;
    }
    return;
  }
  if (took < QUICK_MS) {
    if (it != entries_.end()) it->slow = 0;
    return;
  }
  if (it == entries_.end()) {
    if (took < SLOW_MS) return add({std::nullopt, pid, 1, 0});
    return add({now + penalty(1), pid, 0, 1});
  }
  bump(it->slow);
  if (took < SLOW_MS && it->slow <= 1) return;
  it->slow = 0;
  bump(it->penalties);
  it->skip_until = now + penalty(it->penalties);
}

std::optional<bool> PrivacyGuard::turn_on() {
  misses_ = 0;
  if (on_) return std::nullopt;
  on_ = true;
  return true;
}

std::optional<bool> PrivacyGuard::negative() {
  if (!on_) return std::nullopt;
  if (misses_ == 0) {
    misses_ = 1;
    return std::nullopt;
  }
  on_ = false;
  misses_ = 0;
  return false;
}

std::optional<bool> PrivacyGuard::off_now() {
  misses_ = 0;
  if (!on_) return std::nullopt;
  on_ = false;
  return false;
}

std::optional<bool> PrivacyGuard::pass(const GuardInputs& in) {
  if (in.pause_guard || !in.enabled) return off_now();
  if (in.display_asleep) return negative();
  if (in.secure_input) return turn_on();
  if (!in.trusted) return negative();
  bool browser = browser_bundle(in.front_bundle);
  int32_t pid = in.front_pid > 0 ? in.front_pid : 0;
  if (in.front_is_us) return negative();
  // Games are never asked: their answers are slow and a password there is rare.
  if (in.game_or_gpu && !browser) return negative();
  if (pid != 0 && slow_.skipping(pid, in.now)) return negative();
  auto typed_within = [&](uint64_t ms) {
    return clock::input_within_ms(ms, in.now, in.last_input_ms);
  };
  if (last_ && pid != 0 && last_->pid == pid && !typed_within(RECENT_INPUT_MS)) {
    uint64_t age = in.now - last_->at;
    if (last_->found && age < REUSE_POSITIVE_MS) return turn_on();
    if (!last_->found && !typed_within(IDLE_MS)) return negative();
    if (!last_->found && age < REUSE_NEGATIVE_MS) return negative();
  }
  uint64_t t0 = elapsed_();
  auto element = query_();
  uint64_t took = elapsed_() - t0;
  bool found = element && password_field(*element);
  if (pid > 0 && !found) slow_.record(pid, browser, took, in.now);
  last_ = Answer{in.now, pid, found};
  return found ? turn_on() : negative();
}

}  // namespace purrlin::input
