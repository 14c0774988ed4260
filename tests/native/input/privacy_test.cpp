#include "input/privacy.h"

#include <gtest/gtest.h>

using namespace purrlin;
using namespace purrlin::input;
using Role = FocusedElement::Role;

TEST(PasswordLabel, Vocabulary) {
  struct Case {
    const char* label;
    bool password;
  };
  const Case cases[] = {
      {"Password", true},
      {"  password  ", true},
      {"Search password manager", false},  // the exclusion comes first
      {"userPassword", true},              // camel case splits into words
      {"user_pwd", true},
      {"Passwords and keys", false},  // "passwords" is no listed word
      {"PIN", true},
      {"Spinner", false},
      {"请输入密码", true},
      {"Пароль", true},
      {"Contraseña", true},
      {"Mot de passe", true},
      {"验证码", false},
      {"One-time code (OTP)", false},
      {"Email address", false},
      {"", false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(password_label(c.label), c.password);
  }
  std::string seventy = "Please type the password of your account here, then press Enter now";
  seventy.resize(70, '.');
  EXPECT_FALSE(password_label(seventy)) << "a 70-character label is not examined";
  EXPECT_TRUE(password_label(std::string(60, 'x') + " pin")) << "64 characters are examined";
  EXPECT_FALSE(password_label(std::string(61, 'x') + " pin"));
  EXPECT_TRUE(password_label("密码" + std::string(60, 'x'))) << "62 characters, 66 bytes";
}

TEST(PasswordField, RolesDescriptionsAndLabels) {
  struct Case {
    const char* what;
    FocusedElement e;
    bool password;
  };
  const Case cases[] = {
      {"a secure text field", {Role::SecureText, "", {}}, true},
      {"a text field described as secure", {Role::Text, "secure text field", {}}, true},
      {"a text field with a password placeholder",
       {Role::Text, "text", {"", "Password", ""}},
       true},
      {"a plain text field", {Role::Text, "text", {"", "Name", "Your name"}}, false},
      {"a combo box labelled password", {Role::ComboBox, "combo box", {"Password"}}, false},
      {"a combo box described as 密码", {Role::ComboBox, "密码框", {}}, true},
      {"a button labelled password", {Role::Other, "push button", {"Password"}}, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(password_field(c.e), c.password);
  }
}

TEST(BrowserBundle, ListAndParts) {
  EXPECT_TRUE(browser_bundle(" com.google.Chrome "));
  EXPECT_TRUE(browser_bundle("Firefox-esr"));
  EXPECT_TRUE(browser_bundle("Chromium"));
  EXPECT_TRUE(browser_bundle("org.example.Browser"));
  EXPECT_FALSE(browser_bundle("Gnome-terminal"));
}

TEST(SlowQueryTable, PenaltiesAndSkips) {
  SlowQueryTable t;
  const uint64_t S = 1000;
  // An application answering in 50 ms is left alone for 900 s at once.
  t.record(10, false, 50, 0);
  EXPECT_TRUE(t.skipping(10, 899 * S));
  EXPECT_FALSE(t.skipping(10, 900 * S));
  // Then 1800 s after its second penalty, 3600 s after the third.
  t.record(10, false, 50, 900 * S);
  EXPECT_TRUE(t.skipping(10, 2699 * S));
  t.record(10, false, 50, 3000 * S);
  EXPECT_TRUE(t.skipping(10, 6599 * S));
  EXPECT_FALSE(t.skipping(10, 6600 * S));
  // 20 ms once is only noted; twice in a row is a penalty.
  t.record(11, false, 20, 0);
  EXPECT_FALSE(t.skipping(11, 1));
  t.record(11, false, 20, 0);
  EXPECT_TRUE(t.skipping(11, 1));
  // A quick answer forgets a slow one.
  t.record(12, false, 20, 0);
  t.record(12, false, 5, 0);
  t.record(12, false, 20, 0);
  EXPECT_FALSE(t.skipping(12, 1));
  // Browsers: three answers of 350 ms or more skip 20 s.
  for (int i = 0; i < 2; ++i) t.record(20, true, 400, 0);
  EXPECT_FALSE(t.skipping(20, 1));
  t.record(20, true, 400, 0);
  EXPECT_TRUE(t.skipping(20, 19 * S));
  EXPECT_FALSE(t.skipping(20, 20 * S));
  // The table keeps 64 processes, dropping the oldest.
  for (int32_t pid = 100; pid < 170; ++pid) t.record(pid, false, 50, 0);
  EXPECT_EQ(t.size(), 64u);
  EXPECT_FALSE(t.skipping(100, 1));
  EXPECT_TRUE(t.skipping(169, 1));
}

namespace {

// A fake accessibility tree and clock: each query takes `took` ms.
struct Rig {
  std::optional<FocusedElement> focus;
  uint64_t clock = 0, took = 1;
  int queries = 0;
  PrivacyGuard guard{[this] {
                       ++queries;
                       clock += took;
                       return focus;
                     },
                     [this] { return clock; }};
  GuardInputs in;
  Rig() {
    in.trusted = true;
    in.front_pid = 500;
    in.front_bundle = "Gnome-terminal";
    in.now = 100'000;
  }
  std::optional<bool> pass() {
    in.now += 140;
    clock = in.now;
    return guard.pass(in);
  }
};

const FocusedElement SECRET{Role::SecureText, "", {}};
const FocusedElement PLAIN{Role::Text, "text", {"", "Name", ""}};

}  // namespace

TEST(PrivacyGuard, OnInOnePassOffAfterTwo) {
  Rig r;
  r.focus = SECRET;
  r.in.last_input_ms = r.in.now;  // typing
  EXPECT_EQ(r.pass(), true);
  r.focus = PLAIN;
  r.in.last_input_ms = r.in.now + 140;
  EXPECT_EQ(r.pass(), std::nullopt) << "one miss keeps it on";
  r.in.last_input_ms = r.in.now + 140;
  EXPECT_EQ(r.pass(), false);
  EXPECT_FALSE(r.guard.on());
}

TEST(PrivacyGuard, PauseGuardAndSettingTurnItOffAtOnce) {
  for (bool pause : {true, false}) {
    Rig r;
    r.focus = SECRET;
    ASSERT_EQ(r.pass(), true);
    if (pause)
      r.in.pause_guard = true;
    else
      r.in.enabled = false;
    EXPECT_EQ(r.pass(), false);
    EXPECT_EQ(r.pass(), std::nullopt);
  }
}

TEST(PrivacyGuard, GamesOurselvesAndTheUntrustedAreNeverAsked) {
  struct Case {
    const char* what;
    std::function<void(GuardInputs&)> set;
    int queries;
  };
  const Case cases[] = {
      {"a game in front", [](auto& in) { in.game_or_gpu = true; }, 0},
      {"a browser while a game flag is up",
       [](auto& in) {
         in.game_or_gpu = true;
         in.front_bundle = "firefox";
       },
       1},
      {"our own window in front", [](auto& in) { in.front_is_us = true; }, 0},
      {"no accessibility", [](auto& in) { in.trusted = false; }, 0},
      {"displays asleep", [](auto& in) { in.display_asleep = true; }, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    Rig r;
    r.focus = SECRET;
    c.set(r.in);
    r.pass();
    EXPECT_EQ(r.queries, c.queries);
    EXPECT_EQ(r.guard.on(), c.queries == 1);
  }
}

TEST(PrivacyGuard, ReusesAnswersWhileTheUserIsStill) {
  Rig r;
  r.focus = PLAIN;
  r.in.last_input_ms = r.in.now;  // typed just before
  r.pass();
  ASSERT_EQ(r.queries, 1);
  // Within 1.5 s of a negative answer and without input: no new query.
  r.in.last_input_ms = r.in.now - 5'000;
  r.pass();
  EXPECT_EQ(r.queries, 1);
  // Older than 1.5 s but the user typed within 15 s: asked again.
  for (int i = 0; i < 11; ++i) r.pass();
  EXPECT_EQ(r.queries, 2);
  // Idle for 15 s: no new query at all.
  r.in.last_input_ms = r.in.now - 16'000;
  for (int i = 0; i < 30; ++i) r.pass();
  EXPECT_EQ(r.queries, 2);
  // Typing again: every pass asks.
  r.in.last_input_ms = r.in.now + 140;
  r.pass();
  EXPECT_EQ(r.queries, 3);
}

TEST(PrivacyGuard, ASlowApplicationIsSkipped) {
  Rig r;
  r.focus = PLAIN;
  r.took = 50;
  r.in.last_input_ms = 1;
  r.pass();
  r.pass();
  EXPECT_EQ(r.queries, 1) << "50 ms: left alone for 900 s";
  r.in.front_pid = 501;
  r.pass();
  EXPECT_EQ(r.queries, 2) << "another application is asked";
}
