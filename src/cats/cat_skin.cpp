#include "cats/cat_skin.h"

#include <array>

#include "core/json_record.h"

namespace purrlin::cats {

namespace {

using C = CatSkinConfig;

// Shorthands for the table below.
constexpr CatField text(std::string_view k, std::string C::*m, bool color = false) {
  return {k, m, color, false, {}, CAT_TEXT_MAX_BYTES};
}
constexpr CatField opt_text(std::string_view k, std::optional<std::string> C::*m,
                            bool omit = false) {
  return {k, m, false, omit, {}, CAT_TEXT_MAX_BYTES};
}
constexpr CatField opt_color(std::string_view k, std::optional<std::string> C::*m,
                             bool omit = false) {
  return {k, m, true, omit, {}, CAT_TEXT_MAX_BYTES};
}
constexpr CatField opt_bool(std::string_view k, std::optional<bool> C::*m, bool omit = false) {
  return {k, m, false, omit};
}
constexpr CatField opt_num(std::string_view k, std::optional<double> C::*m, double lo, double hi,
                           double drawn) {
  return {k, m, false, true, CatField::Range{lo, hi, drawn}};
}

constexpr bool OMIT = true;

const std::array<CatField, 74> FIELDS = {{
    text("id", &C::id),
    text("name", &C::name),
    opt_text("emoji", &C::emoji),
    {"builtin", &C::builtin},
    text("furColor", &C::furColor, true),
    opt_color("furSecondaryColor", &C::furSecondaryColor),
    opt_color("outlineColor", &C::outlineColor),
    opt_color("legLineColor", &C::legLineColor),
    opt_text("pattern", &C::pattern),
    opt_color("maskColor", &C::maskColor),
    opt_color("foreheadBridgeColor", &C::foreheadBridgeColor),
    opt_color("flankColor", &C::flankColor),
    opt_color("bellyBibColor", &C::bellyBibColor),
    opt_color("stripeColor", &C::stripeColor),
    opt_color("calicoPatchColor", &C::calicoPatchColor),
    opt_color("earOuterColor", &C::earOuterColor),
    opt_color("earTipColor", &C::earTipColor),
    opt_color("earInnerColor", &C::earInnerColor),
    opt_color("earTuftColor", &C::earTuftColor),
    opt_color("tailColor", &C::tailColor),
    opt_color("tailTipColor", &C::tailTipColor),
    opt_bool("tailFluffy", &C::tailFluffy),
    opt_bool("tailStripes", &C::tailStripes),
    opt_bool("tailHidden", &C::tailHidden, OMIT),
    opt_text("tailStyle", &C::tailStyle, OMIT),
    text("eyeColorTop", &C::eyeColorTop, true),
    opt_color("eyeColorBottom", &C::eyeColorBottom),
    opt_color("pupilColor", &C::pupilColor),
    opt_bool("eyeCatchlight", &C::eyeCatchlight),
    opt_text("eyeCatchlightStyle", &C::eyeCatchlightStyle, OMIT),
    opt_bool("eyeEyeliner", &C::eyeEyeliner, OMIT),
    opt_color("eyeRimColor", &C::eyeRimColor),
    opt_color("squintColor", &C::squintColor),
    opt_color("squintGlowColor", &C::squintGlowColor),
    opt_color("noseColor", &C::noseColor),
    opt_color("mouthColor", &C::mouthColor),
    opt_color("blushColor", &C::blushColor),
    opt_color("whiskerColor", &C::whiskerColor),
    opt_color("armColor", &C::armColor),
    opt_color("pawColor", &C::pawColor),
    opt_color("pawOutlineColor", &C::pawOutlineColor),
    opt_color("armCreaseColor", &C::armCreaseColor),
    opt_color("accentColor", &C::accentColor),
    opt_color("accentSideColor", &C::accentSideColor),
    opt_text("faceShape", &C::faceShape, OMIT),
    opt_num("headWidth", &C::headWidth, 0.78, 1.32, 1.0),
    opt_num("jawSquareness", &C::jawSquareness, 0.0, 1.0, 0.0),
    opt_text("earShape", &C::earShape, OMIT),
    opt_num("earScale", &C::earScale, 0.55, 1.55, 1.0),
    opt_num("earSpacing", &C::earSpacing, 0.7, 1.35, 1.0),
    opt_num("earTilt", &C::earTilt, -0.45, 0.65, 0.0),
    opt_num("eyeSquint", &C::eyeSquint, 0.0, 0.75, 0.0),
    opt_num("eyeScale", &C::eyeScale, 0.55, 1.45, 1.0),
    opt_num("eyeAspect", &C::eyeAspect, 0.6, 1.4, 1.0),
    opt_num("eyeSpacing", &C::eyeSpacing, 0.72, 1.35, 1.0),
    opt_num("eyeOffsetY", &C::eyeOffsetY, -1.0, 1.0, 0.0),
    opt_num("eyeTilt", &C::eyeTilt, -0.5, 0.5, 0.0),
    opt_text("pupilShape", &C::pupilShape, OMIT),
    opt_num("pupilScale", &C::pupilScale, 0.4, 1.45, 1.0),
    opt_color("rightEyeColorTop", &C::rightEyeColorTop, OMIT),
    opt_color("rightEyeColorBottom", &C::rightEyeColorBottom, OMIT),
    opt_text("noseShape", &C::noseShape, OMIT),
    opt_num("noseScale", &C::noseScale, 0.5, 1.8, 1.0),
    opt_num("noseOffsetY", &C::noseOffsetY, -1.0, 1.0, 0.0),
    opt_text("mouthShape", &C::mouthShape, OMIT),
    opt_num("mouthScale", &C::mouthScale, 0.55, 1.7, 1.0),
    opt_num("mouthOffsetY", &C::mouthOffsetY, -1.0, 1.0, 0.0),
    opt_num("whiskerLength", &C::whiskerLength, 0.0, 1.6, 1.0),
    opt_text("eyebrowStyle", &C::eyebrowStyle, OMIT),
    opt_color("eyebrowColor", &C::eyebrowColor, OMIT),
    opt_bool("blushAlways", &C::blushAlways, OMIT),
    opt_num("blushScale", &C::blushScale, 0.5, 1.6, 1.0),
    opt_num("bodyChubbiness", &C::bodyChubbiness, 0.8, 1.25, 1.0),
    {"spots", &C::spots, false, false, {}, CAT_SPOTS_MAX},
}};

const json::Record<CatSpot>& spot_record() {
  using S = CatSpot;
  using json::field;
  constexpr json::FieldOptions REQUIRED{.required = true};
  static const json::Record<S> r{"struct CatSpot",
                                 {
                                     field("part", &S::part, REQUIRED),
                                     field("x", &S::x, REQUIRED),
                                     field("y", &S::y, REQUIRED),
                                     field("rx", &S::rx, REQUIRED),
                                     field("ry", &S::ry, REQUIRED),
                                     field("rotation", &S::rotation),
                                     field("color", &S::color, REQUIRED),
                                     field("opacity", &S::opacity),
                                 },
                                 json::ArrayForm::Counted};
  return r;
}

bool is_required(const CatField& f) {
  return f.key == "id" || f.key == "name" || f.key == "furColor";
}

// One row of the cat's table as a field of the JSON record.
json::Field<CatSkinConfig> json_field(const CatField& f) {
  const json::FieldOptions options{.required = is_required(f), .omit_empty = f.omit_absent};
  return std::visit(
      [&](auto m) {
        using T = std::remove_reference_t<decltype(std::declval<CatSkinConfig&>().*m)>;
        if constexpr (std::is_same_v<T, std::vector<CatSpot>>)
          return json::field(f.key, m, json::list_of(json::record_codec(spot_record())), options);
        else
          return json::field(f.key, m, options);
      },
      f.member);
}

}  // namespace

std::span<const CatField> cat_fields() {
  return FIELDS;
}

const json::Record<CatSkinConfig>& cat_record() {
  static const json::Record<CatSkinConfig> r = [] {
    json::Record<CatSkinConfig> rec{"struct CatSkinConfig", {}, json::ArrayForm::Counted, true};
    for (const auto& f : FIELDS) rec.fields.push_back(json_field(f));
    return rec;
  }();
  return r;
}

std::expected<CatSkinConfig, std::string> cat_skin_from_node(const json::Node& n) {
  CatSkinConfig cat;
  if (auto err = json::read_into(n, cat_record(), cat)) return std::unexpected(*err);
  return cat;
}

std::expected<CatSkinConfig, std::string> cat_skin_from_value(const json::Value& v) {
  return cat_skin_from_node(json::to_node(v));
}

json::Ordered cat_skin_to_ordered(const CatSkinConfig& cat) {
  return json::write_record(cat, cat_record());
}

json::Value cat_skin_to_value(const CatSkinConfig& cat) {
  return json::Value(cat_skin_to_ordered(cat));
}

json::Ordered cat_list_to_ordered(std::span<const CatSkinConfig> cats) {
  json::Ordered arr = json::Ordered::array();
  for (const auto& c : cats) arr.push_back(cat_skin_to_ordered(c));
  return arr;
}

}  // namespace purrlin::cats
