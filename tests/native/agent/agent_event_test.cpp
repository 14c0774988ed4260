#include "agent/agent_event.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace purrlin;
using namespace purrlin::agent;

namespace {
json::Node node(std::string_view text) {
  auto n = json::parse_strict(text);
  EXPECT_TRUE(n) << text;
  return n ? *n : json::Node{};
}
}  // namespace

TEST(ClipText, Table) {
  struct Case {
    std::string in;
    size_t max;
    std::optional<std::string> want;
  } cases[] = {
      {"  two\n\t  words  ", 72, "two words"},
      {" \t\n\u3000", 72, std::nullopt},
      {std::string(73, 'a'), 72, std::string(71, 'a') + "…"},
      {std::string(72, 'a'), 72, std::string(72, 'a')},
      {"猫猫猫猫猫猫猫猫猫猫猫猫猫猫猫猫猫猫猫猫猫猫猫猫猫猫猫猫猫猫", 28,
       "猫猫猫猫猫猫猫猫猫猫猫猫猫猫猫猫猫猫猫猫猫猫猫猫猫猫猫…"},
      {"\u3000word\u00a0two\u3000", 72, "word two"},
      {std::string("a\0b\x1b[31mc\x7f", 10) + "d\u0085e\u009bf", 72, "ab[31mcd ef"},
      {"file\u202Egpj.exe \u2066x\u2069\u202Ay\u202C", 72, "filegpj.exe xy"},
      {"\x01\x02\u200F", 72, std::nullopt},  // a right-to-left mark alone shows nothing
      // Zero-width and other invisible characters hide words or fake them.
      {"go\u200Bod \uFEFFdog\u2060 \u200Dne\u200Cw\u00AD", 72, "good dog new"},
      {"pay\u061C \u200Eme\u2063\U000E0041\U000E007F", 72, "pay me"},
      {"a \u200B b", 72, "a b"},
      // Joiners stay where they make one emoji or shape a script, not inside ASCII words.
      {"\U0001F408\u200D\u2B1B c\u200Dat \u200D\u200D\u0915\u094D\u200D\u0937", 72,
       "\U0001F408\u200D\u2B1B cat \u0915\u094D\u200D\u0937"},
      // Invalid UTF-8 and UTF-8 of a surrogate become U+FFFD.
      {"x\xff\xed\xa0\x80y", 72, "x\uFFFD\uFFFDy"},
      {"\u0080\u009F\x1f", 72, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(clip_text(c.in, c.max), c.want) << c.in;
}

TEST(Vocabularies, StatusAndActionWords) {
  struct Case {
    const char* word;
    std::optional<std::string> status;
    std::optional<std::string> action;
  } cases[] = {
      {" Working ", "working", std::nullopt},   {"STOP", "done", std::nullopt},
      {"tool", "working", std::nullopt},        {"cancelled", "idle", std::nullopt},
      {"input", "waiting", std::nullopt},       {"prompt", "thinking", std::nullopt},
      {"thinking", "thinking", "think"},        {"Spin", std::nullopt, "dizzy"},
      {"slap", std::nullopt, "tail_pat"},       {"zzz", std::nullopt, "sleep"},
      {"hearts", std::nullopt, "chin"},         {"wakeup", std::nullopt, "wake"},
      {"busy-ish", std::nullopt, std::nullopt}, {"", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(normalize_agent_status(c.word), c.status) << c.word;
    EXPECT_EQ(normalize_agent_action(c.word), c.action) << c.word;
  }
}

TEST(Usage, AttachFromPayloadContainers) {
  struct Case {
    const char* payload;
    const char* want;  // usage fields of the event as JSON
  } cases[] = {
      {R"({"usage":{"input_tokens":12,"output_tokens":3}})",
       R"({"inputTokens":12,"outputTokens":3})"},
      {R"({"total_cost_usd":0.25})", R"({"cost":0.25,"currency":"USD"})"},
      {R"({"total_cost_usd":0})", R"({"cost":0.0,"currency":"USD"})"},
      {R"({"cost":{"total":1.5,"currency":" eur "}})", R"({"cost":1.5,"currency":"EUR"})"},
      {R"({"cost":-1,"total_cost":2})", "{}"},
      {R"({"cost_usd":-3})", "{}"},
      {R"({"inputTokens":2500000000,"outputTokens":12.5,"cacheReadTokens":12.4,"cacheWriteTokens":"7"})",
       R"({"inputTokens":1000000000,"outputTokens":13,"cacheReadTokens":12})"},
      {R"({"currency":"abcdefghi","cost":1})", R"({"cost":1.0,"currency":"ABCDEFG…"})"},
      {R"({"usage":[1],"data":{"usage":{"prompt_tokens":5},"metrics":{"cache_creation_input_tokens":9}}})",
       R"({"inputTokens":5,"cacheWriteTokens":9})"},
      {R"({"metrics":{"cost":3e7,"prompt_cache_hit_tokens":4}})",
       R"({"cost":1000000.0,"cacheReadTokens":4})"},
      {R"({"cost":{"total":"1"},"costUsd":2})", R"({"cost":2.0,"currency":"USD"})"},
      {R"({"usage":{"input_tokens":1},"input_tokens":2})", R"({"inputTokens":2})"},
  };
  for (const auto& c : cases) {
    AgentCompanionEvent e{.kind = "status"};
    attach_agent_usage(e, node(c.payload));
    json::Value v = agent_event_to_json(e);
    v.erase("kind");
    v.erase("ts");
    EXPECT_EQ(v, json::Value::parse(c.want)) << c.payload;
  }
  // What the event already carries wins.
  AgentCompanionEvent e{.kind = "status", .cost = 9.0, .inputTokens = 1};
  attach_agent_usage(e, node(R"({"cost":2,"input_tokens":5,"currency":"gbp"})"));
  EXPECT_EQ(e.cost, 9.0);
  EXPECT_EQ(e.inputTokens, 1u);
  EXPECT_EQ(e.currency, "GBP");
}

TEST(Usage, SanitiseOddCosts) {
  for (double bad : {-0.5, std::nan(""), double(INFINITY), -double(INFINITY)}) {
    AgentCompanionEvent e{.kind = "status", .cost = bad};
    sanitize_agent_usage(e);
    EXPECT_FALSE(e.cost) << bad;
  }
  AgentCompanionEvent z{.kind = "status", .cost = -0.0};
  sanitize_agent_usage(z);
  ASSERT_TRUE(z.cost);
  EXPECT_FALSE(std::signbit(*z.cost));
}

TEST(EventJson, WrittenForms) {
  AgentCompanionEvent bare{.kind = "status", .ts = 5};
  EXPECT_EQ(agent_event_json_text(bare), R"({"kind":"status","ts":5})");
  EXPECT_EQ(json::write_compact(agent_event_to_json(bare)), R"({"kind":"status","ts":5})");

  AgentCompanionEvent full{.kind = "status",
                           .status = "working",
                           .action = "happy",
                           .source = "Claude",
                           .session = "s",
                           .text = "写代码中…",
                           .tool = "Bash",
                           .autoType = true,
                           .sound = false,
                           .ttlMs = 180000,
                           .ts = 1,
                           .cost = 0.5,
                           .currency = "USD",
                           .inputTokens = 1,
                           .outputTokens = 2,
                           .cacheReadTokens = 3,
                           .cacheWriteTokens = 4};
  EXPECT_EQ(
      agent_event_json_text(full),
      R"({"kind":"status","status":"working","action":"happy","source":"Claude","session":"s",)"
      R"("text":"写代码中…","tool":"Bash","autoType":true,"sound":false,"ttlMs":180000,"ts":1,)"
      R"("cost":0.5,"currency":"USD","inputTokens":1,"outputTokens":2,"cacheReadTokens":3,)"
      R"("cacheWriteTokens":4})");
  EXPECT_EQ(
      json::write_compact(agent_event_to_json(full)),
      R"({"action":"happy","autoType":true,"cacheReadTokens":3,"cacheWriteTokens":4,)"
      R"("cost":0.5,"currency":"USD","inputTokens":1,"kind":"status","outputTokens":2,)"
      R"("session":"s","sound":false,"source":"Claude","status":"working","text":"写代码中…",)"
      R"("tool":"Bash","ts":1,"ttlMs":180000})");
  // Round trip through the reader.
  auto back = agent_event_from_json(node(agent_event_json_text(full)));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, full);
}

TEST(EventJson, Reader) {
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {
      {R"(["status","working"])", true},
      {R"(["status"])", true},
      {"[]", false},
      {R"(["s",null,null,null,null,null,null,null,null,null,0,null,null,null,null,null,null])",
       true},
      {R"(["s",null,null,null,null,null,null,null,null,null,0,null,null,null,null,null,null,null])",
       false},
      {R"({"kind":"status","kind":"action"})", false},
      {R"({"status":"working"})", false},
      {R"({"kind":"status","ts":null})", false},
      {R"({"kind":"status","ts":1.5})", false},
      {R"({"kind":"status","ts":-1})", false},
      {R"({"kind":"bubble","extra":1,"Kind":2})", true},
      {R"({"kind":5})", false},
      {R"({"kind":"x","ttlMs":-1})", false},
      {R"({"kind":"x","ttlMs":1.0})", false},
      {R"({"kind":"x","sound":"yes"})", false},
      {R"({"kind":"x","cost":-3,"text":null,"autoType":null})", true},
      {R"("status")", false},
      {"5", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(agent_event_from_json(node(c.text)).has_value(), c.ok) << c.text;

  auto seq = agent_event_from_json(node(R"(["status","working"])"));
  EXPECT_EQ(*seq, (AgentCompanionEvent{.kind = "status", .status = "working"}));
  auto raw = agent_event_from_json(node(R"({"kind":" STATUS ","status":"Working","cost":-3})"));
  EXPECT_EQ(raw->kind, " STATUS ");  // no normalising here
  EXPECT_EQ(raw->cost, -3.0);
}
