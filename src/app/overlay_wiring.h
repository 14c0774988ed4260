// The streaming overlay inside the app: its server and live window following the settings, the
// app events mirrored to its clients, and its page commands.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>

#include "app/app.h"
#include "overlay/broadcaster.h"
#include "overlay/live_window.h"
#include "overlay/server.h"

namespace purrlin::app {

class Dispatcher;

// The overlay's parts: start-up builds them and hands them to the app, and threads keep
// references into them. Input, agent events and pet interactions send through the broadcaster,
// which counts its streams in `clients`.
struct OverlayParts {
  explicit OverlayParts(std::atomic<uint32_t>& clients)
      : broadcaster(std::make_shared<overlay::Broadcaster>(clients)) {}
  std::shared_ptr<overlay::Broadcaster> broadcaster;
  std::unique_ptr<overlay::ObsServer> server;
  std::unique_ptr<overlay::LiveWindow> live;
};

// Start-up, before the loop runs: the overlay's commands.
void prepare_overlay(App& app, Dispatcher& dispatcher);

// Setup: the forwarders of app events, the server and the live window as the settings ask, and
// their following of later changes.
void start_overlay(App& app);

// The app's exit: the server stops and the live window closes, the settings untouched.
void stop_overlay(App& app);

// Sends a pet interaction to overlay clients, while there are any.
void mirror_pet_interaction(App& app, std::string_view payload_json);

// The tray's overlay submenu: the overlay and live-window switches, their hide-the-pet options and
// the overlay's page in the browser. Its items follow the settings once the tray exists.
inline constexpr std::string_view OVERLAY_TRAY_SUBMENU = "obs_menu";
void follow_overlay_tray_menu(App& app);
// Runs an item of that submenu; false for an id that is not one of them.
bool on_overlay_tray_item(App& app, std::string_view id);

}  // namespace purrlin::app
