#include "cats/cat_skin.h"

#include <array>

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

constexpr std::string_view CAT_STRUCT = "struct CatSkinConfig";
constexpr std::string_view CAT_SEQ = "struct CatSkinConfig with 74 elements";
constexpr std::string_view SPOT_STRUCT = "struct CatSpot";
constexpr std::string_view SPOT_SEQ = "struct CatSpot with 8 elements";

std::string invalid_length(size_t n, std::string_view expecting) {
  return "invalid length " + std::to_string(n) + ", expected " + std::string(expecting);
}

std::string in_field(std::string err, std::string_view key) {
  return err + " in field `" + std::string(key) + "`";
}

// ---- spots ----

struct SpotField {
  std::string_view key;
  std::variant<std::string CatSpot::*, double CatSpot::*> member;
  bool required;
};

const std::array<SpotField, 8> SPOT_FIELDS = {{
    {"part", &CatSpot::part, true},
    {"x", &CatSpot::x, true},
    {"y", &CatSpot::y, true},
    {"rx", &CatSpot::rx, true},
    {"ry", &CatSpot::ry, true},
    {"rotation", &CatSpot::rotation, false},
    {"color", &CatSpot::color, true},
    {"opacity", &CatSpot::opacity, false},
}};

std::optional<std::string> read_spot_field(const SpotField& f, const json::Node& n, CatSpot& s) {
  return std::visit(
      [&](auto m) -> std::optional<std::string> {
        using T = std::remove_reference_t<decltype(s.*m)>;
        if constexpr (std::is_same_v<T, std::string>) {
          auto v = json::read_string(n);
          if (!v) return v.error();
          s.*m = std::move(*v);
        } else {
          auto v = json::read_f64(n);
          if (!v) return v.error();
          s.*m = *v;
        }
        return std::nullopt;
      },
      f.member);
}

std::expected<CatSpot, std::string> read_spot(const json::Node& n) {
  CatSpot s;
  if (n.is_array()) {
    if (n.truncated) return std::unexpected("recursion limit exceeded");
    if (n.items.size() > SPOT_FIELDS.size())
      return std::unexpected(invalid_length(n.items.size(), SPOT_SEQ));
    for (size_t i = 0; i < SPOT_FIELDS.size(); ++i) {
      if (i >= n.items.size()) {
        if (SPOT_FIELDS[i].required) return std::unexpected(invalid_length(i, SPOT_SEQ));
        continue;
      }
      if (auto err = read_spot_field(SPOT_FIELDS[i], n.items[i], s)) return std::unexpected(*err);
    }
    return s;
  }
  std::vector<json::FieldSpec> specs;
  for (const auto& f : SPOT_FIELDS)
    specs.push_back(
        {f.key, f.required, [&](const json::Node& v) { return read_spot_field(f, v, s); }});
  if (auto err = json::read_record(n, SPOT_STRUCT, specs)) return std::unexpected(*err);
  return s;
}

// ---- cat fields ----

std::optional<std::string> read_cat_field(const CatField& f, const json::Node& n,
                                          CatSkinConfig& cat) {
  auto err = std::visit(
      [&](auto m) -> std::optional<std::string> {
        using T = std::remove_reference_t<decltype(cat.*m)>;
        if constexpr (std::is_same_v<T, std::string>) {
          auto v = json::read_string(n);
          if (!v) return v.error();
          cat.*m = std::move(*v);
        } else if constexpr (std::is_same_v<T, bool>) {
          auto v = json::read_bool(n);
          if (!v) return v.error();
          cat.*m = *v;
        } else if constexpr (std::is_same_v<T, std::vector<CatSpot>>) {
          if (!n.is_array()) return json::invalid_type(n, "a sequence");
          if (n.truncated) return std::string("recursion limit exceeded");
          std::vector<CatSpot> spots;
          for (const auto& item : n.items) {
            auto s = read_spot(item);
            if (!s) return s.error();
            spots.push_back(std::move(*s));
          }
          cat.*m = std::move(spots);
        } else {
          // Optional fields: null means absent.
          if (n.kind == json::Node::Kind::Null) {
            (cat.*m).reset();
            return std::nullopt;
          }
          using V = typename T::value_type;
          std::expected<V, std::string> v;
          if constexpr (std::is_same_v<V, std::string>) {
            v = json::read_string(n);
          } else if constexpr (std::is_same_v<V, bool>) {
            v = json::read_bool(n);
          } else {
            v = json::read_f64(n);
          }
          if (!v) return v.error();
          cat.*m = std::move(*v);
        }
        return std::nullopt;
      },
      f.member);
  if (err) return in_field(std::move(*err), f.key);
  return std::nullopt;
}

