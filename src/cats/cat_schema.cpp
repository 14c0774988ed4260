#include "cats/cat_schema.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace purrlin::cats {

namespace {

using json::Value;

Value options(std::initializer_list<const char*> values, const char* guide) {
  Value arr = Value::array();
  for (const char* v : values) arr.push_back(v);
  Value o = Value::object();
  o["values"] = std::move(arr);
  o["guide"] = guide;
  return o;
}

Value patterns() {
  Value p = Value::object();
  p["solid"] =
      "Single coat color (e.g., British Shorthair blue, white Persian, golden chinchilla, black "
      "cat, capybara)";
  p["bicolor"] =
      "Ragdoll / bicolor inverted-V face mask (uses maskColor, foreheadBridgeColor, flankColor)";
  p["tuxedo"] =
      "Dark hood & back with clean light chin/chest bib and mittens (uses furColor + "
      "bellyBibColor + pawColor)";
  p["tabby"] =
      "Forehead M stripes, cheek stripes, back/flank stripes, and ringed tail (uses furColor + "
      "stripeColor + bellyBibColor + tailStripes: true)";
  p["calico"] =
      "Creamy white base with asymmetric warm orange & dark espresso patches (uses furColor + "
      "maskColor + calicoPatchColor)";
  p["siamese"] =
      "Creamy body with dark seal/chocolate face mask, dark ears, dark paws, dark tail, sapphire "
      "eyes";
  return p;
}

Value contour_options() {
  Value o = Value::object();
  o["faceShape"] =
      options({"round", "fox", "oval", "yuumi"},
              "round = classic chubby cat; fox = sleek tapered fox chin; oval = taller "
              "bunny/capybara face; yuumi = fluffy Ragdoll cheeks and chest ruff");
  o["headWidth"] = "Horizontal head width multiplier (0.78..1.32, default 1.0)";
  o["jawSquareness"] = "Jaw/cheek angularity (0.0..1.0; 0.85..0.95 creates a crisp square face)";
  o["earShape"] = options(
      {"cat", "round", "tall", "small", "wide", "folded", "floppy", "none"},
      "cat = pointed cat ears; round = tiger/panda/bear round ears; tall = fox/bunny tall ears; "
      "small = Tibetan fox compact ears; wide = fennec flared ears; folded = Scottish Fold bent "
      "ears (折耳猫); floppy = lop-bunny hanging ears (垂耳兔); none = smooth earless round head "
      "(圆头耄耋 / 戴套头帽)");
  o["earScale"] = "Ear size multiplier (0.55..1.55, default 1.0)";
  o["earSpacing"] = "Horizontal ear spread multiplier (0.70..1.35, default 1.0)";
  o["earTilt"] =
      "Extra outward ear tilt in radians (-0.45 upright .. +0.65 outward/droopy, default 0.0)";
  o["bodyChubbiness"] = "Torso fullness multiplier (0.80..1.25, default 1.0)";
  return o;
}

Value facial_feature_options() {
  Value o = Value::object();
  o["eyeScale"] = "Overall eye size multiplier (0.55..1.45, default 1.0)";
  o["eyeAspect"] =
      "Eye height/width ratio (0.60 sleek narrow almond .. 1.40 big tall round eyes, default 1.0)";
  o["eyeSpacing"] =
      "Horizontal eye distance multiplier (0.72 close-set .. 1.35 wide-set, default 1.0)";
  o["eyeOffsetY"] =
      "Vertical eye placement (-1.0 higher on forehead .. +1.0 lower cute baby face, default 0.0)";
  o["eyeTilt"] =
      "Outer eye corner slant in radians (-0.50 droopy gentle eyes .. +0.50 upturned fox eyes, "
      "default 0.0)";
  o["eyeSquint"] = "Resting upper-eyelid droop (0.0..0.75; e.g. 0.50 for Tibetan fox deadpan gaze)";
  o["eyeCatchlightStyle"] =
      options({"none", "single", "double", "star"},
              "none = no highlight; single = 1 crisp dot; double = classic 2 dots; star = "
              "sparkling 4-point starry eyes (星星眼)");
  o["pupilShape"] = options({"oval", "round", "slit", "dot"},
                            "oval = classic cat oval; round = big anime pupil; slit = sharp "
                            "vertical cat slit; dot = tiny kawaii bead/button eyes "
                            "(hamster/minimalist)");
  o["pupilScale"] = "Pupil size multiplier (0.40..1.45, default 1.0)";
  o["heterochromia"] =
      "Set rightEyeColorTop (and optional rightEyeColorBottom) differently from "
      "eyeColorTop/eyeColorBottom for odd-eyed cats (异瞳/鸳鸯眼)!";
  o["noseShape"] = options({"cat", "round", "wide", "small", "none"},
                           "cat = inverted triangle; round = bear button nose; wide = "
                           "tiger/capybara snout; small = tiny cute dot; none = hide nose");
  o["noseScale"] = "Nose size multiplier (0.50..1.80, default 1.0)";
  o["noseOffsetY"] = "Vertical nose placement (-1.0 higher .. +1.0 lower, default 0.0)";
  o["mouthShape"] = options({"w", "smile", "flat", "blep", "none"},
                            "w = classic :3 cat mouth; smile = cheerful curved U smile; flat = "
                            "deadpan straight line; blep = :3 with tiny sticking-out pink tongue "
                            "(吐舌呆萌); none = hide mouth");
  o["mouthScale"] = "Mouth size/width multiplier (0.55..1.70, default 1.0)";
  o["mouthOffsetY"] = "Vertical mouth placement (-1.0 higher .. +1.0 lower, default 0.0)";
  o["whiskerLength"] =
      "Whisker length multiplier (0.0 hides whiskers .. 1.60 long whiskers, default 1.0)";
  o["eyebrowStyle"] = options({"none", "soft", "thick", "angry", "worried"},
                              "none = hidden; soft = thin arched brows; thick = adorable bold "
                              "oval brows (豆豆眉); angry = fierce slanted brows; worried = "
                              "sympathetic upturned-inner brows (八字眉)");
  o["eyebrowColor"] = "Optional eyebrow CSS color";
  o["blushAlways"] = "true keeps soft rosy cheeks permanently visible even when not being petted";
  o["blushScale"] = "Blush size multiplier (0.50..1.60, default 1.0)";
  return o;
}

Value spots_guide() {
  Value o = Value::object();
  o["maxIn3D"] = 16;
  o["units"] =
      "For 'head' and 'body': x and y are normalized (-1.0..1.0; +x right, +y down in 2D and "
      "auto-mirrored in 3D). For 'leftArm'/'rightArm': x is 0.0..1.0 shoulder-to-paw. IMPORTANT: "
      "rx and ry are in 2D canvas pixels (recommended 6..42; e.g. 14 is a medium spot, 28 is a "
      "big patch).";
  o["tip"] =
      "Use new custom IDs (e.g. 'bengal-tiger', 'tibetan-fox', 'my-calico') instead of built-in "
      "IDs unless you intentionally want to override a built-in skin (delete_cat resets an "
      "overridden built-in).";
  return o;
}

Value examples() {
  Value calico = Value::object();
  for (auto [k, v] : std::initializer_list<std::pair<const char*, const char*>>{
           {"id", "my-calico"},
           {"name", "定制三花"},
           {"emoji", "🌸"},
           {"pattern", "calico"},
           {"furColor", "#fcfaf5"},
           {"outlineColor", "#4f4640"},
           {"maskColor", "#ea9446"},
           {"calicoPatchColor", "#3c3634"},
           {"earOuterColor", "#3c3634"},
           {"earInnerColor", "#f2bfc4"},
           {"tailColor", "#3c3634"},
           {"tailTipColor", "#ea9446"},
           {"eyeColorTop", "#5a8f3d"},
           {"eyeColorBottom", "#c9e87c"},
           {"noseColor", "#ef95a2"},
           {"blushColor", "#f498a8"},
           {"pawColor", "#fcfaf5"},
           {"accentColor", "#ffa6c1"},
           {"accentSideColor", "#cc6c8b"},
       })
    calico[k] = v;
  calico["eyeCatchlight"] = true;

  Value fold = Value::object();
  for (auto [k, v] : std::initializer_list<std::pair<const char*, const char*>>{
           {"id", "scottish-fold-odd-eye"},
           {"name", "异瞳折耳吐舌猫"},
           {"emoji", "🤍"},
           {"pattern", "solid"},
           {"faceShape", "round"},
           {"earShape", "folded"},
           {"pupilShape", "round"},
           {"furColor", "#fcfaf5"},
           {"outlineColor", "#5c544e"},
           {"earInnerColor", "#f4c8d0"},
           {"eyeColorTop", "#2c7be5"},
           {"eyeColorBottom", "#8ad4ff"},
           {"rightEyeColorTop", "#d9921c"},
           {"rightEyeColorBottom", "#ffe066"},
           {"noseShape", "small"},
           {"noseColor", "#f498a8"},
           {"mouthShape", "blep"},
           {"mouthColor", "#5c4d4a"},
           {"blushColor", "#f7a0b2"},
           {"accentColor", "#8ad4ff"},
           {"accentSideColor", "#4690d8"},
       })
    fold[k] = v;
  for (auto [k, v] : std::initializer_list<std::pair<const char*, double>>{
           {"headWidth", 1.1},
           {"earScale", 0.92},
           {"eyeScale", 1.2},
           {"eyeAspect", 1.08},
           {"eyeOffsetY", 0.16},
           {"pupilScale", 1.08},
           {"blushScale", 1.15},
       })
    fold[k] = v;
  fold["eyeCatchlight"] = true;
  fold["blushAlways"] = true;

  Value o = Value::object();
  o["myCalico"] = std::move(calico);
  o["scottishFoldOddEye"] = std::move(fold);
  return o;
}

}  // namespace

Value get_cat_schema_document() {
  Value doc = Value::object();
  doc["description"] =
      "Purrlin Custom Cat Skin Schema. Pass any JSON to upsert_cat (with activate: true) or "
      "partially modify an existing cat with patch_cat — hot-reloads live in both 2D & 3D!";
  doc["patterns"] = patterns();
  doc["contourOptions"] = contour_options();
  doc["facialFeatureOptions"] = facial_feature_options();
  doc["spotsGuide"] = spots_guide();
  doc["examples"] = examples();
  return doc;
}

}  // namespace purrlin::cats
