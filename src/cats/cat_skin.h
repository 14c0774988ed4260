// The cat record: one cat's whole parametric look, and its JSON forms.
#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/json.h"
#include "core/json_record.h"

namespace purrlin::cats {

inline constexpr std::string_view DEFAULT_EYE_COLOR_TOP = "#d4f044";

struct CatSpot {
  std::string part;  // "head", "body", "leftArm" or "rightArm"
  double x = 0;
  double y = 0;
  double rx = 0;
  double ry = 0;
  double rotation = 0;
  std::string color;
  double opacity = 0.85;

  bool operator==(const CatSpot&) const = default;
};

// Fields in declaration order: this is the JSON key order and the order of the array form.
struct CatSkinConfig {
  std::string id;
  std::string name;
  std::optional<std::string> emoji;
  bool builtin = false;
  std::string furColor;
  std::optional<std::string> furSecondaryColor;
  std::optional<std::string> outlineColor;
  std::optional<std::string> legLineColor;
  std::optional<std::string> pattern;
  std::optional<std::string> maskColor;
  std::optional<std::string> foreheadBridgeColor;
  std::optional<std::string> flankColor;
  std::optional<std::string> bellyBibColor;
  std::optional<std::string> stripeColor;
  std::optional<std::string> calicoPatchColor;
  std::optional<std::string> earOuterColor;
  std::optional<std::string> earTipColor;
  std::optional<std::string> earInnerColor;
  std::optional<std::string> earTuftColor;
  std::optional<std::string> tailColor;
  std::optional<std::string> tailTipColor;
  std::optional<bool> tailFluffy;
  std::optional<bool> tailStripes;
  std::optional<bool> tailHidden;
  std::optional<std::string> tailStyle;
  std::string eyeColorTop{DEFAULT_EYE_COLOR_TOP};
  std::optional<std::string> eyeColorBottom;
  std::optional<std::string> pupilColor;
  std::optional<bool> eyeCatchlight;
  std::optional<std::string> eyeCatchlightStyle;
  std::optional<bool> eyeEyeliner;
  std::optional<std::string> eyeRimColor;
  std::optional<std::string> squintColor;
  std::optional<std::string> squintGlowColor;
  std::optional<std::string> noseColor;
  std::optional<std::string> mouthColor;
  std::optional<std::string> blushColor;
  std::optional<std::string> whiskerColor;
  std::optional<std::string> armColor;
  std::optional<std::string> pawColor;
  std::optional<std::string> pawOutlineColor;
  std::optional<std::string> armCreaseColor;
  std::optional<std::string> accentColor;
  std::optional<std::string> accentSideColor;
  std::optional<std::string> faceShape;
  std::optional<double> headWidth;
  std::optional<double> jawSquareness;
  std::optional<std::string> earShape;
  std::optional<double> earScale;
  std::optional<double> earSpacing;
  std::optional<double> earTilt;
  std::optional<double> eyeSquint;
  std::optional<double> eyeScale;
  std::optional<double> eyeAspect;
  std::optional<double> eyeSpacing;
  std::optional<double> eyeOffsetY;
  std::optional<double> eyeTilt;
  std::optional<std::string> pupilShape;
  std::optional<double> pupilScale;
  std::optional<std::string> rightEyeColorTop;
  std::optional<std::string> rightEyeColorBottom;
  std::optional<std::string> noseShape;
  std::optional<double> noseScale;
  std::optional<double> noseOffsetY;
  std::optional<std::string> mouthShape;
  std::optional<double> mouthScale;
  std::optional<double> mouthOffsetY;
  std::optional<double> whiskerLength;
  std::optional<std::string> eyebrowStyle;
  std::optional<std::string> eyebrowColor;
  std::optional<bool> blushAlways;
  std::optional<double> blushScale;
  std::optional<double> bodyChubbiness;
  std::vector<CatSpot> spots;

  bool operator==(const CatSkinConfig&) const = default;
};

// One field of the record as data, so that the readers, the writers and the colour steps walk one
// table instead of 74 hand-written lines each.
struct CatField {
  using Member =
      std::variant<std::string CatSkinConfig::*, std::optional<std::string> CatSkinConfig::*,
                   bool CatSkinConfig::*, std::optional<bool> CatSkinConfig::*,
                   std::optional<double> CatSkinConfig::*, std::vector<CatSpot> CatSkinConfig::*>;
  std::string_view key;
  Member member;
  bool color = false;        // holds a colour text
  bool omit_absent = false;  // left out of written JSON when absent (else written as null)
  // Numbers: the range a stored cat is clamped to and the value the engines draw when absent.
  struct Range {
    double lo, hi, drawn;
  };
  std::optional<Range> range = {};
  // Texts: at most this many bytes; spots: at most this many. A record past them is refused, so
  // that one call cannot store megabytes.
  size_t max = 0;
};

inline constexpr size_t CAT_TEXT_MAX_BYTES = 4096;
inline constexpr size_t CAT_SPOTS_MAX = 256;

// All 74 fields in declaration order.
std::span<const CatField> cat_fields();

// The JSON record made from that table, for records that hold a cat.
const json::Record<CatSkinConfig>& cat_record();

// Reading: object form (exact keys, unknown keys skipped, repeats rejected) or array form
// (positional, may stop after `furColor`). The error is the reader's message.
std::expected<CatSkinConfig, std::string> cat_skin_from_node(const json::Node& n);
std::expected<CatSkinConfig, std::string> cat_skin_from_value(const json::Value& v);

// Writing, keys in declaration order.
json::Ordered cat_skin_to_ordered(const CatSkinConfig& cat);
// A generic object (keys sorted when written).
json::Value cat_skin_to_value(const CatSkinConfig& cat);

// A list of cats as a JSON array of records.
json::Ordered cat_list_to_ordered(std::span<const CatSkinConfig> cats);

}  // namespace purrlin::cats
