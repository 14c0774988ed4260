#include <gtest/gtest.h>

#include <functional>

#include "cats/cat_validate.h"
#include "core/text.h"

using namespace purrlin;
using namespace purrlin::cats;

namespace {

CatSkinConfig base() {
  return {.id = "c", .name = "C", .furColor = "#fff"};
}

}  // namespace

TEST(CatColor, ValidAndHostileTexts) {
  struct Case {
    std::string text;
    bool valid;
  };
  const Case cases[] = {
      {"#ABC", true},
      {"  #abcdef\t", true},
      {"#abcd", false},
      {"##abc", false},
      {"abc", false},
      {"#GGG", false},
      {"#", false},
      {"", false},
      {"   ", false},
      {"RGBA(1,2,3,0.5)", true},
      {"rgba(210, 212, 216, 0.64)", true},
      {"rgb(255, 255, 255)", true},
      {"rgb(100%, 0%, 50.5%)", true},
      {"rgba(1,2,3,50%)", true},
      {"rgba(1,2,3,.5)", true},
      {"rgb(1,2,3,1)", true},
      {"rgb(256,0,0)", false},
      {"rgb(0,0,101%)", false},
      {"rgba(0,0,0,1.5)", false},
      {"rgb(-1,0,0)", false},
      {"rgb(1,2)", false},
      {"rgb(1,2,3,4,5)", false},
      {"rgb(1,,3)", false},
      {"rgb(1.,2,3)", false},
      {"rgb(1e2,2,3)", false},
      {"rgb(nonsense)", false},
      {"rgb(1,2,3)<script>", false},
      {"rgb(\"><img src=x onerror=alert(1)>)", false},
      {"rgb(1,2,3);background:url(x)", false},
      {"red", false},
      {"rgb(" + std::string(40, ' ') + "1,2,3)", false},  // 49 bytes: too long
      {"rgb(" + std::string(38, ' ') + "1,2,3)", true},   // 47 bytes
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_color(c.text), c.valid) << "'" << c.text << "'";
}

TEST(CatValidate, ColoursAreTrimmedAndBlankOnesTakeTheirDefaults) {
  auto cat = base();
  cat.furColor = " #ABC ";
  cat.eyeColorTop = "  ";
  cat.outlineColor = " RGBA(1,2,3,0.5) ";
  cat.maskColor = "   ";
  cat.eyebrowColor = "#123456";
  ASSERT_TRUE(validate_cat_skin(cat));
  EXPECT_EQ(cat.furColor, "#ABC");
  EXPECT_EQ(cat.eyeColorTop, "#d4f044");
  EXPECT_EQ(cat.outlineColor, "RGBA(1,2,3,0.5)");
  EXPECT_FALSE(cat.maskColor);
  EXPECT_EQ(cat.eyebrowColor, "#123456");
}

TEST(CatValidate, ABadColourIsRefusedNamingTheFirstInCheckingOrder) {
  using Field = std::optional<std::string> CatSkinConfig::*;
  struct Set {
    Field field;
    std::string value;
  };
  struct Case {
    std::vector<Set> sets;
    std::string eye_top;  // empty: left as base() has it
    std::string message;
  };
  auto msg = [](std::string text, std::string key) {
    return "Invalid color '" + text + "' for '" + key +
           "'. Expected #RGB, #RRGGBB, rgb(...), or rgba(...).";
  };
  const Case cases[] = {
      // Checked after eyeColorBottom although stored later in the record.
      {{{&CatSkinConfig::rightEyeColorTop, " nope "}, {&CatSkinConfig::pupilColor, "x"}},
       "",
       msg("nope", "rightEyeColorTop")},
      {{{&CatSkinConfig::outlineColor, "red"}, {&CatSkinConfig::legLineColor, "nope"}},
       "#abcd",
       msg("#abcd", "eyeColorTop")},
      {{{&CatSkinConfig::outlineColor, "red"}, {&CatSkinConfig::legLineColor, "nope"}},
       "",
       msg("red", "outlineColor")},
      {{{&CatSkinConfig::eyebrowColor, "<b>"}, {&CatSkinConfig::armColor, "#12"}},
       "",
       msg("<b>", "eyebrowColor")},
      {{{&CatSkinConfig::noseColor, "rgb(1,2,3)<script>"}},
       "",
       msg("rgb(1,2,3)<script>", "noseColor")},
      {{{&CatSkinConfig::accentSideColor, "#GGG"}}, "", msg("#GGG", "accentSideColor")},
  };
  for (const auto& c : cases) {
    auto cat = base();
    for (const auto& s : c.sets) cat.*s.field = s.value;
    if (!c.eye_top.empty()) cat.eyeColorTop = c.eye_top;
    auto r = validate_cat_skin(cat);
    ASSERT_FALSE(r) << c.message;
    EXPECT_EQ(r.error(), c.message);
  }
}

TEST(CatValidate, FurColourIsRequired) {
  for (std::string fur : {"", "#abcd", "rgb(nonsense)", "<script>"}) {
    auto cat = base();
    cat.furColor = "  " + fur;
    auto r = validate_cat_skin(cat);
    ASSERT_FALSE(r) << fur;
    EXPECT_EQ(r.error(), "Invalid color '" + fur +
                             "' for 'furColor'. Expected #RGB, #RRGGBB, rgb(...), or rgba(...).");
  }
}

