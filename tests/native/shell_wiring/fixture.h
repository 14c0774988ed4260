// A headless app for the wiring tests.
#pragma once

#include <memory>

#include "app/app.h"
#include "platform/headless/headless.h"
#include "window/stage_state.h"

struct HeadlessApp {
  std::unique_ptr<purrlin::platform::Platform> p = purrlin::platform::headless::create_platform();
  purrlin::app::AppState state{purrlin::settings::AppSettings{}, purrlin::json::Value::object(),
                               std::nullopt, std::nullopt};
  purrlin::window::HandoverStage stage;
  purrlin::window::BubbleHeadroom headroom;
  purrlin::app::App app{*p, state, stage, headroom};

  purrlin::platform::headless::HeadlessShell& shell() {
    return static_cast<purrlin::platform::headless::HeadlessShell&>(*p->shell);
  }
  purrlin::platform::headless::HeadlessDesktop& desktop() {
    return static_cast<purrlin::platform::headless::HeadlessDesktop&>(*p->desktop);
  }
};
