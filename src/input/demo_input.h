// "--demo": a short fixed script of input events played straight to the pages, so the pet types
// and clicks without real input.
#pragma once

#include <chrono>
#include <functional>
#include <string_view>

namespace purrlin::input {

using DemoEmit = std::function<void(std::string_view event, std::string_view payload)>;
using DemoSleep = std::function<void(std::chrono::milliseconds)>;

// Thread body: waits until `page_ready` returns (the pet page listens for input by then: a page
// that loads slowly would otherwise miss the script), emits each step as "nilo-input" to all
// windows through `emit` and ends after the script. The script leaves the left button and K
// pressed on purpose.
void run_demo_input(const DemoEmit& emit, const std::function<void()>& page_ready,
                    const DemoSleep& sleep = {});

}  // namespace purrlin::input
