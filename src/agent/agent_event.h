// One normalised report of what an AI coding agent is doing, its JSON forms and the helpers that
// every producer of such a report shares.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace purrlin::agent {

struct AgentCompanionEvent {
  std::string kind;  // "status", "action" or "bubble"
  std::optional<std::string> status;
  std::optional<std::string> action;
  std::optional<std::string> source;
  std::optional<std::string> session;
  std::optional<std::string> text;
  std::optional<std::string> tool;
  std::optional<bool> autoType;
  std::optional<bool> sound;
  std::optional<uint64_t> ttlMs;
  uint64_t ts = 0;
  std::optional<double> cost;
  std::optional<std::string> currency;
  std::optional<uint64_t> inputTokens;
  std::optional<uint64_t> outputTokens;
  std::optional<uint64_t> cacheReadTokens;
  std::optional<uint64_t> cacheWriteTokens;

  bool operator==(const AgentCompanionEvent&) const = default;
};

// Character limits of the texts.
inline constexpr size_t SOURCE_MAX = 28;
inline constexpr size_t SESSION_MAX = 48;
inline constexpr size_t TEXT_MAX = 72;
inline constexpr size_t TOOL_MAX = 36;
inline constexpr size_t CURRENCY_MAX = 8;
inline constexpr uint64_t TTL_MIN_MS = 1000;
inline constexpr uint64_t TTL_MAX_MS = 300000;
inline constexpr double COST_MAX = 1000000;
inline constexpr uint64_t TOKENS_MAX = 1000000000;

// The object form as a generic value (keys sorted when written); absent fields are left out.
json::Value agent_event_to_json(const AgentCompanionEvent& e);
// The object form as compact text with the keys in declared order.
std::string agent_event_json_text(const AgentCompanionEvent& e);
// Reads the object form or the sequence form (an array of the fields in declared order). No
// normalising. Fails on a repeated key, a missing kind, more than 17 elements or a wrong type.
std::expected<AgentCompanionEvent, std::string> agent_event_from_json(const json::Node& n);

// Cleaned for the screen (text::clean_screen_text: controls, bidirectional and invisible format
// characters removed, white space collapsed and trimmed); absent when empty; more than `max_chars`
// characters become the first max_chars - 1 and "…".
std::optional<std::string> clip_text(std::string_view input, size_t max_chars);

// The six status words and the eleven action words, from their synonyms.
std::optional<std::string> normalize_agent_status(std::string_view word);
std::optional<std::string> normalize_agent_action(std::string_view word);

// Fills absent cost, currency and token counts from the payload's usage containers, then
// sanitises them.
void attach_agent_usage(AgentCompanionEvent& e, const json::Node& payload);
// Cost to 0..1000000 (absent when negative or not finite), currency clipped and upper-cased,
// token counts capped.
void sanitize_agent_usage(AgentCompanionEvent& e);

}  // namespace purrlin::agent
