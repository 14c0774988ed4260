#include "agent/agent_event.h"

#include <array>
#include <cmath>
#include <functional>
#include <span>

#include "core/screen_text.h"
#include "core/text.h"

namespace purrlin::agent {

namespace {

using json::Node;

struct Synonyms {
  std::string_view result;
  std::span<const std::string_view> words;
};

constexpr std::string_view WORKING[] = {"working", "coding", "running", "busy", "typing", "tool"};
constexpr std::string_view THINKING[] = {"thinking", "planning", "reasoning", "prompt"};
constexpr std::string_view WAITING[] = {"waiting",  "waiting_approval", "permission",
                                        "approval", "confirm",          "input"};
constexpr std::string_view DONE[] = {"done",     "complete", "completed",
                                     "finished", "success",  "stop"};
constexpr std::string_view ERROR[] = {"error", "failed", "failure", "fail"};
constexpr std::string_view IDLE[] = {"idle",   "clear",    "off",       "reset",
                                     "cancel", "canceled", "cancelled", "aborted"};
constexpr Synonyms STATUS_WORDS[] = {{"working", WORKING}, {"thinking", THINKING},
                                     {"waiting", WAITING}, {"done", DONE},
                                     {"error", ERROR},     {"idle", IDLE}};

constexpr std::string_view HAPPY[] = {"happy", "celebrate", "cheer", "smile"};
constexpr std::string_view PET[] = {"pet", "purr", "pat"};
constexpr std::string_view ANGRY[] = {"angry", "cross", "mad", "huff", "grumpy"};
constexpr std::string_view BOOP[] = {"boop", "sneeze"};
constexpr std::string_view CHIN[] = {"chin", "heart", "hearts"};
constexpr std::string_view DIZZY[] = {"dizzy", "spin"};
constexpr std::string_view CURIOUS[] = {"curious", "alert", "look"};
constexpr std::string_view THINK[] = {"think", "thinking"};
constexpr std::string_view SLEEP[] = {"sleep", "nap", "zzz"};
constexpr std::string_view WAKE[] = {"wake", "wakeup"};
constexpr std::string_view TAIL_PAT[] = {"tail_pat", "tail", "slap"};
constexpr Synonyms ACTION_WORDS[] = {{"happy", HAPPY},     {"pet", PET},          {"angry", ANGRY},
                                     {"boop", BOOP},       {"chin", CHIN},        {"dizzy", DIZZY},
                                     {"curious", CURIOUS}, {"think", THINK},      {"sleep", SLEEP},
                                     {"wake", WAKE},       {"tail_pat", TAIL_PAT}};

std::optional<std::string> lookup(std::span<const Synonyms> table, std::string_view word) {
  std::string w = text::ascii_lower(text::trim(word));
  for (const auto& row : table)
    for (auto s : row.words)
      if (w == s) return std::string(row.result);
  return std::nullopt;
}

bool is_non_negative_int(const Node& n) {
  return n.kind == Node::Kind::UInt || (n.kind == Node::Kind::Int && n.i >= 0);
}
uint64_t as_u64(const Node& n) {
  return n.kind == Node::Kind::UInt ? n.u : static_cast<uint64_t>(n.i);
}
double as_f64(const Node& n) {
  switch (n.kind) {
    case Node::Kind::Int:
      return static_cast<double>(n.i);
    case Node::Kind::UInt:
      return static_cast<double>(n.u);
    default:
      return n.f;
  }
}

// ---- reading ----

using Setter = std::function<std::optional<std::string>(const Node&, AgentCompanionEvent&)>;

std::string wrong(const Node& n, std::string_view key, std::string_view expected) {
  return "field `" + std::string(key) + "`: " + json::invalid_type(n, expected);
}

Setter text_field(std::string_view key, std::optional<std::string> AgentCompanionEvent::*f) {
  return [key, f](const Node& n, AgentCompanionEvent& e) -> std::optional<std::string> {
    if (n.kind == Node::Kind::Null) return std::nullopt;
    if (!n.is_string()) return wrong(n, key, "a string");
    e.*f = n.s;
    return std::nullopt;
  };
}
Setter bool_field(std::string_view key, std::optional<bool> AgentCompanionEvent::*f) {
  return [key, f](const Node& n, AgentCompanionEvent& e) -> std::optional<std::string> {
    if (n.kind == Node::Kind::Null) return std::nullopt;
    if (n.kind != Node::Kind::Bool) return wrong(n, key, "a boolean");
    e.*f = n.b;
    return std::nullopt;
  };
}
Setter count_field(std::string_view key, std::optional<uint64_t> AgentCompanionEvent::*f) {
  return [key, f](const Node& n, AgentCompanionEvent& e) -> std::optional<std::string> {
    if (n.kind == Node::Kind::Null) return std::nullopt;
    if (!is_non_negative_int(n)) return wrong(n, key, "u64");
    e.*f = as_u64(n);
    return std::nullopt;
  };
}

struct Field {
  std::string_view key;
  Setter set;
};

const std::array<Field, 17>& fields() {
  using E = AgentCompanionEvent;
  static const std::array<Field, 17> table = {{
      {"kind",
       [](const Node& n, E& e) -> std::optional<std::string> {
         if (!n.is_string()) return wrong(n, "kind", "a string");
         e.kind = n.s;
         return std::nullopt;
       }},
      {"status", text_field("status", &E::status)},
      {"action", text_field("action", &E::action)},
      {"source", text_field("source", &E::source)},
      {"session", text_field("session", &E::session)},
      {"text", text_field("text", &E::text)},
      {"tool", text_field("tool", &E::tool)},
      {"autoType", bool_field("autoType", &E::autoType)},
      {"sound", bool_field("sound", &E::sound)},
      {"ttlMs", count_field("ttlMs", &E::ttlMs)},
      {"ts",
       [](const Node& n, E& e) -> std::optional<std::string> {
         if (!is_non_negative_int(n)) return wrong(n, "ts", "u64");
         e.ts = as_u64(n);
         return std::nullopt;
       }},
      {"cost",
       [](const Node& n, E& e) -> std::optional<std::string> {
         if (n.kind == Node::Kind::Null) return std::nullopt;
         if (!n.is_number()) return wrong(n, "cost", "f64");
         e.cost = as_f64(n);
         return std::nullopt;
       }},
      {"currency", text_field("currency", &E::currency)},
      {"inputTokens", count_field("inputTokens", &E::inputTokens)},
      {"outputTokens", count_field("outputTokens", &E::outputTokens)},
      {"cacheReadTokens", count_field("cacheReadTokens", &E::cacheReadTokens)},
      {"cacheWriteTokens", count_field("cacheWriteTokens", &E::cacheWriteTokens)},
  }};
  return table;
}

}  // namespace

std::expected<AgentCompanionEvent, std::string> agent_event_from_json(const Node& n) {
  const auto& table = fields();
  AgentCompanionEvent e;
  if (n.is_array()) {
    if (n.items.empty()) return std::unexpected(std::string("missing field `kind`"));
    if (n.items.size() > table.size())
      return std::unexpected("invalid length " + std::to_string(n.items.size()) +
                             ", expected at most 17 elements");
    for (size_t i = 0; i < n.items.size(); ++i)
      if (auto err = table[i].set(n.items[i], e)) return std::unexpected(*err);
    return e;
  }
  if (!n.is_object()) return std::unexpected(json::invalid_type(n, "struct AgentCompanionEvent"));
  std::array<bool, 17> seen{};
  for (size_t m = 0; m < n.keys.size(); ++m) {
    for (size_t i = 0; i < table.size(); ++i) {
      if (n.keys[m] != table[i].key) continue;
      if (seen[i]) return std::unexpected("duplicate field `" + std::string(table[i].key) + "`");
      seen[i] = true;
      if (auto err = table[i].set(n.items[m], e)) return std::unexpected(*err);
      break;
    }
  }
  if (!seen[0]) return std::unexpected(std::string("missing field `kind`"));
  return e;
}

namespace {
template <class J>
J to_object(const AgentCompanionEvent& e) {
  J o = J::object();
  auto put = [&o](const char* key, const auto& v) {
    if (v) o[key] = *v;
  };
  o["kind"] = e.kind;
  put("status", e.status);
  put("action", e.action);
  put("source", e.source);
  put("session", e.session);
  put("text", e.text);
  put("tool", e.tool);
  put("autoType", e.autoType);
  put("sound", e.sound);
  put("ttlMs", e.ttlMs);
  o["ts"] = e.ts;
  put("cost", e.cost);
  put("currency", e.currency);
  put("inputTokens", e.inputTokens);
  put("outputTokens", e.outputTokens);
  put("cacheReadTokens", e.cacheReadTokens);
  put("cacheWriteTokens", e.cacheWriteTokens);
  return o;
}
}  // namespace

json::Value agent_event_to_json(const AgentCompanionEvent& e) {
  return to_object<json::Value>(e);
}

std::string agent_event_json_text(const AgentCompanionEvent& e) {
  return json::write_compact(to_object<json::Ordered>(e));
}

std::optional<std::string> clip_text(std::string_view input, size_t max_chars) {
  std::string joined = text::clean_screen_text(input);
  if (joined.empty()) return std::nullopt;
  if (text::count_chars(joined) <= max_chars) return joined;
  if (max_chars == 0) return std::nullopt;
  return text::take_chars(joined, max_chars - 1) + "\u2026";
}

std::optional<std::string> normalize_agent_status(std::string_view word) {
  return lookup(STATUS_WORDS, word);
}

std::optional<std::string> normalize_agent_action(std::string_view word) {
  return lookup(ACTION_WORDS, word);
}

namespace {

constexpr std::string_view COST_KEYS[] = {"cost", "totalCost", "total_cost"};
constexpr std::string_view USD_COST_KEYS[] = {"total_cost_usd", "totalCostUsd", "cost_usd",
                                              "costUsd"};
constexpr std::string_view CURRENCY_KEYS[] = {"currency", "costCurrency", "cost_currency"};
constexpr std::string_view INPUT_KEYS[] = {"inputTokens", "input_tokens", "promptTokens",
                                           "prompt_tokens"};
constexpr std::string_view OUTPUT_KEYS[] = {"outputTokens", "output_tokens", "completionTokens",
                                            "completion_tokens"};
constexpr std::string_view CACHE_READ_KEYS[] = {
    "cacheReadTokens",   "cache_read_tokens",   "cache_read_input_tokens", "cacheReadInputTokens",
    "cachedInputTokens", "cached_input_tokens", "prompt_cache_hit_tokens"};
constexpr std::string_view CACHE_WRITE_KEYS[] = {"cacheWriteTokens", "cache_write_tokens",
                                                 "cache_creation_input_tokens",
                                                 "cacheCreationInputTokens"};

std::optional<double> cost_value(const Node& n) {
  if (n.is_number()) return as_f64(n);
  if (n.is_object())
    if (const Node* total = n.find("total"); total && total->is_number()) return as_f64(*total);
  return std::nullopt;
}

std::optional<uint64_t> token_value(const Node& n) {
  if (is_non_negative_int(n)) return std::min(as_u64(n), TOKENS_MAX);
  if (n.kind == Node::Kind::Float && std::isfinite(n.f) && n.f >= 0)
    return static_cast<uint64_t>(std::llround(std::min(n.f, static_cast<double>(TOKENS_MAX))));
  return std::nullopt;
}

std::optional<std::string> currency_value(const Node& n) {
  if (n.is_string() && !text::trim(n.s).empty()) return n.s;
  return std::nullopt;
}

template <class T, class F>
void first_of(const Node& container, std::span<const std::string_view> keys, std::optional<T>& slot,
              F value_of) {
  if (slot) return;
  for (auto key : keys) {
    if (const Node* v = container.find(key))
      if (auto got = value_of(*v)) {
        slot = std::move(got);
        return;
      }
  }
}

}  // namespace

void attach_agent_usage(AgentCompanionEvent& e, const Node& payload) {
  const Node* data = payload.is_object() ? payload.find("data") : nullptr;
  auto member = [](const Node* n, std::string_view key) -> const Node* {
    return n && n->is_object() ? n->find(key) : nullptr;
  };
  const Node* containers[] = {&payload,
                              member(&payload, "usage"),
                              member(data, "usage"),
                              member(&payload, "metrics"),
                              member(data, "metrics"),
                              data};

  std::optional<double> cost;
  bool cost_in_usd = false;
  std::optional<std::string> currency;
  std::optional<uint64_t> input, output, cache_read, cache_write;
  for (const Node* c : containers) {
    if (!c || !c->is_object()) continue;
    if (!cost) {
      for (auto key : COST_KEYS) {
        const Node* v = c->find(key);
        if (!v) continue;
        if (auto got = cost_value(*v)) {
          cost = got;
          if (v->is_object() && !currency)
            if (const Node* cur = v->find("currency")) currency = currency_value(*cur);
          break;
        }
      }
      if (!cost) {
        for (auto key : USD_COST_KEYS) {
          const Node* v = c->find(key);
          if (!v) continue;
          if (auto got = cost_value(*v)) {
            cost = got;
            cost_in_usd = true;
            break;
          }
        }
      }
    }
    first_of(*c, CURRENCY_KEYS, currency, currency_value);
    first_of(*c, INPUT_KEYS, input, token_value);
    first_of(*c, OUTPUT_KEYS, output, token_value);
    first_of(*c, CACHE_READ_KEYS, cache_read, token_value);
    first_of(*c, CACHE_WRITE_KEYS, cache_write, token_value);
  }
  if (!currency && cost_in_usd && cost && std::isfinite(*cost) && *cost >= 0) currency = "USD";

  if (!e.cost) e.cost = cost;
  if (!e.currency) e.currency = currency;
  if (!e.inputTokens) e.inputTokens = input;
  if (!e.outputTokens) e.outputTokens = output;
  if (!e.cacheReadTokens) e.cacheReadTokens = cache_read;
  if (!e.cacheWriteTokens) e.cacheWriteTokens = cache_write;
  sanitize_agent_usage(e);
}

void sanitize_agent_usage(AgentCompanionEvent& e) {
  if (e.cost) {
    double c = *e.cost;
    if (c == 0)
      e.cost = 0.0;
    else if (std::isfinite(c) && c > 0)
      e.cost = std::min(c, COST_MAX);
    else
      e.cost.reset();
  }
  if (e.currency) {
    e.currency = clip_text(*e.currency, CURRENCY_MAX);
    if (e.currency)
      for (char& ch : *e.currency)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  for (auto* count : {&e.inputTokens, &e.outputTokens, &e.cacheReadTokens, &e.cacheWriteTokens})
    if (*count) **count = std::min(**count, TOKENS_MAX);
}

}  // namespace purrlin::agent
