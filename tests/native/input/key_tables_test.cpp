#include "input/key_tables.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <set>

using namespace purrlin::input;

namespace {

struct Expect {
  uint32_t code;
  uint32_t vk;
};

// The macOS positions as the page's key codes, written out independently of the source table.
constexpr Expect MAC[] = {
    {0, 65},   {1, 83},   {2, 68},   {3, 70},    {4, 72},    {5, 71},    {6, 90},    {7, 88},
    {8, 67},   {9, 86},   {11, 66},  {12, 81},   {13, 87},   {14, 69},   {15, 82},   {16, 89},
    {17, 84},  {18, 49},  {19, 50},  {20, 51},   {21, 52},   {22, 54},   {23, 53},   {24, 187},
    {25, 57},  {26, 55},  {27, 189}, {28, 56},   {29, 48},   {30, 221},  {31, 79},   {32, 85},
    {33, 219}, {34, 73},  {35, 80},  {36, 13},   {37, 76},   {38, 74},   {39, 222},  {40, 75},
    {41, 186}, {42, 220}, {43, 188}, {44, 191},  {45, 78},   {46, 77},   {47, 190},  {48, 9},
    {49, 32},  {50, 192}, {51, 8},   {53, 27},   {54, 92},   {55, 91},   {56, 160},  {57, 20},
    {58, 164}, {59, 162}, {60, 161}, {61, 165},  {62, 163},  {63, 319},  {65, 110},  {67, 106},
    {69, 107}, {71, 144}, {75, 111}, {76, 269},  {78, 109},  {82, 96},   {83, 97},   {84, 98},
    {85, 99},  {86, 100}, {87, 101}, {88, 102},  {89, 103},  {91, 104},  {92, 105},  {96, 116},
    {97, 117}, {98, 118}, {99, 114}, {100, 119}, {101, 120}, {103, 122}, {109, 121}, {111, 123},
    {115, 36}, {116, 33}, {117, 46}, {118, 115}, {119, 35},  {120, 113}, {121, 34},  {122, 112},
    {123, 37}, {124, 39}, {125, 40}, {126, 38},
};
constexpr uint32_t MAC_UNMAPPED[] = {10, 52, 64, 66, 68,  70,  72,  73,  74,  77,  79,  80,  81,
                                     90, 93, 94, 95, 102, 104, 105, 106, 107, 108, 112, 113, 114};

// PC keys by the kernel's own names.
constexpr Expect EVDEV[] = {
    {KEY_ESC, 27},       {KEY_1, 49},           {KEY_2, 50},           {KEY_3, 51},
    {KEY_4, 52},         {KEY_5, 53},           {KEY_6, 54},           {KEY_7, 55},
    {KEY_8, 56},         {KEY_9, 57},           {KEY_0, 48},           {KEY_MINUS, 189},
    {KEY_EQUAL, 187},    {KEY_BACKSPACE, 8},    {KEY_TAB, 9},          {KEY_Q, 81},
    {KEY_W, 87},         {KEY_E, 69},           {KEY_R, 82},           {KEY_T, 84},
    {KEY_Y, 89},         {KEY_U, 85},           {KEY_I, 73},           {KEY_O, 79},
    {KEY_P, 80},         {KEY_LEFTBRACE, 219},  {KEY_RIGHTBRACE, 221}, {KEY_ENTER, 13},
    {KEY_LEFTCTRL, 162}, {KEY_A, 65},           {KEY_S, 83},           {KEY_D, 68},
    {KEY_F, 70},         {KEY_G, 71},           {KEY_H, 72},           {KEY_J, 74},
    {KEY_K, 75},         {KEY_L, 76},           {KEY_SEMICOLON, 186},  {KEY_APOSTROPHE, 222},
    {KEY_GRAVE, 192},    {KEY_LEFTSHIFT, 160},  {KEY_BACKSLASH, 220},  {KEY_Z, 90},
    {KEY_X, 88},         {KEY_C, 67},           {KEY_V, 86},           {KEY_B, 66},
    {KEY_N, 78},         {KEY_M, 77},           {KEY_COMMA, 188},      {KEY_DOT, 190},
    {KEY_SLASH, 191},    {KEY_RIGHTSHIFT, 161}, {KEY_KPASTERISK, 106}, {KEY_LEFTALT, 164},
    {KEY_SPACE, 32},     {KEY_CAPSLOCK, 20},    {KEY_F1, 112},         {KEY_F2, 113},
    {KEY_F3, 114},       {KEY_F4, 115},         {KEY_F5, 116},         {KEY_F6, 117},
    {KEY_F7, 118},       {KEY_F8, 119},         {KEY_F9, 120},         {KEY_F10, 121},
    {KEY_NUMLOCK, 144},  {KEY_SCROLLLOCK, 145}, {KEY_KP7, 103},        {KEY_KP8, 104},
    {KEY_KP9, 105},      {KEY_KPMINUS, 109},    {KEY_KP4, 100},        {KEY_KP5, 101},
    {KEY_KP6, 102},      {KEY_KPPLUS, 107},     {KEY_KP1, 97},         {KEY_KP2, 98},
    {KEY_KP3, 99},       {KEY_KP0, 96},         {KEY_KPDOT, 110},      {KEY_102ND, 226},
    {KEY_F11, 122},      {KEY_F12, 123},        {KEY_KPENTER, 269},    {KEY_RIGHTCTRL, 163},
    {KEY_KPSLASH, 111},  {KEY_SYSRQ, 44},       {KEY_RIGHTALT, 165},   {KEY_HOME, 36},
    {KEY_UP, 38},        {KEY_PAGEUP, 33},      {KEY_LEFT, 37},        {KEY_RIGHT, 39},
    {KEY_END, 35},       {KEY_DOWN, 40},        {KEY_PAGEDOWN, 34},    {KEY_INSERT, 45},
    {KEY_DELETE, 46},    {KEY_PAUSE, 19},       {KEY_LEFTMETA, 91},    {KEY_RIGHTMETA, 92},
    {KEY_COMPOSE, 93},
};

template <size_t N>
void expect_table(std::span<const KeyRow> rows, const Expect (&want)[N],
                  std::optional<uint32_t> (*lookup)(uint32_t)) {
  ASSERT_EQ(rows.size(), N);
  std::set<uint32_t> codes;
  for (const auto& w : want) {
    EXPECT_EQ(lookup(w.code), std::optional(w.vk)) << "code " << w.code;
    codes.insert(w.code);
  }
  for (const auto& r : rows) EXPECT_TRUE(codes.contains(r.code)) << "extra row " << r.code;
  for (uint32_t c = 0; c < 300; ++c)
    if (!codes.contains(c)) {
      EXPECT_EQ(lookup(c), std::nullopt) << "code " << c;
    }
}

}  // namespace

