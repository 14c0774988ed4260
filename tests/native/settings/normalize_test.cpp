#include "settings/normalize.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/files.h"
#include "settings/field_rules.h"
#include "settings/hotkey.h"
#include "settings/patch.h"
#include "temp_dir.h"

using namespace purrlin::settings;

TEST(Normalize, Numbers) {
  struct Case {
    double in, opacity, volume, scale;
  } cases[] = {
      {100, 1.0, 1.0, 1.5}, {99, 0.99, 0.99, 1.5}, {10, 0.2, 0.1, 1.5}, {9.99, 1.0, 1.0, 1.5},
      {0.1, 0.2, 0.1, 0.2}, {0.5, 0.5, 0.5, 0.5},  {0, 0.2, 0.0, 0.2},  {5, 1.0, 1.0, 1.5},
      {-3, 0.2, 0.0, 0.2},  {80, 0.8, 0.8, 1.5},   {3, 1.0, 1.0, 1.5},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(normalize_opacity(c.in), c.opacity) << c.in;
    EXPECT_DOUBLE_EQ(normalize_volume(c.in), c.volume) << c.in;
    EXPECT_DOUBLE_EQ(normalize_scale(c.in), c.scale) << c.in;
  }
  for (double bad : {NAN, INFINITY, -INFINITY}) {
    EXPECT_EQ(normalize_opacity(bad), 1.0);
    EXPECT_EQ(normalize_volume(bad), 1.0);
    EXPECT_EQ(normalize_scale(bad), 1.0);
  }
  for (auto [in, out] : {std::pair{30, 30}, {60, 60}, {45, 0}, {0, 0}, {120, 0}})
    EXPECT_EQ(normalize_fps_cap(static_cast<uint16_t>(in)), out);
}

TEST(Normalize, EnumeratedTexts) {
  using Fn = std::string (*)(std::string_view);
  struct Case {
    Fn fn;
    const char* in;
    const char* out;
  } cases[] = {
      {normalize_live_chroma_color, " GREEN ", "green"},
      {normalize_live_chroma_color, "Magenta", "magenta"},
      {normalize_live_chroma_color, "red", "blue"},
      {normalize_keyboard_layout, " 98 ", "98"},
      {normalize_keyboard_layout, "108", "108"},
      {normalize_keyboard_layout, "macbook", "macbook"},
      {normalize_keyboard_layout, "MACBOOK", "65"},
      {normalize_keyboard_layout, "MacBook", "65"},
      {normalize_keyboard_orientation, " viewer", "viewer"},
      {normalize_keyboard_orientation, "Viewer", "cat"},
      {normalize_tail_key_mode, "CUSTOM", "custom"},
      {normalize_tail_key_mode, "edge", "edge"},
      {normalize_tail_key_mode, "Off", "off"},
      {normalize_tail_key_mode, "x", "smart"},
      {normalize_render_mode_setting, "2D", "2d"},
      {normalize_render_mode_setting, "", "3d"},
      {normalize_collar_color, " Pink\t", "pink"},
      {normalize_collar_color, "purple", "none"},
      {normalize_headphone_mode, "AUTO", "auto"},
      {normalize_headphone_mode, "yes", "off"},
      {normalize_tablet_mode, "TABLET", "tablet"},
      {normalize_tablet_mode, "pen", "auto"},
      {normalize_gamepad_mode, "ON", "on"},
      {normalize_gamepad_mode, "maybe", "auto"},
      {normalize_eye_gaze_mode, "Window", "window"},
      {normalize_eye_gaze_mode, "eyes", "screen"},
      {normalize_hover_fade_mode, "Ctrl", "ctrl"},
      {normalize_hover_fade_mode, "LOCKED", "locked"},
      {normalize_hover_fade_mode, "always", "off"},
      {normalize_treat_flavor, " Lobster ", "lobster"},
      {normalize_treat_flavor, "beef", "tuna"},
      {normalize_name_tag_material, "GOLD", "gold"},
      {normalize_name_tag_material, "crimson", "crimson"},
      {normalize_name_tag_material, "wood", "silver"},
      {normalize_obs_eye_anchor, "Upper Left", "top-left"},
      {normalize_obs_eye_anchor, "upper_left", "top-left"},
      {normalize_obs_eye_anchor, "  BR ", "bottom-right"},
      {normalize_obs_eye_anchor, "middle left", "left"},
      {normalize_obs_eye_anchor, "top__left", "center"},
      {normalize_obs_eye_anchor, "centre", "center"},
      {normalize_obs_eye_anchor, "", "center"},
      {normalize_language, " AUTO ", "auto"},
      {normalize_language, "", "auto"},
      {normalize_language, "ja", "ja-JP"},
      {map_locale_tag, "zh_Hant_TW", "zh-TW"},
      {map_locale_tag, "zh-HK", "zh-TW"},
      {map_locale_tag, "zh_MO", "zh-TW"},
      {map_locale_tag, "zh-Hans-CN", "zh-CN"},
      {map_locale_tag, "zh", "zh-CN"},
      {map_locale_tag, "en_GB.UTF-8", "en-US"},
      {map_locale_tag, "fr_FR", "en-US"},
      {map_locale_tag, "C", "en-US"},
      {map_locale_tag, "pt_PT", "pt-BR"},
      {map_locale_tag, "de_DE@euro", "de-DE"},
      {map_locale_tag, "  ", "en-US"},
      {map_locale_tag, "ko_KR.UTF-8", "ko-KR"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.fn(c.in), c.out) << "input: '" << c.in << "'";
}

TEST(Normalize, TailKeyIds) {
  EXPECT_EQ(normalize_tail_key_ids({"Enter", " enter ", "F-1", "", "a b"}),
            (std::vector<std::string>{"enter", "f1", "ab"}));
  EXPECT_EQ(normalize_tail_key_ids({std::string(30, 'k')}),
            (std::vector<std::string>{std::string(24, 'k')}));
  std::vector<std::string> many;
  for (int i = 0; i < 200; ++i) many.push_back("k" + std::to_string(i));
  EXPECT_EQ(normalize_tail_key_ids(many).size(), 120u);
}

TEST(Normalize, NameTags) {
  std::map<std::string, CatNameTagEntry> in = {
      {" ragdoll ", {false, "  Tom   and  Jerry  ", "GOLD"}},
      {"rivad", {false, "R", "gold"}},
      {"fintoro", {false, "F", "gold"}},
      {"  ", {false, "blank", "gold"}},
      {"\xE5\xB8\x95",
       {true,
        "\xE5\xB8\x95\xE6\x9E\x97\xE5\xB8\x95\xE6\x9E\x97\xE5\xB8\x95\xE6\x9E\x97"
        "\xE5\xB8\x95\xE6\x9E\x97\xE5\xB8\x95",
        "x"}},
  };
  auto out = normalize_cat_name_tags(in);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out.at("ragdoll"), (CatNameTagEntry{false, "Tom and ", "gold"}));
  // Eight characters, not eight bytes.
  EXPECT_EQ(out.at("\xE5\xB8\x95").name,
            "\xE5\xB8\x95\xE6\x9E\x97\xE5\xB8\x95\xE6\x9E\x97\xE5\xB8\x95\xE6\x9E\x97\xE5\xB8\x95"
            "\xE6\x9E\x97");
  EXPECT_EQ(out.at("\xE5\xB8\x95").material, "silver");
  std::map<std::string, CatNameTagEntry> lots;
  for (int i = 0; i < 200; ++i) lots["c" + std::to_string(1000 + i)] = {};
  EXPECT_EQ(normalize_cat_name_tags(lots).size(), 128u);
}

