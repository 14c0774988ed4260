// The desktop's global key and mouse source (the platform's Input) feeding the input queue.
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "input/flags.h"
#include "input/queue.h"
#include "input/records.h"
#include "platform/input.h"

namespace purrlin::input {

// One record of the platform as a queued record: keys by their virtual-key code, or by the evdev
// table when the source gave none (unmapped keys give nothing); buttons 1 left, 3 right, any other
// middle. Resumes and the records of other sources give nothing.
std::optional<RawInput> translate_platform_input(const platform::RawInput& e);

// Opens the keys-and-mouse source and starts it: records go to the input queue through `sender`,
// which the source keeps until it ends, and a resume after sleep makes the consumer let go of
// everything held and restarts the keyboard device channel (`hid`). The error says why there is no
// global input.
std::expected<std::unique_ptr<platform::InputSource>, std::string> start_keys_and_mouse(
    platform::Input& input, SourceFlags& flags, HidFlags& hid, InputSender sender);

// Whether a button (0 left, 1 right, 2 middle) is down now; nothing when the platform cannot tell.
std::optional<bool> button_down(const platform::Input& input, int button);

}  // namespace purrlin::input
