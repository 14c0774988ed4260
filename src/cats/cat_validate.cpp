#include "cats/cat_validate.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <span>
#include <type_traits>
#include <variant>

#include "cats/cat_id.h"
#include "core/screen_text.h"
#include "core/text.h"

namespace purrlin::cats {

namespace {

// The pages draw a cat without a fur colour in this orange.
constexpr std::string_view FALLBACK_FUR_COLOR = "#f2a452";

bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::string_view trim_ascii(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A plain decimal number ("12", "0.5", ".5"), optionally a percentage, no larger than `max` (or
// 100 for a percentage).
bool is_number_in_range(std::string_view s, double max) {
  s = trim_ascii(s);
  bool percent = s.ends_with('%');
  if (percent) s.remove_suffix(1);
  if (s.empty()) return false;
  int dots = 0;
  for (char c : s) {
    if (c == '.') {
      ++dots;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  if (dots > 1 || s.back() == '.') return false;
  double v = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || ptr != s.data() + s.size()) return false;
  return v <= (percent ? 100.0 : max);
}

bool is_valid_rgb(std::string_view lower) {
  std::string_view inner;
  if (lower.starts_with("rgba(")) {
    inner = lower.substr(5);
  } else if (lower.starts_with("rgb(")) {
    inner = lower.substr(4);
  } else {
    return false;
  }
  if (!inner.ends_with(')')) return false;
  inner.remove_suffix(1);
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t comma = inner.find(',', start);
    parts.push_back(inner.substr(start, comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (parts.size() != 3 && parts.size() != 4) return false;
  for (size_t i = 0; i < parts.size(); ++i)
    if (!is_number_in_range(parts[i], i == 3 ? 1.0 : 255.0)) return false;
  return true;
}

// Trim and lower-case for matching; the only non-ASCII characters whose lower case is ASCII are
// the Kelvin sign (to "k") and the dotted capital I, which can match no word anyway.
std::string match_form(std::string_view raw) {
  std::string out;
  for (char32_t c : text::decode_utf8(text::trim(raw))) {
    if (c == 0x212A) c = 'k';
    if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
    text::append_utf8(out, c);
  }
  return out;
}

std::string color_message(std::string_view text, std::string_view key) {
  return "Invalid color '" + std::string(text) + "' for '" + std::string(key) +
         "'. Expected #RGB, #RRGGBB, rgb(...), or rgba(...).";
}

// One enumerated field: every accepted input with the value stored for it, and the canonical
// values as the message lists them.
struct EnumAlias {
  std::string_view input;
  std::string_view stored;
};
struct EnumField {
  std::string_view key;
  std::span<const EnumAlias> aliases;
  std::string_view expected;
};

using A = EnumAlias;
constexpr A PATTERN[] = {{"solid", "solid"},  {"bicolor", "bicolor"}, {"tuxedo", "tuxedo"},
                         {"tabby", "tabby"},  {"calico", "calico"},   {"siamese", "siamese"},
                         {"shaded", "shaded"}};
constexpr A FACE_SHAPE[] = {{"round", "round"}, {"default", "round"}, {"cat", "round"},
                            {"fox", "fox"},     {"pointed", "fox"},   {"slim", "fox"},
                            {"v", "fox"},       {"oval", "oval"},     {"tall", "oval"},
                            {"long", "oval"},   {"yuumi", "yuumi"},   {"ragdoll", "yuumi"},
                            {"fluffy", "yuumi"}};
constexpr A TAIL_STYLE[] = {{"classic", "classic"}, {"plume", "plume"}};
constexpr A CATCHLIGHT_STYLE[] = {
    {"none", "none"}, {"single", "single"}, {"double", "double"}, {"star", "star"}};
constexpr A EAR_SHAPE[] = {
    {"cat", "cat"},       {"default", "cat"},          {"pointed", "cat"},     {"round", "round"},
    {"bear", "round"},    {"tiger", "round"},          {"panda", "round"},     {"tall", "tall"},
    {"fox", "tall"},      {"rabbit", "tall"},          {"bunny", "tall"},      {"long", "tall"},
    {"corgi", "tall"},    {"small", "small"},          {"short", "small"},     {"tiny", "small"},
    {"wide", "wide"},     {"fennec", "wide"},          {"flare", "wide"},      {"folded", "folded"},
    {"fold", "folded"},   {"scottish-fold", "folded"}, {"scottish", "folded"}, {"floppy", "floppy"},
    {"droopy", "floppy"}, {"lop", "floppy"},           {"dog", "floppy"},      {"puppy", "floppy"},
    {"none", "none"},     {"hidden", "none"},          {"earless", "none"},    {"off", "none"}};
constexpr A PUPIL_SHAPE[] = {{"oval", "oval"},     {"default", "oval"}, {"cat", "oval"},
                             {"star", "oval"},     {"sparkle", "oval"}, {"diamond", "oval"},
                             {"round", "round"},   {"circle", "round"}, {"big", "round"},
                             {"anime", "round"},   {"slit", "slit"},    {"narrow", "slit"},
                             {"vertical", "slit"}, {"sharp", "slit"},   {"dot", "dot"},
                             {"bead", "dot"},      {"button", "dot"},   {"small", "dot"}};
constexpr A NOSE_SHAPE[] = {
    {"cat", "cat"},      {"default", "cat"}, {"triangle", "cat"}, {"round", "round"},
    {"button", "round"}, {"dot", "round"},   {"dog", "round"},    {"puppy", "round"},
    {"wide", "wide"},    {"broad", "wide"},  {"bear", "wide"},    {"tiger", "wide"},
    {"snout", "wide"},   {"small", "small"}, {"tiny", "small"},   {"mini", "small"},
    {"none", "none"},    {"hidden", "none"}, {"off", "none"}};
constexpr A MOUTH_SHAPE[] = {{"w", "w"},          {"default", "w"},    {"cat", "w"},
                             {"omega", "w"},      {"open", "w"},       {"o", "w"},
                             {"surprised", "w"},  {"smile", "smile"},  {"happy", "smile"},
                             {"u", "smile"},      {"flat", "flat"},    {"straight", "flat"},
                             {"neutral", "flat"}, {"serious", "flat"}, {"line", "flat"},
                             {"blep", "blep"},    {"tongue", "blep"},  {"derp", "blep"},
                             {"none", "none"},    {"hidden", "none"},  {"off", "none"}};
constexpr A EYEBROW_STYLE[] = {
    {"none", "none"},       {"default", "none"}, {"off", "none"},       {"soft", "soft"},
    {"arched", "soft"},     {"gentle", "soft"},  {"thin", "soft"},      {"thick", "thick"},
    {"dot", "thick"},       {"shiba", "thick"},  {"bold", "thick"},     {"oval", "thick"},
    {"angry", "angry"},     {"fierce", "angry"}, {"sharp", "angry"},    {"grumpy", "angry"},
    {"worried", "worried"}, {"sad", "worried"},  {"droopy", "worried"}, {"innocent", "worried"}};

// Checked in this order.
const std::array<EnumField, 9> ENUMS = {{
    {"pattern", PATTERN, "solid, bicolor, tuxedo, tabby, calico, siamese, shaded"},
    {"faceShape", FACE_SHAPE, "round, fox, oval, yuumi"},
    {"tailStyle", TAIL_STYLE, "classic, plume"},
    {"eyeCatchlightStyle", CATCHLIGHT_STYLE, "none, single, double, star"},
    {"earShape", EAR_SHAPE, "cat, round, tall, small, wide, folded, floppy, none"},
    {"pupilShape", PUPIL_SHAPE, "oval, round, slit, dot"},
    {"noseShape", NOSE_SHAPE, "cat, round, wide, small, none"},
    {"mouthShape", MOUTH_SHAPE, "w, smile, flat, blep, none"},
    {"eyebrowStyle", EYEBROW_STYLE, "none, soft, thick, angry, worried"},
}};

// The optional text member under `key` (an enumeration or an optional colour).
std::optional<std::string> CatSkinConfig::*text_member(std::string_view key) {
  for (const auto& f : cat_fields())
    if (f.key == key) return std::get<std::optional<std::string> CatSkinConfig::*>(f.member);
  std::abort();
}

constexpr std::string_view SPOT_PARTS[] = {"head", "body", "leftArm", "rightArm"};

// The optional colours in the order they are checked: with two bad ones, the first is reported.
constexpr std::string_view OPTIONAL_COLORS[] = {"furSecondaryColor",
                                                "outlineColor",
                                                "legLineColor",
                                                "maskColor",
                                                "foreheadBridgeColor",
                                                "flankColor",
                                                "bellyBibColor",
                                                "stripeColor",
                                                "calicoPatchColor",
                                                "earOuterColor",
                                                "earTipColor",
                                                "earInnerColor",
                                                "earTuftColor",
                                                "tailColor",
                                                "tailTipColor",
                                                "eyeColorBottom",
                                                "rightEyeColorTop",
                                                "rightEyeColorBottom",
                                                "pupilColor",
                                                "eyeRimColor",
                                                "squintColor",
                                                "squintGlowColor",
                                                "noseColor",
                                                "mouthColor",
                                                "blushColor",
                                                "whiskerColor",
                                                "eyebrowColor",
                                                "armColor",
                                                "pawColor",
                                                "pawOutlineColor",
                                                "armCreaseColor",
                                                "accentColor",
                                                "accentSideColor"};

void for_each_optional_color(CatSkinConfig& cat, auto&& step) {
  for (const auto& f : cat_fields())
    if (f.color)
      if (auto* m = std::get_if<std::optional<std::string> CatSkinConfig::*>(&f.member))
        step(cat.*(*m));
}

}  // namespace

bool is_valid_color(std::string_view raw) {
  auto t = text::trim(raw);
  if (t.starts_with('#')) {
    auto hex = t.substr(1);
    return (hex.size() == 3 || hex.size() == 6) && std::ranges::all_of(hex, is_hex);
  }
  if (t.size() >= 49) return false;
  return is_valid_rgb(text::ascii_lower(t));
}

std::expected<std::optional<std::string>, std::string> normalize_optional_color(
    std::string_view key, const std::optional<std::string>& color) {
  if (!color) return std::nullopt;
  auto t = text::trim(*color);
  if (t.empty()) return std::nullopt;
  if (!is_valid_color(t)) return std::unexpected(color_message(t, key));
  return std::string(t);
}

void sanitize_cat_colors(CatSkinConfig& cat) {
  if (!is_valid_color(cat.furColor)) cat.furColor = FALLBACK_FUR_COLOR;
  if (!is_valid_color(cat.eyeColorTop)) cat.eyeColorTop = DEFAULT_EYE_COLOR_TOP;
  for_each_optional_color(cat, [](std::optional<std::string>& c) {
    if (c && !is_valid_color(*c)) c.reset();
  });
  std::erase_if(cat.spots, [](const CatSpot& s) { return !is_valid_color(s.color); });
}

namespace {
// The first field past the size its table entry allows, as the refusal.
std::optional<std::string> oversized_field(const CatSkinConfig& cat) {
  for (const auto& f : cat_fields()) {
    if (f.max == 0) continue;
    size_t size = std::visit(
        [&](auto m) -> size_t {
          const auto& v = cat.*m;
          using T = std::remove_cvref_t<decltype(v)>;
          if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::vector<CatSpot>>)
            return v.size();
          else if constexpr (std::is_same_v<T, std::optional<std::string>>)
            return v ? v->size() : 0;
          else
            return 0;
        },
        f.member);
    if (size <= f.max) continue;
    if (f.key == "spots")
      return "Too many spots: " + std::to_string(size) + " (at most " + std::to_string(f.max) +
             ").";
    return "Field '" + std::string(f.key) + "' is longer than " + std::to_string(f.max) + " bytes.";
  }
  return std::nullopt;
}
}  // namespace

std::expected<void, std::string> validate_cat_skin(CatSkinConfig& cat) {
  if (auto refused = oversized_field(cat)) return std::unexpected(*refused);
  cat.id = normalize_cat_id(cat.id);
  auto name = text::clean_screen_text(cat.name);
  cat.name = name.empty() ? cat.id : text::take_chars(name, 40);
  cat.builtin = false;

  // The fur has no default to fall back on: a cat without one cannot be drawn.
  cat.furColor = std::string(text::trim(cat.furColor));
  if (!is_valid_color(cat.furColor))
    return std::unexpected(color_message(cat.furColor, "furColor"));
  cat.eyeColorTop = std::string(text::trim(cat.eyeColorTop));
  if (cat.eyeColorTop.empty()) cat.eyeColorTop = DEFAULT_EYE_COLOR_TOP;
  if (!is_valid_color(cat.eyeColorTop))
    return std::unexpected(color_message(cat.eyeColorTop, "eyeColorTop"));
  for (auto key : OPTIONAL_COLORS) {
    auto& field = cat.*text_member(key);
    auto color = normalize_optional_color(key, field);
    if (!color) return std::unexpected(color.error());
    field = std::move(*color);
  }

  for (const auto& e : ENUMS) {
    auto& field = cat.*text_member(e.key);
    if (!field) continue;
    auto key = match_form(*field);
    if (key.empty()) {
      field.reset();
      continue;
    }
    auto hit = std::ranges::find(e.aliases, key, &EnumAlias::input);
    if (hit == e.aliases.end())
      return std::unexpected("Invalid " + std::string(e.key) + " '" + *field +
                             "'. Expected one of: " + std::string(e.expected) + ".");
    field = std::string(hit->stored);
    if (e.key == "pupilShape" && (key == "star" || key == "sparkle" || key == "diamond") &&
        !cat.eyeCatchlightStyle) {
      cat.eyeCatchlightStyle = "star";
      cat.eyeCatchlight = true;
    }
  }

  for (const auto& f : cat_fields())
    if (f.range)
      if (auto& v = cat.*std::get<std::optional<double> CatSkinConfig::*>(f.member))
        v = std::clamp(*v, f.range->lo, f.range->hi);

  for (size_t i = 0; i < cat.spots.size(); ++i) {
    auto& s = cat.spots[i];
    s.color = std::string(text::trim(s.color));
    if (!is_valid_color(s.color))
      return std::unexpected("Invalid color '" + s.color + "' for 'spots[" + std::to_string(i) +
                             "].color'.");
    if (std::ranges::find(SPOT_PARTS, s.part) == std::end(SPOT_PARTS))
      return std::unexpected("Invalid part '" + s.part + "' for 'spots[" + std::to_string(i) +
                             "].part'. Expected head, body, leftArm, or rightArm.");
    s.rx = std::clamp(s.rx, 1.5, 90.0);
    s.ry = std::clamp(s.ry, 1.5, 90.0);
    s.opacity = std::clamp(s.opacity, 0.05, 1.0);
  }
  return {};
}

}  // namespace purrlin::cats