TEST(CatValidate, IdNameAndBuiltin) {
  struct Case {
    std::string id, name, want_id, want_name;
  };
  std::string fifty;
  for (int i = 0; i < 25; ++i) fifty += "猫a";
  std::string forty_chars;
  for (int i = 0; i < 20; ++i) forty_chars += "猫a";
  const Case cases[] = {
      {"My Cat!", "  ", "my-cat", "my-cat"},
      {"  ", "", "custom-cat", "custom-cat"},
      {"x", fifty, "x", forty_chars},
      {"x", "  名字  ", "x", "名字"},
      {std::string(50, 'a'), "n", std::string(36, 'a'), "n"},
      {"x", std::string(39, 'a') + " b", "x", std::string(39, 'a') + " "},  // no trim after cut
      {"x", "Tom\x1b[0m\u202E \u200B\n Jerry", "x", "Tom[0m Jerry"},  // cleaned for the screen
      {"x", "\u200B\u2066", "x", "x"},
  };
  for (const auto& c : cases) {
    auto cat = base();
    cat.id = c.id;
    cat.name = c.name;
    cat.builtin = true;
    ASSERT_TRUE(validate_cat_skin(cat));
    EXPECT_EQ(cat.id, c.want_id);
    EXPECT_EQ(cat.name, c.want_name);
    EXPECT_EQ(text::count_chars(cat.name), text::count_chars(c.want_name));
    EXPECT_FALSE(cat.builtin);
  }
}

TEST(CatValidate, Enumerations) {
  struct Case {
    std::optional<std::string> CatSkinConfig::*field;
    std::string input;
    std::optional<std::string> stored;  // nothing: rejected
    std::string message;
  };
  using C = CatSkinConfig;
  const Case cases[] = {
      {&C::earShape, " Scottish-Fold ", "folded", ""},
      {&C::faceShape, "V", "fox", ""},
      {&C::mouthShape, "O", "w", ""},
      {&C::pattern, "Shaded", "shaded", ""},
      {&C::earShape, "fox", "tall", ""},
      {&C::eyebrowStyle, "oval", "thick", ""},
      {&C::eyebrowStyle, "THIC\u212A", "thick", ""},  // Kelvin sign lower-cases to k
      {&C::noseShape, "Dog", "round", ""},
      {&C::tailStyle, "PLUME", "plume", ""},
      {&C::pattern, "  ", std::nullopt, ""},
      {&C::faceShape, "square", std::nullopt,
       "Invalid faceShape 'square'. Expected one of: round, fox, oval, yuumi."},
      {&C::pattern, " Stripy ", std::nullopt,
       "Invalid pattern ' Stripy '. Expected one of: solid, bicolor, tuxedo, tabby, calico, "
       "siamese, shaded."},
      {&C::tailStyle, "bushy", std::nullopt,
       "Invalid tailStyle 'bushy'. Expected one of: classic, plume."},
      {&C::eyeCatchlightStyle, "triple", std::nullopt,
       "Invalid eyeCatchlightStyle 'triple'. Expected one of: none, single, double, star."},
      {&C::earShape, "antlers", std::nullopt,
       "Invalid earShape 'antlers'. Expected one of: cat, round, tall, small, wide, folded, "
       "floppy, none."},
      {&C::pupilShape, "heart", std::nullopt,
       "Invalid pupilShape 'heart'. Expected one of: oval, round, slit, dot."},
      {&C::noseShape, "long", std::nullopt,
       "Invalid noseShape 'long'. Expected one of: cat, round, wide, small, none."},
      {&C::mouthShape, "grin", std::nullopt,
       "Invalid mouthShape 'grin'. Expected one of: w, smile, flat, blep, none."},
      {&C::eyebrowStyle, "uni", std::nullopt,
       "Invalid eyebrowStyle 'uni'. Expected one of: none, soft, thick, angry, worried."},
  };
  for (const auto& c : cases) {
    auto cat = base();
    cat.*c.field = c.input;
    auto r = validate_cat_skin(cat);
    if (!c.message.empty()) {
      ASSERT_FALSE(r) << c.input;
      EXPECT_EQ(r.error(), c.message);
    } else {
      ASSERT_TRUE(r) << c.input << ": " << r.error();
      EXPECT_EQ(cat.*c.field, c.stored) << c.input;
    }
  }
}

