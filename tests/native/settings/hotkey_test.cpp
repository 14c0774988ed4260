#include "settings/hotkey.h"

#include <gtest/gtest.h>

using namespace purrlin::settings;

TEST(Hotkey, CanonicalTexts) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {" alt + shift + p ", "Alt+Shift+P"},
      {"Shift+Alt+P", "Alt+Shift+P"},
      {"Cmd+K", "Ctrl+K"},
      {"super+meta+k", "Ctrl+K"},
      {"option+f5", "Alt+F5"},
      {"F9", "F9"},
      {"Pause", "Pause"},
      {"scroll", "ScrollLock"},
      {"P", ""},
      {"Ctrl+Alt", ""},
      {"Ctrl+A+B", ""},
      {"Ctrl+Enter", ""},
      {"Ctrl+F13", ""},
      {"Ctrl+F0", ""},
      {"Ctrl+F256", ""},
      {"Ctrl+KeyQ", "Ctrl+Q"},
      {"Ctrl+Digit1", "Ctrl+1"},
      {"Ctrl+F05", "Ctrl+F5"},
      {"Ctrl+=", "Ctrl+Equal"},
      {"ctrl+shift+`", "Ctrl+Shift+Backquote"},
      {"Ctrl+\\", "Ctrl+Backslash"},
      {"ctrl+pgdn", "Ctrl+PageDown"},
      {"Ctrl++", ""},
      {"None", ""},
      {"OFF", ""},
      {"", ""},
      {"alt+alt+x", "Alt+X"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_hotkey(c.in), c.out) << c.in;
    // Canonical texts are fixed points.
    EXPECT_EQ(parse_hotkey(c.out), c.out) << c.out;
  }
}

TEST(Hotkey, Chords) {
  EXPECT_EQ(parse_hotkey_chord("Alt+Shift+P"), (HotkeyChord{false, true, true, 80}));
  EXPECT_EQ(parse_hotkey_chord("ctrl+f12"), (HotkeyChord{true, false, false, 123}));
  EXPECT_EQ(parse_hotkey_chord("Ctrl+Slash"), (HotkeyChord{true, false, false, 191}));
  EXPECT_EQ(parse_hotkey_chord("Pause"), (HotkeyChord{false, false, false, 19}));
  EXPECT_EQ(parse_hotkey_chord("Ctrl+7"), (HotkeyChord{true, false, false, 55}));
  EXPECT_FALSE(parse_hotkey_chord("off"));
  EXPECT_FALSE(parse_hotkey_chord("P"));
}

TEST(Hotkey, ActiveSlot) {
  Hotkeys hotkeys;
  EXPECT_EQ(hotkeys.pause_text(), "Alt+Shift+P");
  EXPECT_EQ(hotkeys.pause_chord(), (HotkeyChord{false, true, true, 80}));
  EXPECT_FALSE(hotkeys.pause_active());  // nothing set yet
  hotkeys.set_pause("cmd+shift+k");
  EXPECT_EQ(hotkeys.pause_text(), "Ctrl+Shift+K");
  EXPECT_EQ(hotkeys.pause_chord(), (HotkeyChord{true, false, true, 75}));
  EXPECT_TRUE(hotkeys.pause_active());
  hotkeys.set_pause("none");
  EXPECT_EQ(hotkeys.pause_text(), "");
  EXPECT_FALSE(hotkeys.pause_chord());
  EXPECT_FALSE(hotkeys.pause_active());
}
