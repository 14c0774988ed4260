// The input diagnosis: what each input channel can see, in the words the user reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "input/flags.h"
#include "platform/input.h"

namespace purrlin::input {

inline constexpr std::string_view DIAGNOSIS_TITLE = "Purrlin 键盘监听诊断";
inline constexpr std::string_view DIAGNOSIS_BUTTON = "确定";

struct InputDiagnosis {
  // The desktop's key and mouse source (an X connection with XInput2), and why it is off.
  bool key_source_running = false;
  std::string key_source_problem;
  uint64_t key_source_key_downs = 0;
  // The keyboard device channel.
  bool hid_active = false;
  int64_t hid_devices = 0;
  uint64_t hid_key_downs = 0;
  platform::DeviceAccess devices;
  // Whether the accessibility bus (AT-SPI), through which the password-field guard looks at the
  // focused field, answers; nothing where the desktop has none.
  std::optional<bool> accessibility_bus;
  // Presses the input consumer took.
  uint64_t accepted_key_presses = 0;
};

// The flags and counters as they are now, read once without locking (the accessibility bus is the
// caller's to ask).
InputDiagnosis read_input_diagnosis(const platform::Input& input, const InputFlags& flags,
                                    bool key_source_running, std::string key_source_problem);

std::string diagnosis_report(const InputDiagnosis& d);

}  // namespace purrlin::input
