// The words a text setting accepts, in the order they are shown to users (menus, the MCP schema).
// Their normalisers give the field's fallback for any other text.
#pragma once

#include <array>
#include <string_view>

namespace purrlin::settings {

using Word = std::string_view;

inline constexpr std::array<Word, 4> KEYBOARD_LAYOUTS = {"65", "98", "108", "macbook"};
inline constexpr std::array<Word, 2> KEYBOARD_ORIENTATIONS = {"cat", "viewer"};
inline constexpr std::array<Word, 4> TAIL_KEY_MODES = {"smart", "custom", "edge", "off"};
inline constexpr std::array<Word, 9> OBS_EYE_ANCHORS = {"center",   "bottom-left", "bottom-right",
                                                        "top-left", "top-right",   "left",
                                                        "right",    "top",         "bottom"};
inline constexpr std::array<Word, 3> LIVE_CHROMA_COLORS = {"blue", "green", "magenta"};
inline constexpr std::array<Word, 2> RENDER_MODES = {"2d", "3d"};
inline constexpr std::array<Word, 5> COLLAR_COLORS = {"none", "red", "blue", "pink", "green"};
inline constexpr std::array<Word, 3> HEADPHONE_MODES = {"auto", "on", "off"};
inline constexpr std::array<Word, 3> TABLET_MODES = {"auto", "mouse", "tablet"};
inline constexpr std::array<Word, 3> GAMEPAD_MODES = {"auto", "off", "on"};
inline constexpr std::array<Word, 2> EYE_GAZE_MODES = {"screen", "window"};
inline constexpr std::array<Word, 3> HOVER_FADE_MODES = {"off", "ctrl", "locked"};
inline constexpr std::array<Word, 10> LANGUAGES = {"auto",  "zh-CN", "zh-TW", "en-US", "ja-JP",
                                                   "ko-KR", "es-ES", "pt-BR", "ru-RU", "de-DE"};
inline constexpr std::array<Word, 5> TREAT_FLAVORS = {"tuna", "chicken", "salmon", "bonito",
                                                      "lobster"};
inline constexpr std::array<Word, 7> NAME_TAG_MATERIALS = {"silver",   "gold",  "rose",   "cobalt",
                                                           "obsidian", "cream", "crimson"};

}  // namespace purrlin::settings