TEST(CatValidate, StarPupilRule) {
  struct Case {
    std::string pupil;
    std::optional<std::string> style_in;
    std::optional<bool> catchlight_in;
    std::optional<std::string> style_out;
    std::optional<bool> catchlight_out;
  };
  const Case cases[] = {
      {"Sparkle", std::nullopt, std::nullopt, "star", true},
      {"star", std::nullopt, false, "star", true},
      {"diamond", "double", false, "double", false},
      {"sparkle", " ", std::nullopt, "star", true},  // a blank style is absent by then
      {"oval", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    auto cat = base();
    cat.pupilShape = c.pupil;
    cat.eyeCatchlightStyle = c.style_in;
    cat.eyeCatchlight = c.catchlight_in;
    ASSERT_TRUE(validate_cat_skin(cat));
    EXPECT_EQ(cat.pupilShape, "oval") << c.pupil;
    EXPECT_EQ(cat.eyeCatchlightStyle, c.style_out) << c.pupil;
    EXPECT_EQ(cat.eyeCatchlight, c.catchlight_out) << c.pupil;
  }
}

TEST(CatValidate, NumbersAreClamped) {
  auto cat = base();
  cat.headWidth = 5;
  cat.eyeTilt = -3;
  cat.whiskerLength = 0.3;
  cat.bodyChubbiness = 0;
  cat.jawSquareness = 1.0;
  ASSERT_TRUE(validate_cat_skin(cat));
  EXPECT_EQ(cat.headWidth, 1.32);
  EXPECT_EQ(cat.eyeTilt, -0.5);
  EXPECT_EQ(cat.whiskerLength, 0.3);
  EXPECT_EQ(cat.bodyChubbiness, 0.8);
  EXPECT_EQ(cat.jawSquareness, 1.0);
  EXPECT_FALSE(cat.earScale);
}

TEST(CatValidate, Spots) {
  struct Case {
    CatSpot spot;
    std::string error;  // empty: accepted
  };
  const Case cases[] = {
      {{"Head", 0, 0, 10, 10, 0, "#000", 1},
       "Invalid part 'Head' for 'spots[1].part'. Expected "
       "head, body, leftArm, or rightArm."},
      {{" head", 0, 0, 10, 10, 0, "#000", 1},
       "Invalid part ' head' for 'spots[1].part'. "
       "Expected head, body, leftArm, or rightArm."},
      {{"head", 0, 0, 10, 10, 0, " #GGG ", 1}, "Invalid color '#GGG' for 'spots[1].color'."},
      {{"head", 0, 0, 10, 10, 0, "rgb(1,2,3)<script>", 1},
       "Invalid color 'rgb(1,2,3)<script>' for 'spots[1].color'."},
  };
  for (const auto& c : cases) {
    auto cat = base();
    cat.spots = {{"body", 0, 0, 10, 10, 0, "#fff", 0.5}, c.spot};
    auto r = validate_cat_skin(cat);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), c.error);
  }

  auto cat = base();
  cat.spots = {{"leftArm", 5, -7, 0, 200, 33, " #abc ", 3}, {"rightArm", 0, 0, 10, 10, 0, "#a", 0}};
  cat.spots[1].color = "#aaa";
  ASSERT_TRUE(validate_cat_skin(cat));
  EXPECT_EQ(cat.spots[0], (CatSpot{"leftArm", 5, -7, 1.5, 90, 33, "#abc", 1.0}));
  EXPECT_EQ(cat.spots[1].opacity, 0.05);
}

// The table's sizes bound a record: megabytes of spots or text are refused, not stored.
TEST(CatValidate, OversizedRecordsAreRefused) {
  const CatSpot spot{"head", 0, 0, 10, 10, 0, "#000", 1};
  struct Case {
    std::function<void(CatSkinConfig&)> grow;
    std::string error;  // empty: accepted
  } cases[] = {
      {[&](CatSkinConfig& c) { c.spots.assign(CAT_SPOTS_MAX, spot); }, ""},
      {[&](CatSkinConfig& c) { c.spots.assign(20000, spot); },
       "Too many spots: 20000 (at most 256)."},
      {[](CatSkinConfig& c) { c.emoji = std::string(CAT_TEXT_MAX_BYTES, 'x'); }, ""},
      {[](CatSkinConfig& c) { c.emoji = std::string(1 << 20, 'x'); },
       "Field 'emoji' is longer than 4096 bytes."},
      {[](CatSkinConfig& c) { c.name = std::string(CAT_TEXT_MAX_BYTES + 1, 'n'); },
       "Field 'name' is longer than 4096 bytes."},
  };
  for (const auto& c : cases) {
    auto cat = base();
    c.grow(cat);
    auto r = validate_cat_skin(cat);
    EXPECT_EQ(r ? "" : r.error(), c.error);
  }
}

TEST(CatValidate, SanitizeReplacesBadColoursOfStoredRecords) {
  auto cat = base();
  cat.furColor = "url(javascript:x)";
  cat.eyeColorTop = "#12";
  cat.tailColor = "rgb(1,2,3)<script>";
  cat.pawColor = "#abc";
  cat.spots = {{"head", 0, 0, 5, 5, 0, "bad", 1}, {"body", 0, 0, 5, 5, 0, "#000", 1}};
  sanitize_cat_colors(cat);
  EXPECT_EQ(cat.furColor, "#f2a452");
  EXPECT_EQ(cat.eyeColorTop, "#d4f044");
  EXPECT_FALSE(cat.tailColor);
  EXPECT_EQ(cat.pawColor, "#abc");
  ASSERT_EQ(cat.spots.size(), 1u);
  EXPECT_EQ(cat.spots[0].part, "body");
}
