// A headless app for the wiring tests.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "app/idle_trim_thread.h"
#include "app/input_wiring.h"
#include "app/overlay_wiring.h"
#include "app/update_commands.h"
#include "platform/headless/headless.h"
#include "window/pet_window.h"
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
  purrlin::settings::Store settings_store{purrlin::settings::AppSettings{}};
  purrlin::app::AppState state{settings_store, purrlin::wardrobe::default_wardrobe_state(),
                               std::nullopt, std::nullopt};
  purrlin::window::HandoverStage stage;
  purrlin::window::BubbleHeadroom headroom;
  purrlin::window::Windows windows{*p->shell, *p->desktop, state.settings, headroom, stage};
  purrlin::app::MemoryTrimmer trimmer{purrlin::app::app_trim_hooks(*p->shell)};
  purrlin::app::DesktopWatch watch;
  purrlin::app::InstanceLock instance_lock;
  purrlin::app::InputPipeline input;
  purrlin::app::OverlayParts overlay{state.input_flags.overlay.clients};
  purrlin::app::UpdateServices updates{data.root / "purrlin-pet"};
  purrlin::app::App app{*p,    state,         windows, stage,   headroom, trimmer,
                        watch, instance_lock, input,   overlay, updates};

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

// The pet window of 420 x 440 standing at (1000, 500) on one 1920 x 1080 screen.
struct PetOnOneScreen : HeadlessApp {
  static constexpr purrlin::platform::Rect SCREEN{0, 0, 1920, 1080};
  static constexpr purrlin::platform::Rect CAT{1000, 500, 420, 440};
  PetOnOneScreen() {
    desktop().set_screens({purrlin::platform::Screen{"s1", "One", SCREEN, SCREEN, 1, true}});
    auto c = purrlin::window::pet_window_config();
    c.position = purrlin::platform::Point{CAT.x, CAT.y};
    EXPECT_TRUE(shell().create_window(c));
    windows.pet_visible = true;
  }
  purrlin::platform::Rect frame() { return *shell().window_frame(purrlin::window::PET_LABEL); }
  // The payloads of one event, in the order they were sent.
  std::vector<std::string> payloads(std::string_view event) {
    std::vector<std::string> out;
    for (auto& e : shell().events())
      if (e.event == event) out.push_back(e.payload);
    return out;
  }
};
