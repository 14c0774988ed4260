#include "mcp/tool_catalogue.h"

#include <optional>
#include <span>
#include <type_traits>

#include "cats/cat_skin.h"
#include "settings/settings.h"

namespace purrlin::mcp {

namespace {

// How a property's numeric bounds are written: integers, or floats that keep their fraction part.
struct Bound {
  enum Kind { None, Int, Float } kind = None;
  double minimum = 0;
  double maximum = 0;
};

struct Prop {
  std::string_view name;
  std::string_view type;
  std::string_view description = {};  // empty: no description
  std::span<const std::string_view> choices = {};
  Bound bounds = {};
  int max_length = 0;
  std::optional<bool> default_bool = {};
};

json::Value prop_schema(const Prop& p) {
  json::Value s = {{"type", p.type}};
  if (!p.description.empty()) s["description"] = p.description;
  if (!p.choices.empty()) {
    json::Value e = json::Value::array();
    for (auto c : p.choices) e.push_back(c);
    s["enum"] = std::move(e);
  }
  if (p.bounds.kind == Bound::Int) {
    s["minimum"] = static_cast<int64_t>(p.bounds.minimum);
    s["maximum"] = static_cast<int64_t>(p.bounds.maximum);
  } else if (p.bounds.kind == Bound::Float) {
    s["minimum"] = p.bounds.minimum;
    s["maximum"] = p.bounds.maximum;
  }
  if (p.max_length > 0) s["maxLength"] = p.max_length;
  if (p.default_bool) s["default"] = *p.default_bool;
  return s;
}

json::Value properties(std::span<const Prop> props) {
  json::Value out = json::Value::object();
  for (const auto& p : props) out[p.name] = prop_schema(p);
  return out;
}

json::Value string_list(std::initializer_list<std::string_view> items) {
  json::Value a = json::Value::array();
  for (auto i : items) a.push_back(i);
  return a;
}

// ---- the cat ----

constexpr std::string_view CAT_PATTERN[] = {"solid", "bicolor", "tuxedo",
                                            "tabby", "calico",  "siamese"};
constexpr std::string_view CAT_EYE_CATCHLIGHT_STYLE[] = {"none", "single", "double", "star"};
constexpr std::string_view CAT_FACE_SHAPE[] = {"round", "square", "wide", "fox", "oval"};
constexpr std::string_view CAT_EAR_SHAPE[] = {"cat",  "round",  "tall",  "small",
                                              "wide", "folded", "floppy"};
constexpr std::string_view CAT_PUPIL_SHAPE[] = {"oval", "round", "slit", "dot"};
constexpr std::string_view CAT_NOSE_SHAPE[] = {"cat", "round", "wide", "small", "none"};
constexpr std::string_view CAT_MOUTH_SHAPE[] = {"w", "smile", "flat", "blep", "none"};
constexpr std::string_view CAT_EYEBROW_STYLE[] = {"none", "soft", "thick", "angry", "worried"};
constexpr std::string_view SPOT_PART[] = {"head", "body", "leftArm", "rightArm"};

// Fields that carry nothing but their type.
constexpr std::string_view CAT_PLAIN_BOOLEANS[] = {"tailFluffy", "tailStripes", "eyeCatchlight"};
constexpr std::string_view CAT_PLAIN_COLORS[] = {
    "furSecondaryColor", "legLineColor",  "maskColor",       "foreheadBridgeColor",
    "flankColor",        "bellyBibColor", "stripeColor",     "calicoPatchColor",
    "earOuterColor",     "earTipColor",   "earInnerColor",   "earTuftColor",
    "tailColor",         "tailTipColor",  "eyeColorTop",     "eyeColorBottom",
    "pupilColor",        "eyeRimColor",   "squintColor",     "squintGlowColor",
    "noseColor",         "mouthColor",    "blushColor",      "whiskerColor",
    "armColor",          "pawColor",      "pawOutlineColor", "armCreaseColor",
    "accentSideColor"};

// "spots" is completed below with its item schema.
constexpr Prop CAT_PROPS[] = {
    {.name = "id",
     .type = "string",
     .description = "Unique lowercase slug ID, e.g. 'bengal-tiger', 'tibetan-fox', 'my-calico'"},
    {.name = "name",
     .type = "string",
     .description = "Display name shown in menu, e.g. '霸气小老虎', '藏狐', '我的三花'"},
    {.name = "emoji",
     .type = "string",
     .description = "Optional emoji badge, e.g. '🐱', '🐯', '🦊'"},
    {.name = "furColor", .type = "string", .description = "Base coat hex color, e.g. '#f2a452'"},
    {.name = "outlineColor",
     .type = "string",
     .description = "Outer stroke hex color for light coats, e.g. '#5d5148'"},
    {.name = "pattern", .type = "string", .choices = CAT_PATTERN},
    {.name = "rightEyeColorTop",
     .type = "string",
     .description = "Heterochromia (odd-eyed): optional viewer-right eye top iris hex color"},
    {.name = "rightEyeColorBottom",
     .type = "string",
     .description = "Heterochromia (odd-eyed): optional viewer-right eye bottom iris hex color"},
    {.name = "eyeCatchlightStyle",
     .type = "string",
     .description = "Eye catchlight style: none, single (1 dot), double (2 dots), star (sparkling "
                    "4-point starry eyes)",
     .choices = CAT_EYE_CATCHLIGHT_STYLE},
    {.name = "eyebrowColor", .type = "string", .description = "Optional eyebrow CSS color"},
    {.name = "accentColor",
     .type = "string",
     .description = "Pressed key & clicked mouse highlight hex color"},
    {.name = "faceShape",
     .type = "string",
     .description = "Head silhouette: round (cat), square (Tibetan fox), wide (tiger/bear), fox "
                    "(pointed chin), oval (bunny/capybara)",
     .choices = CAT_FACE_SHAPE},
    {.name = "headWidth",
     .type = "number",
     .description = "Horizontal head width multiplier (default 1.0)"},
    {.name = "jawSquareness",
     .type = "number",
     .description = "Jawline & cheek squareness (0.0 round .. 1.0 boxy square face)"},
    {.name = "earShape",
     .type = "string",
     .description = "Ear silhouette: cat, round (tiger/bear/panda), tall (fox/bunny), small "
                    "(Tibetan fox), wide (fennec), folded (Scottish Fold), floppy (lop bunny)",
     .choices = CAT_EAR_SHAPE},
    {.name = "earScale", .type = "number", .description = "Ear size multiplier (default 1.0)"},
    {.name = "earSpacing",
     .type = "number",
     .description = "Horizontal ear spread multiplier (default 1.0)"},
    {.name = "earTilt",
     .type = "number",
     .description = "Extra outward ear tilt in radians (-0.45 upright .. +0.65 outward/droopy)"},
    {.name = "eyeSquint",
     .type = "number",
     .description = "Resting upper-eyelid droop for deadpan/cool gaze (e.g. 0.50 for Tibetan fox)"},
    {.name = "eyeScale",
     .type = "number",
     .description = "Overall eye size multiplier (default 1.0)"},
    {.name = "eyeAspect",
     .type = "number",
     .description = "Eye height/width ratio (<1.0 sleek narrow almond, >1.0 big tall round eyes)"},
    {.name = "eyeSpacing",
     .type = "number",
     .description = "Horizontal distance between eyes (0.72 close-set .. 1.35 wide-set)"},
    {.name = "eyeOffsetY",
     .type = "number",
     .description = "Vertical eye placement (-1.0 higher .. +1.0 lower cute baby face)"},
    {.name = "eyeTilt",
     .type = "number",
     .description = "Outer eye corner slant in radians (-0.50 droopy .. +0.50 upturned fox)"},
    {.name = "pupilShape",
     .type = "string",
     .description = "Pupil style: oval (classic cat), round (big anime), slit (sharp vertical cat "
                    "slit), dot (tiny kawaii bead)",
     .choices = CAT_PUPIL_SHAPE},
    {.name = "pupilScale", .type = "number", .description = "Pupil size multiplier (default 1.0)"},
    {.name = "noseShape",
     .type = "string",
     .description = "Nose shape: cat (triangle), round (bear button), wide (tiger/capybara), small "
                    "(tiny dot), none (hidden)",
     .choices = CAT_NOSE_SHAPE},
    {.name = "noseScale", .type = "number", .description = "Nose size multiplier (default 1.0)"},
    {.name = "noseOffsetY",
     .type = "number",
     .description = "Vertical nose placement (-1.0 higher .. +1.0 lower)"},
    {.name = "mouthShape",
     .type = "string",
     .description = "Mouth style: w (classic :3 cat), smile (happy U smile), flat (deadpan "
                    "straight), blep (cute sticking-out pink tongue), none (hidden)",
     .choices = CAT_MOUTH_SHAPE},
    {.name = "mouthScale",
     .type = "number",
     .description = "Mouth size/width multiplier (default 1.0)"},
    {.name = "mouthOffsetY",
     .type = "number",
     .description = "Vertical mouth placement (-1.0 higher .. +1.0 lower)"},
    {.name = "whiskerLength",
     .type = "number",
     .description = "Whisker length multiplier (0.0 hides whiskers .. 1.60 long whiskers)"},
    {.name = "eyebrowStyle",
     .type = "string",
     .description = "Eyebrow style: none, soft (thin arch), thick (bold dot brows), angry "
                    "(fierce), worried (droopy inner)",
     .choices = CAT_EYEBROW_STYLE},
    {.name = "blushAlways",
     .type = "boolean",
     .description = "Keep soft rosy cheek blush permanently visible even when not being petted"},
    {.name = "blushScale",
     .type = "number",
     .description = "Cheek blush size multiplier (default 1.0)"},
    {.name = "bodyChubbiness",
     .type = "number",
     .description = "Torso chubbiness multiplier (default 1.0)"},
    {
        .name = "spots",
        .type = "array",
        .description = "Custom cat markings/spots (up to 16 in 3D, unlimited in 2D). rx/ry are in "
                       "2D canvas px (recommended 6..42).",
    },
};

constexpr Prop SPOT_PROPS[] = {
    {.name = "part", .type = "string", .choices = SPOT_PART},
    {.name = "x", .type = "number"},
    {.name = "y", .type = "number"},
    {.name = "rx", .type = "number"},
    {.name = "ry", .type = "number"},
    {.name = "rotation", .type = "number"},
    {.name = "color", .type = "string"},
    {.name = "opacity", .type = "number"},
};

// ---- update_settings, set_agent_status, trigger_action ----

constexpr std::string_view STATUS_STATUS[] = {"working", "thinking", "waiting",
                                              "done",    "error",    "idle"};
constexpr std::string_view ACTION_ACTION[] = {"happy", "pet",   "angry",   "boop",
                                              "chin",  "dizzy", "curious", "think",
                                              "sleep", "wake",  "tail_pat"};

// The name tag of the active cat, written through update_settings beside the record's fields.
constexpr Prop NAME_TAG_PROPS[] = {
    {.name = "nameTagText",
     .type = "string",
     .description = "Custom cat name engraved on the active cat's little fish collar tag (bound "
                    "per cat; empty string hides the fish tag for this cat).",
     .max_length = 8},
    {.name = "nameTagMaterial",
     .type = "string",
     .description =
         "Craft finish for the active cat's little fish collar name tag (default: silver).",
     .choices = settings::NAME_TAG_MATERIALS},
};

constexpr Prop STATUS_PROPS[] = {
    {.name = "status",
     .type = "string",
     .description =
         "working = active coding/tool output with virtual keyboard typing; thinking = continuous "
         "reasoning pose (chin-rest, no auto-typing unless autoType is true); waiting = awaits "
         "user approval; done = happy completion alert; error = grumpy alert; idle = clear status",
     .choices = STATUS_STATUS},
    {.name = "text",
     .type = "string",
     .description = "Short status text shown in the floating pill bubble (<=72 chars), e.g. "
                    "'正在修复登录 Bug…' or '构建通过！'"},
    {.name = "source",
     .type = "string",
     .description = "Optional agent badge name, e.g. '豆包工作版', 'WorkBuddy', 'DeepSeek', "
                    "'Codex', '千问', 'Antigravity', 'Claude'"},
    {.name = "session",
     .type = "string",
     .description = "Optional session key for multi-session stacked bubbles (e.g. 'worker-1', "
                    "project name, or session ID)."},
    {.name = "autoType",
     .type = "boolean",
     .description = "Whether the pet should virtually type on its keyboard (defaults to true for "
                    "'working', false for 'thinking')."},
    {.name = "sound",
     .type = "boolean",
     .description =
         "Play a gentle chime if sound is enabled (defaults to true for done/waiting/error)."},
    {.name = "ttlMs",
     .type = "integer",
     .description = "Auto-clear timeout in milliseconds.",
     .bounds = {Bound::Int, 1000, 300000}},
    {.name = "cost",
     .type = "number",
     .description = "Optional turn/session monetary cost displayed on the bubble's second line.",
     .bounds = {Bound::Int, 0, 1000000}},
    {.name = "currency",
     .type = "string",
     .description =
         "Optional currency code (e.g. 'CNY', 'USD', 'EUR', 'GBP', 'JPY'; defaults to '¥').",
     .max_length = 8},
    {.name = "inputTokens",
     .type = "integer",
     .description = "Optional non-cached input token count.",
     .bounds = {Bound::Int, 0, 1000000000}},
    {.name = "outputTokens",
     .type = "integer",
     .description = "Optional output token count.",
     .bounds = {Bound::Int, 0, 1000000000}},
    {.name = "cacheReadTokens",
     .type = "integer",
     .description = "Optional cache-hit input token count.",
     .bounds = {Bound::Int, 0, 1000000000}},
    {.name = "cacheWriteTokens",
     .type = "integer",
     .description = "Optional cache-creation token count.",
     .bounds = {Bound::Int, 0, 1000000000}},
};

constexpr Prop ACTION_PROPS[] = {
    {.name = "action",
     .type = "string",
     .description = "Expression or animation to play immediately.",
     .choices = ACTION_ACTION},
    {.name = "text",
     .type = "string",
     .description = "Optional floating bubble message to show with the action."},
    {.name = "source", .type = "string", .description = "Optional agent badge name."},
    {.name = "session",
     .type = "string",
     .description = "Optional session key for multi-session stacked bubbles."},
    {.name = "sound", .type = "boolean", .description = "Play a gentle sound if enabled."},
    {.name = "ttlMs", .type = "integer", .bounds = {Bound::Int, 1000, 60000}},
};

struct ToolText {
  std::string_view name;
  std::string_view description;
};

constexpr ToolText TOOL_TEXTS[] = {
    {"list_cats",
     "List all available Purrlin skins (built-in cats, 'fintoro', 'rivad', and custom cats) and "
     "show which skin is currently active on screen."},
    {"get_cat_schema",
     "Get the full Cat Skin JSON schema — including patterns, faceShape, earShape (incl. "
     "folded/floppy/tall), full eye/pupil/heterochromia/nose/mouth/eyebrow/whisker/blush "
     "sculpting, spots[], and Tiger / Tibetan Fox / Scottish Fold examples."},
    {"upsert_cat",
     "Create a new custom cat skin or update an existing one with full 2D & 3D live hot-reload! "
     "Supports coat colors, pattern, faceShape, earShape, eye/pupil/heterochromia, "
     "nose/mouth/eyebrow/whisker/blush sculpting, and spots[]. Set merge: true to patch only "
     "supplied fields."},
    {"patch_cat",
     "Partially update an existing cat skin by ID — only send fields you want to change; keeps all "
     "other colors, contour settings, and spots intact."},
    {"switch_cat",
     "Switch the active skin displayed on the user's desktop by ID (e.g. 'black', 'ragdoll', "
     "'orange-tabby', 'calico', 'tuxedo', 'siamese', 'fintoro', 'rivad', or any custom ID)."},
    {"delete_cat",
     "Delete a custom cat skin (or reset a customized built-in skin back to default)."},
    {"get_settings",
     "Read current Purrlin desktop pet settings (active skin, 3D/2D mode, scale, opacity, bubbles, "
     "sound, typing sound, volume/mute, always-on-top, click-through lock, fpsCap, language, "
     "privacy guard, OBS, Live Capture window, MCP)."},
    {"update_settings",
     "Update Purrlin desktop pet settings live across Windows, macOS, and Linux."},
    {"set_agent_status",
     "Drive Purrlin as an AI Coding Companion: show a floating status bubble above the pet (with "
     "optional turn cost & token usage on a second line), hold a continuous chin-rest reasoning "
     "pose during 'thinking', animate active typing during 'working', and celebrate or alert when "
     "done / waiting / errored."},
    {"trigger_action",
     "Trigger a live expression/animation and optional speech bubble on the running desktop pet "
     "and OBS stream."},
};

json::Value no_arguments() {
  return {
      {"type", "object"}, {"properties", json::Value::object()}, {"additionalProperties", false}};
}

json::Value object_schema(json::Value props, std::initializer_list<std::string_view> required) {
  json::Value s = {{"type", "object"}, {"properties", std::move(props)}};
  if (required.size() > 0) s["required"] = string_list(required);
  return s;
}

json::Value string_prop(std::string_view description) {
  return {{"type", "string"}, {"description", description}};
}

// The schema of every field the tool writes, from the settings' field table.
json::Value settings_properties() {
  json::Value props = properties(NAME_TAG_PROPS);
  const auto defaults = settings::default_app_settings();
  for (const auto& f : settings::settings_fields()) {
    if (f.traits.mcp != settings::Mcp::Write) continue;
    std::string_view type = std::visit(
        [](auto m) -> std::string_view {
          using T = std::remove_cvref_t<decltype(std::declval<settings::AppSettings&>().*m)>;
          if constexpr (std::is_same_v<T, bool>) return "boolean";
          if constexpr (std::is_same_v<T, double>) return "number";
          if constexpr (std::is_same_v<T, uint16_t>) return "integer";
          if constexpr (std::is_same_v<T, settings::TextList>) return "array";
          return "string";
        },
        f.member);
    Prop p{.name = f.key, .type = type, .description = f.traits.mcp_doc, .choices = f.traits.words};
    if (f.traits.range) p.bounds = {Bound::Float, f.traits.range->lo, f.traits.range->hi};
    props[f.key] = prop_schema(p);
    if (f.traits.mcp_shows_default)
      props[f.key]["default"] = settings::settings_to_json_value(defaults)[f.key];
  }
  props["tailKeyIds"]["items"] = {{"type", "string"}};
  props["fpsCap"]["enum"] = json::Value::array({0, 30, 60});
  return props;
}

json::Value input_schema(std::string_view tool, const json::Value& cat_props) {
  if (tool == "upsert_cat") {
    json::Value cat = object_schema(cat_props, {"id"});
    json::Value props = {{"cat", std::move(cat)},
                         {"activate", prop_schema({.name = "activate",
                                                   .type = "boolean",
                                                   .description = "Immediately switch the live "
                                                                  "desktop cat to this skin "
                                                                  "(default: true).",
                                                   .default_bool = true})},
                         {"merge", prop_schema({.name = "merge",
                                                .type = "boolean",
                                                .description = "When true and a cat with this ID "
                                                               "already exists, merge only the "
                                                               "provided fields onto it instead "
                                                               "of replacing all fields.",
                                                .default_bool = false})}};
    return object_schema(std::move(props), {"cat"});
  }
  if (tool == "patch_cat") {
    json::Value patch = object_schema(cat_props, {});
    patch["description"] = "Subset of CatSkinConfig fields to update";
    json::Value props = {
        {"id", string_prop("Existing cat ID to modify (e.g. 'black', 'ragdoll', or custom ID)")},
        {"patch", std::move(patch)},
        {"activate",
         prop_schema(
             {.name = "activate",
              .type = "boolean",
              .description = "Immediately switch to this cat after patching (default: true).",
              .default_bool = true})}};
    return object_schema(std::move(props), {"id", "patch"});
  }
  if (tool == "switch_cat")
    return object_schema({{"id", string_prop("Cat ID to activate")}}, {"id"});
  if (tool == "delete_cat")
    return object_schema({{"id", string_prop("Custom cat ID to delete")}}, {"id"});
  if (tool == "update_settings") return object_schema(settings_properties(), {});
  if (tool == "set_agent_status") return object_schema(properties(STATUS_PROPS), {"status"});
  if (tool == "trigger_action") return object_schema(properties(ACTION_PROPS), {"action"});
  return no_arguments();
}

}  // namespace

json::Value upsert_cat_input_schema() {
  json::Value props = properties(CAT_PROPS);
  for (const auto& f : cats::cat_fields()) {
    if (!f.range) continue;
    props[f.key]["minimum"] = f.range->lo;
    props[f.key]["maximum"] = f.range->hi;
  }
  for (auto name : CAT_PLAIN_BOOLEANS) props[name] = {{"type", "boolean"}};
  for (auto name : CAT_PLAIN_COLORS) props[name] = {{"type", "string"}};
  props["spots"]["items"] =
      object_schema(properties(SPOT_PROPS), {"part", "x", "y", "rx", "ry", "color"});
  return props;
}

json::Value mcp_tools_list() {
  json::Value cat_props = upsert_cat_input_schema();
  json::Value tools = json::Value::array();
  for (const auto& t : TOOL_TEXTS)
    tools.push_back({{"name", t.name},
                     {"description", t.description},
                     {"inputSchema", input_schema(t.name, cat_props)}});
  return tools;
}

}  // namespace purrlin::mcp
