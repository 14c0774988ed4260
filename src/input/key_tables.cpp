#include "input/key_tables.h"

#include <array>

namespace purrlin::input {

namespace {

constexpr KeyRow MAC_ROWS[] = {
    {0, "A", 65},
    {1, "S", 83},
    {2, "D", 68},
    {3, "F", 70},
    {4, "H", 72},
    {5, "G", 71},
    {6, "Z", 90},
    {7, "X", 88},
    {8, "C", 67},
    {9, "V", 86},
    {11, "B", 66},
    {12, "Q", 81},
    {13, "W", 87},
    {14, "E", 69},
    {15, "R", 82},
    {16, "Y", 89},
    {17, "T", 84},
    {18, "1", 49},
    {19, "2", 50},
    {20, "3", 51},
    {21, "4", 52},
    {22, "6", 54},
    {23, "5", 53},
    {24, "=", 187},
    {25, "9", 57},
    {26, "7", 55},
    {27, "-", 189},
    {28, "8", 56},
    {29, "0", 48},
    {30, "]", 221},
    {31, "O", 79},
    {32, "U", 85},
    {33, "[", 219},
    {34, "I", 73},
    {35, "P", 80},
    {36, "Return", 13},
    {37, "L", 76},
    {38, "J", 74},
    {39, "'", 222},
    {40, "K", 75},
    {41, ";", 186},
    {42, "\\", 220},
    {43, ",", 188},
    {44, "/", 191},
    {45, "N", 78},
    {46, "M", 77},
    {47, ".", 190},
    {48, "Tab", 9},
    {49, "Space", 32},
    {50, "`", 192},
    {51, "Delete (backspace)", 8},
    {53, "Escape", 27},
    {54, "right Command", 92},
    {55, "Command", 91},
    {56, "Shift", 160},
    {57, "Caps Lock", 20},
    {58, "Option", 164},
    {59, "Control", 162},
    {60, "right Shift", 161},
    {61, "right Option", 165},
    {62, "right Control", 163},
    {63, "Fn", 319},
    {65, "keypad .", 110},
    {67, "keypad *", 106},
    {69, "keypad +", 107},
    {71, "keypad Clear", 144},
    {75, "keypad /", 111},
    {76, "keypad Enter", 269},
    {78, "keypad -", 109},
    {82, "keypad 0", 96},
    {83, "keypad 1", 97},
    {84, "keypad 2", 98},
    {85, "keypad 3", 99},
    {86, "keypad 4", 100},
    {87, "keypad 5", 101},
    {88, "keypad 6", 102},
    {89, "keypad 7", 103},
    {91, "keypad 8", 104},
    {92, "keypad 9", 105},
    {96, "F5", 116},
    {97, "F6", 117},
    {98, "F7", 118},
    {99, "F3", 114},
    {100, "F8", 119},
    {101, "F9", 120},
    {103, "F11", 122},
    {109, "F10", 121},
    {111, "F12", 123},
    {115, "Home", 36},
    {116, "Page Up", 33},
    {117, "Forward Delete", 46},
    {118, "F4", 115},
    {119, "End", 35},
    {120, "F2", 113},
    {121, "Page Down", 34},
    {122, "F1", 112},
    {123, "Left", 37},
    {124, "Right", 39},
    {125, "Down", 40},
    {126, "Up", 38},
};

// Positions on a PC keyboard by evdev code; keys Windows has no code for (keypad Enter) take the
// same 256-and-up codes as on macOS so the page sees one code per key whatever the platform.
constexpr KeyRow EVDEV_ROWS[] = {
    {1, "Escape", 27},
    {2, "1", 49},
    {3, "2", 50},
    {4, "3", 51},
    {5, "4", 52},
    {6, "5", 53},
    {7, "6", 54},
    {8, "7", 55},
    {9, "8", 56},
    {10, "9", 57},
    {11, "0", 48},
    {12, "-", 189},
    {13, "=", 187},
    {14, "Backspace", 8},
    {15, "Tab", 9},
    {16, "Q", 81},
    {17, "W", 87},
    {18, "E", 69},
    {19, "R", 82},
    {20, "T", 84},
    {21, "Y", 89},
    {22, "U", 85},
    {23, "I", 73},
    {24, "O", 79},
    {25, "P", 80},
    {26, "[", 219},
    {27, "]", 221},
    {28, "Return", 13},
    {29, "Control", 162},
    {30, "A", 65},
    {31, "S", 83},
    {32, "D", 68},
    {33, "F", 70},
    {34, "G", 71},
    {35, "H", 72},
    {36, "J", 74},
    {37, "K", 75},
    {38, "L", 76},
    {39, ";", 186},
    {40, "'", 222},
    {41, "`", 192},
    {42, "Shift", 160},
    {43, "\\", 220},
    {44, "Z", 90},
    {45, "X", 88},
    {46, "C", 67},
    {47, "V", 86},
    {48, "B", 66},
    {49, "N", 78},
    {50, "M", 77},
    {51, ",", 188},
    {52, ".", 190},
    {53, "/", 191},
    {54, "right Shift", 161},
    {55, "keypad *", 106},
    {56, "Alt", 164},
    {57, "Space", 32},
    {58, "Caps Lock", 20},
    {59, "F1", 112},
    {60, "F2", 113},
    {61, "F3", 114},
    {62, "F4", 115},
    {63, "F5", 116},
    {64, "F6", 117},
    {65, "F7", 118},
    {66, "F8", 119},
    {67, "F9", 120},
    {68, "F10", 121},
    {69, "Num Lock", 144},
    {70, "Scroll Lock", 145},
    {71, "keypad 7", 103},
    {72, "keypad 8", 104},
    {73, "keypad 9", 105},
    {74, "keypad -", 109},
    {75, "keypad 4", 100},
    {76, "keypad 5", 101},
    {77, "keypad 6", 102},
    {78, "keypad +", 107},
    {79, "keypad 1", 97},
    {80, "keypad 2", 98},
    {81, "keypad 3", 99},
    {82, "keypad 0", 96},
    {83, "keypad .", 110},
    {86, "ISO \\ (left of Z)", 226},
    {87, "F11", 122},
    {88, "F12", 123},
    {96, "keypad Enter", 269},
    {97, "right Control", 163},
    {98, "keypad /", 111},
    {99, "Print Screen", 44},
    {100, "right Alt", 165},
    {102, "Home", 36},
    {103, "Up", 38},
    {104, "Page Up", 33},
    {105, "Left", 37},
    {106, "Right", 39},
    {107, "End", 35},
    {108, "Down", 40},
    {109, "Page Down", 34},
    {110, "Insert", 45},
    {111, "Delete", 46},
    {119, "Pause", 19},
    {125, "Super", 91},
    {126, "right Super", 92},
    {127, "Menu", 93},
};

// Direct lookup arrays built from the rows; 0 marks a code without a row (no row maps to 0).
template <size_t N, size_t M>
constexpr std::array<uint32_t, N> index_rows(const KeyRow (&rows)[M]) {
  std::array<uint32_t, N> out{};
  for (const auto& r : rows) out[r.code] = r.vk;
  return out;
}

constexpr auto MAC_INDEX = index_rows<127>(MAC_ROWS);
constexpr auto EVDEV_INDEX = index_rows<128>(EVDEV_ROWS);

std::optional<uint32_t> lookup(std::span<const uint32_t> index, uint32_t code) {
  if (code >= index.size() || index[code] == 0) return std::nullopt;
  return index[code];
}

struct ModifierRule {
  uint32_t code;
  uint64_t device_mask;  // 0: the key has no device bits, `bit` alone decides
  uint64_t device_bit;
  uint64_t generic;
};

// Left and right keys of one modifier share the generic flag; the device-dependent bits tell them
// apart when the system sets them.
constexpr ModifierRule MODIFIER_RULES[] = {
    {54, 0x18, 0x10, 0x100000}, {55, 0x18, 0x08, 0x100000}, {56, 0x06, 0x02, 0x20000},
    {57, 0, 0, 0x10000},        {58, 0x60, 0x20, 0x80000},  {59, 0x2001, 0x01, 0x40000},
    {60, 0x06, 0x04, 0x20000},  {61, 0x60, 0x40, 0x80000},  {62, 0x2001, 0x2000, 0x40000},
    {63, 0, 0, 0x800000},
};

}  // namespace

std::span<const KeyRow> mac_key_rows() {
  return MAC_ROWS;
}
std::optional<uint32_t> mac_keycode_to_vk(uint32_t code) {
  return lookup(MAC_INDEX, code);
}

std::span<const KeyRow> evdev_key_rows() {
  return EVDEV_ROWS;
}
std::optional<uint32_t> evdev_to_vk(uint32_t code) {
  return lookup(EVDEV_INDEX, code);
}

ModifierState modifier_key_state(uint32_t code, uint64_t flags) {
  for (const auto& r : MODIFIER_RULES) {
    if (r.code != code) continue;
    bool down = (r.device_mask && (flags & r.device_mask)) ? (flags & r.device_bit) != 0
                                                           : (flags & r.generic) != 0;
    return down ? ModifierState::Down : ModifierState::Up;
  }
  return ModifierState::NotModifier;
}

}  // namespace purrlin::input