bool is_required(const CatField& f) {
  return f.key == "id" || f.key == "name" || f.key == "furColor";
}

template <class J>
J spot_to_json(const CatSpot& s) {
  J o = J::object();
  o["part"] = s.part;
  o["x"] = s.x;
  o["y"] = s.y;
  o["rx"] = s.rx;
  o["ry"] = s.ry;
  o["rotation"] = s.rotation;
  o["color"] = s.color;
  o["opacity"] = s.opacity;
  return o;
}

template <class J>
J cat_to_json(const CatSkinConfig& cat) {
  J o = J::object();
  for (const auto& f : FIELDS) {
    std::visit(
        [&](auto m) {
          const auto& v = cat.*m;
          using T = std::remove_cvref_t<decltype(v)>;
          if constexpr (std::is_same_v<T, std::vector<CatSpot>>) {
            J arr = J::array();
            for (const auto& s : v) arr.push_back(spot_to_json<J>(s));
            o[std::string(f.key)] = std::move(arr);
          } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, bool>) {
            o[std::string(f.key)] = v;
          } else {
            if (v) {
              o[std::string(f.key)] = *v;
            } else if (!f.omit_absent) {
              o[std::string(f.key)] = nullptr;
            }
          }
        },
        f.member);
  }
  return o;
}

}  // namespace

std::span<const CatField> cat_fields() {
  return FIELDS;
}

std::expected<CatSkinConfig, std::string> cat_skin_from_node(const json::Node& n) {
  CatSkinConfig cat;
  if (n.is_array()) {
    if (n.truncated) return std::unexpected("recursion limit exceeded");
    if (n.items.size() > FIELDS.size())
      return std::unexpected(invalid_length(n.items.size(), CAT_SEQ));
    for (size_t i = 0; i < FIELDS.size(); ++i) {
      if (i >= n.items.size()) {
        if (is_required(FIELDS[i])) return std::unexpected(invalid_length(i, CAT_SEQ));
        continue;
      }
      if (auto err = read_cat_field(FIELDS[i], n.items[i], cat)) return std::unexpected(*err);
    }
    return cat;
  }
  std::vector<json::FieldSpec> specs;
  specs.reserve(FIELDS.size());
  for (const auto& f : FIELDS)
    specs.push_back(
        {f.key, is_required(f), [&](const json::Node& v) { return read_cat_field(f, v, cat); }});
  if (auto err = json::read_record(n, CAT_STRUCT, specs)) return std::unexpected(*err);
  return cat;
}

std::expected<CatSkinConfig, std::string> cat_skin_from_value(const json::Value& v) {
  return cat_skin_from_node(json::to_node(v));
}

json::Ordered cat_skin_to_ordered(const CatSkinConfig& cat) {
  return cat_to_json<json::Ordered>(cat);
}

json::Value cat_skin_to_value(const CatSkinConfig& cat) {
  return cat_to_json<json::Value>(cat);
}

json::Ordered cat_list_to_ordered(std::span<const CatSkinConfig> cats) {
  json::Ordered arr = json::Ordered::array();
  for (const auto& c : cats) arr.push_back(cat_skin_to_ordered(c));
  return arr;
}

}  // namespace purrlin::cats
