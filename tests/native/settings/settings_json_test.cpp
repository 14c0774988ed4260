#include <gtest/gtest.h>

#include <cmath>

#include "settings/settings.h"

using namespace purrlin::settings;

namespace {
const char* DEFAULT_COMPACT =
    R"({"x":null,"y":null,"scale":1.0,"opacity":1.0,"alwaysOnTop":true,"yieldOnFullscreen":false,)"
    R"("clickThroughLocked":false,"showKeyBubbles":true,"soundEnabled":true,"idlePurrEnabled":false,)"
    R"("typingSoundEnabled":false,"soundVolume":1.0,"soundMuted":false,"expressionHotkeys":true,)"
    R"("pauseHotkey":"Alt+Shift+P","autostart":true,"autostartAdmin":false,"catBreed":"black",)"
    R"("oskelHandover":true,"mcpEnabled":true,"mcpPort":27420,"keyboardLayout":"macbook",)"
    R"("trackpadEnabled":false,"whiteKeyboard":false,"keyboardOrientation":"cat",)"
    R"("privacyPasswordGuard":true,"tailKeyMode":"smart","tailKeyIds":["enter","space","bs","esc"],)"
    R"("obsEnabled":false,"obsPort":27421,"obsHidePet":false,"obsEyeAnchor":"center",)"
    R"("liveCaptureEnabled":false,"liveChromaColor":"blue","liveHidePet":false,"renderMode":"3d",)"
    R"("collarColor":"none","catNameTags":{},"headphoneMode":"off","tabletMode":"auto",)"
    R"("gamepadMode":"auto","eyeGazeMode":"screen","hoverFadeMode":"off","fpsCap":0,)"
    R"("language":"auto","treatFlavor":"tuna","treatFedCount":0})";

const char* REQUIRED_ONLY =
    R"({"scale":1.0,"alwaysOnTop":true,"clickThroughLocked":false,"showKeyBubbles":true,"soundEnabled":true)";

std::string with_required(const std::string& extra) {
  return std::string(REQUIRED_ONLY) + (extra.empty() ? "" : "," + extra) + "}";
}
}  // namespace

TEST(SettingsJson, DefaultRecordTexts) {
  auto s = default_app_settings();
  EXPECT_EQ(serialize_settings_compact(s), DEFAULT_COMPACT);
  auto pretty = serialize_settings_pretty(s);
  EXPECT_TRUE(pretty.starts_with("{\n  \"x\": null,\n  \"y\": null,\n  \"scale\": 1.0,"));
  EXPECT_TRUE(
      pretty.ends_with("  \"catNameTags\": {},\n  \"headphoneMode\": \"off\",\n"
                       "  \"tabletMode\": \"auto\",\n  \"gamepadMode\": \"auto\",\n"
                       "  \"eyeGazeMode\": \"screen\",\n  \"hoverFadeMode\": \"off\",\n"
                       "  \"fpsCap\": 0,\n  \"language\": \"auto\",\n"
                       "  \"treatFlavor\": \"tuna\",\n  \"treatFedCount\": 0\n}"));
  EXPECT_NE(pretty.find("  \"tailKeyIds\": [\n    \"enter\",\n    \"space\",\n    \"bs\",\n"
                        "    \"esc\"\n  ],\n"),
            std::string::npos);
  // The generic value is sorted and leaves out absent optionals.
  auto generic = purrlin::json::write_compact(settings_to_json_value(s));
  EXPECT_TRUE(generic.starts_with(R"({"alwaysOnTop":true,"autostart":true,)"));
  EXPECT_TRUE(generic.ends_with(R"("x":null,"y":null,"yieldOnFullscreen":false})"));
  EXPECT_EQ(generic.find("macOriginX"), std::string::npos);
}

TEST(SettingsJson, EveryOptionalFieldPresent) {
  auto s = default_app_settings();
  s.x = -20;
  s.y = 40;
  s.macOriginX = 12.5;
  s.macOriginY = 3.0;
  s.displayId = "2";
  s.opacity = 0.68;
  s.catNameTags["tuxedo"] = {true, "Tux", "gold"};
  s.catNameTags["black"] = {false, "Pa \"L\"", "silver"};
  auto compact = serialize_settings_compact(s);
  EXPECT_TRUE(compact.starts_with(
      R"({"x":-20,"y":40,"macOriginX":12.5,"macOriginY":3.0,"displayId":"2","scale":1.0,"opacity":0.68,)"));
  EXPECT_NE(compact.find(
                R"("catNameTags":{"black":{"hidden":false,"name":"Pa \"L\"","material":"silver"},)"
                R"("tuxedo":{"hidden":true,"name":"Tux","material":"gold"}})"),
            std::string::npos);
  auto pretty = serialize_settings_pretty(s);
  EXPECT_NE(
      pretty.find("  \"catNameTags\": {\n    \"black\": {\n      \"hidden\": false,\n"
                  "      \"name\": \"Pa \\\"L\\\"\",\n      \"material\": \"silver\"\n    },\n"),
      std::string::npos);
  // Every text form reads back to the same record.
  EXPECT_EQ(parse_settings_json(compact).value(), s);
  EXPECT_EQ(parse_settings_json(pretty).value(), s);
  EXPECT_EQ(settings_from_json_value(settings_to_json_value(s)).value(), s);
}

