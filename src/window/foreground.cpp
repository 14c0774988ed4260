#include "window/foreground.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/json.h"

namespace purrlin::window {

namespace {

struct Drawing {
  std::string_view pattern, name;
};
constexpr std::array<Drawing, 14> DRAWING_APPS{{
    {"com.adobe.photoshop", "Photoshop"},
    {"jp.co.celsys.clipstudiopaint", "Clip Studio Paint"},
    {"clip studio paint", "Clip Studio Paint"},
    {"org.krita", "Krita"},
    {"com.medibang", "MediBang Paint"},
    {"com.firealpaca", "FireAlpaca"},
    {"com.seriflabs.affinityphoto", "Affinity Photo"},
    {"com.seriflabs.affinitydesigner", "Affinity Designer"},
    {"com.adobe.illustrator", "Illustrator"},
    {"com.pixologic.zbrush", "ZBrush"},
    {"org.blenderfoundation.blender", "Blender"},
    {"live2d", "Live2D Cubism"},
    {"aseprite", "Aseprite"},
    {"sketchbook", "SketchBook"},
}};

constexpr std::array<std::string_view, 39> GPU_HEAVY{
    "org.blenderfoundation.blender",
    "com.autodesk.maya",
    "com.autodesk.autocad",
    "com.autodesk.fusion",
    "com.maxon.cinema4d",
    "com.sidefx.houdini",
    "com.pixologic.zbrush",
    "com.epicgames.unrealeditor",
    "com.unity3d.unityeditor",
    "com.blackmagic-design.davinciresolve",
    "org.godotengine.godot",
    "com.mcneel.rhinoceros",
    "com.sketchup",
    "com.graphisoft.archicad",
    "net.vectorworks",
    "com.shapr3d",
    "com.bambulab.bambu-studio",
    "com.softfever3d.orca-slicer",
    "com.prusa3d.slic3r",
    "org.freecad",
    "org.kicad",
    "com.zwsoft.zwcad",
    "blender",
    "cinema 4d",
    "davinci resolve",
    "rhinoceros",
    "rhino",
    "sketchup",
    "archicad",
    "fusion 360",
    "freecad",
    "kicad",
    "vectorworks",
    "shapr3d",
    "bambu studio",
    "orcaslicer",
    "prusaslicer",
    "zwcad",
    "plasticity",
};

constexpr std::array<std::string_view, 11> NEVER_GAME_PARTS{
    "google.chrome", "microsoft.edgemac", "mozilla.firefox", "brave", "vscode",  "wechat",
    "tencent.qq",    "obsproject",        "videolan.vlc",    "iina",  "purrlin",
};

constexpr std::array<std::string_view, 41> GAME_KEYWORDS{
    "riotgames",
    "leagueoflegends",
    "blizzard",
    "hearthstone",
    "worldofwarcraft",
    "mihoyo",
    "hoyoverse",
    "genshin",
    "starrail",
    "zenless",
    "wuthering",
    "minecraft",
    "roblox",
    "dota2",
    "csgo",
    "baldursgate3",
    "larian",
    "stardewvalley",
    "hollowknight",
    "hades",
    "balatro",
    "factorio",
    "rimworld",
    "civilization",
    "osu!",
    "cyberpunk",
    "residentevil",
    "deathstranding",
    "nomanssky",
    "liesofp",
    "palworld",
    "valheim",
    "terraria",
    "celeste",
    "slaythespire",
    "deadcells",
    "crossover",
    "whisky",
    "unity.player",
    "unrealengine",
    "valvesoftware.source",
};

constexpr std::array<std::string_view, 17> REMOTE_DESKTOP_IDS{
    "com.microsoft.rdc.macos",
    "com.microsoft.rdc.osx",
    "com.microsoft.rdc.mac",
    "com.apple.screensharing",
    "com.carriez.rustdesk",
    "com.youqu.todesk.mac",
    "tv.parsec.www",
    "com.teamviewer.teamviewer",
    "com.philandro.anydesk",
    "com.realvnc.vncviewer",
    "com.moonlight-stream.moonlight",
    "com.sunlogin.client",
    "com.oray.sunlogin",
    "com.vmware.horizon",
    "com.citrix.receiver",
    "com.citrix.icaclient",
    "com.parallels.desktop.console",
};

constexpr std::array<std::string_view, 11> REMOTE_DESKTOP_NAMES{
    "windows app",    "microsoft remote desktop",
    "screen sharing", "屏幕共享",
    "rustdesk",       "todesk",
    "parsec",         "anydesk",
    "teamviewer",     "vnc viewer",
    "moonlight",
};

// ASCII letters only: names in other scripts stay as they are.
std::string lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

bool contains(std::string_view hay, std::string_view needle) {
  return hay.find(needle) != std::string_view::npos;
}

constexpr int GAME_HOLD_ROUNDS = 4;
constexpr int GPU_HOLD_ROUNDS = 2;
constexpr uint64_t RECLASSIFY_EVERY = 5;
constexpr uint64_t DIGITIZER_EVERY = 75;
constexpr uint64_t PEN_RECENT_MS = 6001;
constexpr uint64_t MOUSE_AFTER_PEN_MS = 900;

}  // namespace

std::optional<std::string> drawing_app_for_bundle(std::string_view bundle, std::string_view name) {
  std::string b = lower(bundle), n = lower(name);
  for (auto& d : DRAWING_APPS)
    if (contains(b, d.pattern) || contains(n, d.pattern)) return std::string(d.name);
  return std::nullopt;
}

bool gpu_heavy_app_for_bundle(std::string_view bundle, std::string_view name) {
  std::string b = lower(bundle), n = lower(name);
  return std::ranges::any_of(GPU_HEAVY, [&](auto p) { return contains(b, p) || contains(n, p); });
}

bool never_a_game(std::string_view bundle) {
  std::string b = lower(bundle);
  return b.starts_with("com.apple.") ||
         std::ranges::any_of(NEVER_GAME_PARTS, [&](auto p) { return contains(b, p); });
}

bool remote_desktop_client(std::string_view bundle, std::string_view name) {
  std::string b = lower(bundle), n = lower(name);
  if (std::ranges::any_of(REMOTE_DESKTOP_IDS, [&](auto id) { return b.starts_with(id); }))
    return true;
  return std::ranges::find(REMOTE_DESKTOP_NAMES, n) != REMOTE_DESKTOP_NAMES.end();
}

AppClass classify_app(std::string_view bundle, std::string_view name) {
  AppClass c;
  if (bundle.empty()) return c;
  c.drawing = drawing_app_for_bundle(bundle, name);
  c.gpu_heavy = gpu_heavy_app_for_bundle(bundle, name);
  if (c.drawing || c.gpu_heavy || never_a_game(bundle)) return c;
  std::string b = lower(bundle), n = lower(name);
  if (std::ranges::any_of(GAME_KEYWORDS, [&](auto k) { return contains(b, k) || contains(n, k); }))
    c.game = std::string(name.empty() ? bundle : name);
  return c;
}

std::string game_active_json(const GameActive& g) {
  json::Ordered o;
  o["active"] = g.active;
  o["gameName"] = g.gameName ? json::Ordered(*g.gameName) : json::Ordered(nullptr);
  o["needsAdmin"] = false;
  o["gpuEco"] = g.gpuEco;
  return json::write_compact(o);
}

std::string tablet_active_json(const TabletActive& t) {
  json::Ordered o;
  o["active"] = t.active;
  o["source"] = t.source ? json::Ordered(*t.source) : json::Ordered(nullptr);
  return json::write_compact(o);
}

RoundOutcome ForegroundClassifier::round(const RoundInputs& in) {
  RoundOutcome out;
  ++rounds_;
  if (in.paused) {
    bool was = game_ || gpu_;
    game_ = gpu_ = false;
    game_name_.reset();
    game_misses_ = gpu_misses_ = 0;
    if (was) out.game_event = GameActive{};
    // Only a change is told: a long pause sends nothing more.
    if (tablet_ != TabletActive{}) {
      tablet_ = {};
      out.tablet_event = tablet_;
    }
    first_ = true;
    return out;
  }
  int32_t pid = in.front ? in.front->pid : 0;
  if (first_ || pid != last_pid_ || rounds_ % RECLASSIFY_EVERY == 0) {
    last_class_ = in.front ? classify_app(in.front->bundle, in.front->name) : AppClass{};
    last_pid_ = pid;
    first_ = false;
  }
  const AppClass& c = last_class_;

  bool game = game_, gpu = gpu_;
  auto name = game_name_;
  if (c.game) {
    game = true;
    name = c.game;
    game_misses_ = 0;
  } else if (game_ && ++game_misses_ >= GAME_HOLD_ROUNDS) {
    game = false;
    name.reset();
    game_misses_ = 0;
  }
  if (c.gpu_heavy) {
    gpu = true;
    gpu_misses_ = 0;
  } else if (gpu_ && ++gpu_misses_ >= GPU_HOLD_ROUNDS) {
    gpu = false;
    gpu_misses_ = 0;
  }
  if (game != game_ || name != game_name_ || gpu != gpu_) {
    game_ = game;
    game_name_ = name;
    gpu_ = gpu;
    out.game_event = GameActive{game_, game_name_, game_ || gpu_};
  }

  TabletActive t;
  if (in.pen_ms > 0 && in.now_ms - in.pen_ms < PEN_RECENT_MS &&
      in.mouse_move_ms <= in.pen_ms + MOUSE_AFTER_PEN_MS) {
    t = {true, std::string("pen")};
  } else if (c.drawing) {
    if (!digitizer_answer_ || rounds_ - digitizer_round_ >= DIGITIZER_EVERY) {
      digitizer_answer_ = digitizer_ && digitizer_();
      digitizer_round_ = rounds_;
    }
    if (*digitizer_answer_) t = {true, c.drawing};
  }
  if (t != tablet_) {
    tablet_ = t;
    out.tablet_event = t;
  }
  return out;
}

}  // namespace purrlin::window
