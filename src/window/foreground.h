// What the application in front is: a game (the pet steps back and saves GPU time), a heavy 3D,
// CAD or video tool (GPU economy), a drawing program (tablet behaviour with a digitizer), or a
// remote-desktop client (the pet gets out of the way). The rounds below run every 400 ms.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace purrlin::window {

// Patterns are sought in the lower-cased application id (the window class here), then its name.
std::optional<std::string> drawing_app_for_bundle(std::string_view bundle, std::string_view name);
bool gpu_heavy_app_for_bundle(std::string_view bundle, std::string_view name);
bool never_a_game(std::string_view bundle);
bool remote_desktop_client(std::string_view bundle, std::string_view name);

struct AppClass {
  std::optional<std::string> drawing;  // the drawing program's display name
  bool gpu_heavy = false;
  std::optional<std::string> game;  // the game's name
};
// An empty id means no application.
AppClass classify_app(std::string_view bundle, std::string_view name);

struct FrontApp {
  int32_t pid = 0;
  std::string bundle, name;
};

struct GameActive {
  bool active = false;
  std::optional<std::string> gameName;
  bool gpuEco = false;
  bool operator==(const GameActive&) const = default;
};
struct TabletActive {
  bool active = false;
  std::optional<std::string> source;  // "pen" or the drawing program's name
  bool operator==(const TabletActive&) const = default;
};
std::string game_active_json(const GameActive& g);
std::string tablet_active_json(const TabletActive& t);

// One round's inputs. Times are milliseconds of the process clock (0 = never).
struct RoundInputs {
  bool paused = false;
  std::optional<FrontApp> front;
  uint64_t now_ms = 0, pen_ms = 0, mouse_move_ms = 0;
};

// What changed in a round: the events to send, if any.
struct RoundOutcome {
  std::optional<GameActive> game_event;
  std::optional<TabletActive> tablet_event;
};

class ForegroundClassifier {
 public:
  // Whether a digitizer is connected; asked at most every 75 rounds while a drawing program is in
  // front.
  explicit ForegroundClassifier(std::function<bool()> digitizer_present)
      : digitizer_(std::move(digitizer_present)) {}
  RoundOutcome round(const RoundInputs& in);

  bool game() const { return game_; }
  bool gpu_heavy() const { return gpu_; }
  bool tablet() const { return tablet_.active; }

 private:
  std::function<bool()> digitizer_;
  bool first_ = true;
  uint64_t rounds_ = 0;
  int32_t last_pid_ = 0;
  AppClass last_class_;
  bool game_ = false, gpu_ = false;
  std::optional<std::string> game_name_;
  int game_misses_ = 0, gpu_misses_ = 0;
  std::optional<bool> digitizer_answer_;
  uint64_t digitizer_round_ = 0;
  TabletActive tablet_;
};

}  // namespace purrlin::window