TEST(MacKeyTable, EveryRowAndEveryGap) {
  expect_table(mac_key_rows(), MAC, mac_keycode_to_vk);
  for (uint32_t c : MAC_UNMAPPED) EXPECT_EQ(mac_keycode_to_vk(c), std::nullopt) << c;
  for (const auto& r : mac_key_rows()) EXPECT_LT(r.vk, 512u);
}

TEST(X11KeyTable, EveryRowByKernelNameAndXKeycodeOffset) {
  expect_table(evdev_key_rows(), EVDEV, evdev_to_vk);
  EXPECT_EQ(x11_keycode_to_vk(KEY_A + 8), std::optional(65u));  // X key code 38 is A
  EXPECT_EQ(x11_keycode_to_vk(7), std::nullopt);
  EXPECT_EQ(x11_keycode_to_vk(KEY_F13 + 8), std::nullopt);
}

TEST(ModifierKeyState, DeviceBitsThenGenericFlag) {
  struct Case {
    uint32_t code;
    uint64_t flags;
    ModifierState want;
  };
  const Case cases[] = {
      // Left Shift released while right Shift is still down: only left goes up.
      {56, 0x20000 | 0x04, ModifierState::Up},
      {60, 0x20000 | 0x04, ModifierState::Down},
      {56, 0x20000 | 0x02, ModifierState::Down},
      // No device bits: the generic flag decides.
      {56, 0x20000, ModifierState::Down},
      {60, 0, ModifierState::Up},
      {55, 0x100000 | 0x08, ModifierState::Down},
      {54, 0x100000 | 0x08, ModifierState::Up},
      {54, 0x100000, ModifierState::Down},
      {58, 0x80000 | 0x20, ModifierState::Down},
      {61, 0x80000 | 0x20, ModifierState::Up},
      {59, 0x40000 | 0x01, ModifierState::Down},
      {62, 0x40000 | 0x2000, ModifierState::Down},
      {62, 0x40000 | 0x01, ModifierState::Up},
      // Caps Lock follows the alpha-shift state: on is a press, off a release.
      {57, 0x10000, ModifierState::Down},
      {57, 0, ModifierState::Up},
      {63, 0x800000, ModifierState::Down},
      {63, 0, ModifierState::Up},
      {0, 0x20000, ModifierState::NotModifier},
      {64, 0xFFFFFF, ModifierState::NotModifier},
  };
  for (const auto& c : cases)
    EXPECT_EQ(modifier_key_state(c.code, c.flags), c.want) << c.code << " " << std::hex << c.flags;
}
