#include <cmath>
#include <limits>

#include "settings/settings.h"

namespace purrlin::settings {

namespace {

using json::FieldSpec;
using json::Node;
using Err = std::optional<std::string>;

template <class T, class R>
Err store(T& dst, R&& result) {
  if (!result) return result.error();
  dst = static_cast<T>(*result);
  return std::nullopt;
}

FieldSpec bool_field(std::string_view key, bool& dst, bool required = false) {
  return {key, required, [&dst](const Node& n) { return store(dst, json::read_bool(n)); }};
}
FieldSpec f64_field(std::string_view key, double& dst, bool required = false) {
  return {key, required, [&dst](const Node& n) { return store(dst, json::read_f64(n)); }};
}
FieldSpec opt_f64_field(std::string_view key, std::optional<double>& dst) {
  return {key, false, [&dst](const Node& n) -> Err {
            if (n.kind == Node::Kind::Null) {
              dst.reset();
              return std::nullopt;
            }
            return store(dst, json::read_f64(n));
          }};
}
FieldSpec opt_i32_field(std::string_view key, std::optional<int32_t>& dst) {
  return {key, false, [&dst](const Node& n) -> Err {
            if (n.kind == Node::Kind::Null) {
              dst.reset();
              return std::nullopt;
            }
            return store(dst, json::read_int(n, std::numeric_limits<int32_t>::min(),
                                             std::numeric_limits<int32_t>::max(), "i32"));
          }};
}
FieldSpec u16_field(std::string_view key, uint16_t& dst) {
  return {key, false,
          [&dst](const Node& n) { return store(dst, json::read_uint(n, 65535, "u16")); }};
}
FieldSpec u32_field(std::string_view key, uint32_t& dst) {
  return {key, false,
          [&dst](const Node& n) { return store(dst, json::read_uint(n, 4294967295u, "u32")); }};
}
FieldSpec string_field(std::string_view key, std::string& dst) {
  return {key, false, [&dst](const Node& n) { return store(dst, json::read_string(n)); }};
}
FieldSpec opt_string_field(std::string_view key, std::optional<std::string>& dst) {
  return {key, false, [&dst](const Node& n) -> Err {
            if (n.kind == Node::Kind::Null) {
              dst.reset();
              return std::nullopt;
            }
            return store(dst, json::read_string(n));
          }};
}
FieldSpec string_list_field(std::string_view key, std::vector<std::string>& dst) {
  return {key, false, [&dst](const Node& n) { return store(dst, json::read_string_list(n)); }};
}

Err read_name_tag(const Node& n, CatNameTagEntry& e) {
  e = CatNameTagEntry{};
  const FieldSpec fields[] = {bool_field("hidden", e.hidden), string_field("name", e.name),
                              string_field("material", e.material)};
  return json::read_record(n, "struct CatNameTagEntry", fields);
}

FieldSpec name_tags_field(std::string_view key, std::map<std::string, CatNameTagEntry>& dst) {
  return {key, false, [&dst](const Node& n) -> Err {
            if (n.kind != Node::Kind::Object) return json::invalid_type(n, "a map");
            dst.clear();
            for (size_t i = 0; i < n.keys.size() && i < n.items.size(); ++i) {
              CatNameTagEntry e;
              if (auto err = read_name_tag(n.items[i], e)) return err;
              dst[n.keys[i]] = std::move(e);  // a repeated cat id: the later entry wins
            }
            return std::nullopt;
          }};
}

// Builds the record as a JSON object of type J (field order for Ordered, sorted for Value).
template <class J>
J to_json(const AppSettings& s) {
  auto num = [](double v) -> J { return std::isfinite(v) ? J(v) : J(nullptr); };
  J o = J::object();
  o["x"] = s.x ? J(*s.x) : J(nullptr);
  o["y"] = s.y ? J(*s.y) : J(nullptr);
  if (s.macOriginX) o["macOriginX"] = num(*s.macOriginX);
  if (s.macOriginY) o["macOriginY"] = num(*s.macOriginY);
  if (s.displayId) o["displayId"] = *s.displayId;
  o["scale"] = num(s.scale);
  o["opacity"] = num(s.opacity);
  o["alwaysOnTop"] = s.alwaysOnTop;
  o["yieldOnFullscreen"] = s.yieldOnFullscreen;
  o["clickThroughLocked"] = s.clickThroughLocked;
  o["showKeyBubbles"] = s.showKeyBubbles;
  o["soundEnabled"] = s.soundEnabled;
  o["idlePurrEnabled"] = s.idlePurrEnabled;
  o["typingSoundEnabled"] = s.typingSoundEnabled;
  o["soundVolume"] = num(s.soundVolume);
  o["soundMuted"] = s.soundMuted;
  o["expressionHotkeys"] = s.expressionHotkeys;
  o["pauseHotkey"] = s.pauseHotkey;
  o["autostart"] = s.autostart;
  o["autostartAdmin"] = s.autostartAdmin;
  o["catBreed"] = s.catBreed;
  o["oskelHandover"] = s.oskelHandover;
  o["mcpEnabled"] = s.mcpEnabled;
  o["mcpPort"] = s.mcpPort;
  o["keyboardLayout"] = s.keyboardLayout;
  o["trackpadEnabled"] = s.trackpadEnabled;
  o["whiteKeyboard"] = s.whiteKeyboard;
  o["keyboardOrientation"] = s.keyboardOrientation;
  o["privacyPasswordGuard"] = s.privacyPasswordGuard;
  o["tailKeyMode"] = s.tailKeyMode;
  o["tailKeyIds"] = J::array();
  for (const auto& id : s.tailKeyIds) o["tailKeyIds"].push_back(id);
  o["obsEnabled"] = s.obsEnabled;
  o["obsPort"] = s.obsPort;
  o["obsHidePet"] = s.obsHidePet;
  o["obsEyeAnchor"] = s.obsEyeAnchor;
  o["liveCaptureEnabled"] = s.liveCaptureEnabled;
  o["liveChromaColor"] = s.liveChromaColor;
  o["liveHidePet"] = s.liveHidePet;
  o["renderMode"] = s.renderMode;
  o["collarColor"] = s.collarColor;
  J tags = J::object();
  for (const auto& [id, e] : s.catNameTags) {
    J entry = J::object();
    entry["hidden"] = e.hidden;
    entry["name"] = e.name;
    entry["material"] = e.material;
    tags[id] = std::move(entry);
  }
  o["catNameTags"] = std::move(tags);
  o["headphoneMode"] = s.headphoneMode;
  o["tabletMode"] = s.tabletMode;
  o["gamepadMode"] = s.gamepadMode;
  o["eyeGazeMode"] = s.eyeGazeMode;
  o["hoverFadeMode"] = s.hoverFadeMode;
  o["fpsCap"] = s.fpsCap;
  o["language"] = s.language;
  o["treatFlavor"] = s.treatFlavor;
  o["treatFedCount"] = s.treatFedCount;
  return o;
}

}  // namespace

AppSettings default_app_settings() {
  return AppSettings{};
}

std::expected<AppSettings, std::string> settings_from_node(const Node& n) {
  AppSettings s;
  const FieldSpec fields[] = {
      opt_i32_field("x", s.x),
      opt_i32_field("y", s.y),
      opt_f64_field("macOriginX", s.macOriginX),
      opt_f64_field("macOriginY", s.macOriginY),
      opt_string_field("displayId", s.displayId),
      f64_field("scale", s.scale, true),
      f64_field("opacity", s.opacity),
      bool_field("alwaysOnTop", s.alwaysOnTop, true),
      bool_field("yieldOnFullscreen", s.yieldOnFullscreen),
      bool_field("clickThroughLocked", s.clickThroughLocked, true),
      bool_field("showKeyBubbles", s.showKeyBubbles, true),
      bool_field("soundEnabled", s.soundEnabled, true),
      bool_field("idlePurrEnabled", s.idlePurrEnabled),
      bool_field("typingSoundEnabled", s.typingSoundEnabled),
      f64_field("soundVolume", s.soundVolume),
      bool_field("soundMuted", s.soundMuted),
      bool_field("expressionHotkeys", s.expressionHotkeys),
      string_field("pauseHotkey", s.pauseHotkey),
      bool_field("autostart", s.autostart),
      bool_field("autostartAdmin", s.autostartAdmin),
      string_field("catBreed", s.catBreed),
      bool_field("oskelHandover", s.oskelHandover),
      bool_field("mcpEnabled", s.mcpEnabled),
      u16_field("mcpPort", s.mcpPort),
      string_field("keyboardLayout", s.keyboardLayout),
      bool_field("trackpadEnabled", s.trackpadEnabled),
      bool_field("whiteKeyboard", s.whiteKeyboard),
      string_field("keyboardOrientation", s.keyboardOrientation),
      bool_field("privacyPasswordGuard", s.privacyPasswordGuard),
      string_field("tailKeyMode", s.tailKeyMode),
      string_list_field("tailKeyIds", s.tailKeyIds),
      bool_field("obsEnabled", s.obsEnabled),
      u16_field("obsPort", s.obsPort),
      bool_field("obsHidePet", s.obsHidePet),
      string_field("obsEyeAnchor", s.obsEyeAnchor),
      bool_field("liveCaptureEnabled", s.liveCaptureEnabled),
      string_field("liveChromaColor", s.liveChromaColor),
      bool_field("liveHidePet", s.liveHidePet),
      string_field("renderMode", s.renderMode),
      string_field("collarColor", s.collarColor),
      name_tags_field("catNameTags", s.catNameTags),
      string_field("headphoneMode", s.headphoneMode),
      string_field("tabletMode", s.tabletMode),
      string_field("gamepadMode", s.gamepadMode),
      string_field("eyeGazeMode", s.eyeGazeMode),
      string_field("hoverFadeMode", s.hoverFadeMode),
      u16_field("fpsCap", s.fpsCap),
      string_field("language", s.language),
      string_field("treatFlavor", s.treatFlavor),
      u32_field("treatFedCount", s.treatFedCount),
  };
  if (auto err = json::read_record(n, "struct AppSettings", fields)) return std::unexpected(*err);
  return s;
}

std::expected<AppSettings, std::string> parse_settings_json(std::string_view text) {
  auto node = json::parse_strict(text);
  if (!node) return std::unexpected(node.error());
  return settings_from_node(*node);
}

std::expected<AppSettings, std::string> settings_from_json_value(const json::Value& value) {
  return settings_from_node(json::to_node(value));
}

std::string serialize_settings_compact(const AppSettings& s) {
  return json::write_compact(to_json<json::Ordered>(s));
}

std::string serialize_settings_pretty(const AppSettings& s) {
  return json::write_pretty(to_json<json::Ordered>(s));
}

json::Value settings_to_json_value(const AppSettings& s) {
  return to_json<json::Value>(s);
}

}  // namespace purrlin::settings
