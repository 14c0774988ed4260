// A headless app for the wiring tests.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>

#include "app/app.h"
#include "app/idle_trim_thread.h"
#include "app/input_wiring.h"
#include "app/overlay_wiring.h"
#include "platform/headless/headless.h"
#include "window/stage_state.h"

// A data directory of the test's own, so settings written by the app land there.
struct TempDataDir {
  std::filesystem::path root;
  TempDataDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "purrlin-wiring-XXXXXX").string();
    root = ::mkdtemp(tmpl.data());
    ::setenv("XDG_DATA_HOME", root.c_str(), 1);
  }
  ~TempDataDir() { std::filesystem::remove_all(root); }
};

struct HeadlessApp {
  TempDataDir data;
  std::unique_ptr<purrlin::platform::Platform> p = purrlin::platform::headless::create_platform();
  purrlin::app::AppState state{purrlin::settings::AppSettings{},
                               purrlin::wardrobe::default_wardrobe_state(), std::nullopt,
                               std::nullopt};
  purrlin::window::HandoverStage stage;
  purrlin::window::BubbleHeadroom headroom;
  purrlin::window::Windows windows{*p->shell, *p->desktop, state.settings, headroom, stage};
  purrlin::app::MemoryTrimmer trimmer{purrlin::app::app_trim_hooks(*p->shell)};
  purrlin::app::DesktopWatch watch;
  purrlin::app::InstanceLock instance_lock;
  purrlin::app::InputPipeline input;
  purrlin::app::OverlayParts overlay{state.input_flags.overlay_clients};
  purrlin::app::App app{*p,      state, windows,       stage, headroom,
                        trimmer, watch, instance_lock, input, overlay};

  purrlin::platform::headless::HeadlessShell& shell() {
    return static_cast<purrlin::platform::headless::HeadlessShell&>(*p->shell);
  }
  purrlin::platform::headless::HeadlessDesktop& desktop() {
    return static_cast<purrlin::platform::headless::HeadlessDesktop&>(*p->desktop);
  }
};

// Changes the app's settings as the app itself would.
template <class F>
void set_settings(HeadlessApp& f, F&& edit) {
  (void)f.state.settings.apply(
      [&](purrlin::settings::AppSettings& s) -> std::expected<void, std::string> {
        edit(s);
        return {};
      },
      purrlin::settings::Origin::App);
}