TEST(SettingsJson, NonFiniteFloatsWriteNull) {
  auto s = default_app_settings();
  s.macOriginX = NAN;
  s.scale = INFINITY;
  auto text = serialize_settings_compact(s);
  EXPECT_NE(text.find(R"("macOriginX":null)"), std::string::npos);
  EXPECT_NE(text.find(R"("scale":null)"), std::string::npos);
}

TEST(SettingsJson, ReadingRules) {
  struct Case {
    std::string text;
    std::string error;  // empty: reads
  } cases[] = {
      {with_required(""), ""},
      {R"({"Scale":1.0,"alwaysOnTop":true,"clickThroughLocked":false,"showKeyBubbles":true,"soundEnabled":true})",
       "missing field `scale`"},
      {R"({"alwaysOnTop":true})", "missing field `scale`"},
      {R"({"scale":1,"soundEnabled":true})", "missing field `alwaysOnTop`"},
      {with_required(R"("x":1.5)"), "invalid type: floating point `1.5`, expected i32"},
      {with_required(R"("x":2147483648)"), "invalid value: integer `2147483648`, expected i32"},
      {with_required(R"("mcpPort":70000)"), "invalid value: integer `70000`, expected u16"},
      {with_required(R"("mcpPort":-1)"), "invalid value: integer `-1`, expected u16"},
      {with_required(R"("displayId":2)"), "invalid type: integer `2`, expected a string"},
      {with_required(R"("soundMuted":0)"), "invalid type: integer `0`, expected a boolean"},
      {with_required(R"("opacity":null)"), "invalid type: null, expected f64"},
      {with_required(R"("tailKeyIds":["a",1])"), "invalid type: integer `1`, expected a string"},
      {with_required(R"("catNameTags":{"black":"x"})"),
       "invalid type: string \"x\", expected struct CatNameTagEntry"},
      {with_required(R"("opacity":0.5,"opacity":0.6)"), "duplicate field `opacity`"},
      {R"("settings")", "invalid type: string \"settings\", expected struct AppSettings"},
      {R"([1,2])", "invalid type: sequence, expected struct AppSettings"},
      {with_required(R"("future":{"a":[1,{"b":null}]},"future2":[[[]]])"), ""},
  };
  for (const auto& c : cases) {
    auto r = parse_settings_json(c.text);
    if (c.error.empty()) {
      EXPECT_TRUE(r) << c.text << " -> " << (r ? "" : r.error());
    } else {
      ASSERT_FALSE(r) << c.text;
      EXPECT_EQ(r.error(), c.error) << c.text;
    }
  }
}

TEST(SettingsJson, ReadValuesPassThroughUnnormalised) {
  auto r = parse_settings_json(with_required(
      R"("x":null,"y":-20,"opacity":80,"tabletMode":"TABLET","displayId":"2","mcpPort":65535,)"
      R"("catNameTags":{"black":{},"black":{"name":"later"}})"));
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->x);
  EXPECT_EQ(r->y, -20);
  EXPECT_EQ(r->opacity, 80.0);
  EXPECT_EQ(r->tabletMode, "TABLET");
  EXPECT_EQ(r->mcpPort, 65535);
  EXPECT_EQ(r->catNameTags.at("black"), (CatNameTagEntry{false, "later", "silver"}));
  auto only_required = parse_settings_json(with_required(""));
  EXPECT_EQ(*only_required, default_app_settings());
}

TEST(SettingsJson, TextRulesBomTrailingTruncated) {
  auto good = serialize_settings_pretty(default_app_settings());
  for (const std::string& bad :
       {"\xEF\xBB\xBF" + good, good + "{}", good.substr(0, good.size() / 2), std::string(""),
        std::string("{}")})
    EXPECT_FALSE(parse_settings_json(bad)) << bad;
  EXPECT_TRUE(parse_settings_json(" \n\t" + good + "\r\n "));
}