TEST(Normalize, IncomingRecordJoinsFields) {
  TempDir tmp;
  ::setenv("XDG_DATA_HOME", tmp.path().c_str(), 1);
  auto s = default_app_settings();
  s.renderMode = "2D";
  s.catBreed = " Rivad ";
  s.obsEnabled = false;
  s.obsHidePet = true;
  s.liveCaptureEnabled = false;
  s.liveHidePet = true;
  s.mcpPort = 0;
  s.obsPort = 0;
  s.keyboardOrientation = "Viewer";
  s.pauseHotkey = "shift+alt+p";
  // A whole record, as a page sends it, names every field.
  const auto whole = page_patch(s, nullptr).named;
  normalize_incoming(s);
  join_changed_fields(s, whole);
  EXPECT_EQ(s.renderMode, "2d");
  EXPECT_EQ(s.catBreed, "black");
  EXPECT_FALSE(s.obsHidePet);
  EXPECT_FALSE(s.liveHidePet);
  EXPECT_EQ(s.mcpPort, 27420);
  EXPECT_EQ(s.obsPort, 27421);
  EXPECT_EQ(s.keyboardOrientation, "cat");
  EXPECT_EQ(s.pauseHotkey, "Alt+Shift+P");

  auto unknown = default_app_settings();
  unknown.catBreed = "no-such-cat";
  normalize_incoming(unknown);
  EXPECT_EQ(unknown.catBreed, "black");
  auto builtin = default_app_settings();
  builtin.catBreed = " Orange Tabby ";
  normalize_incoming(builtin);
  EXPECT_EQ(builtin.catBreed, "orange-tabby");
  auto custom = default_app_settings();
  ASSERT_TRUE(purrlin::files::atomic_write(purrlin::files::app_data_dir() / "cats.json",
                                           R"([{"id":"My Cat","name":"M","furColor":"#fff"}])"));
  custom.catBreed = "my-cat";
  normalize_incoming(custom);
  EXPECT_EQ(custom.catBreed, "my-cat");
}
