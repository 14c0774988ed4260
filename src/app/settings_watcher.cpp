#include "app/settings_watcher.h"

#include <sys/stat.h>

#include <cmath>
#include <thread>

#include "core/files.h"
#include "core/log.h"
#include "core/text.h"
#include "settings/hotkey.h"

namespace purrlin::app {

namespace fs = std::filesystem;
using settings::AppSettings;

std::optional<FileStamp> file_mtime(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileStamp{st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

namespace {

bool overlay_hidden(const AppSettings& s) {
  return (s.obsEnabled && s.obsHidePet) || (s.liveCaptureEnabled && s.liveHidePet);
}

// The record in "settings.json": the defaults when the file is missing, nothing when it is there
// but does not read whole.
std::optional<AppSettings> read_for_reload(const fs::path& path) {
  auto text = files::read_file(path);
  if (!text) {
    if (text.error().kind == files::ReadError::Missing) return settings::default_app_settings();
    return std::nullopt;
  }
  if (!files::is_valid_utf8(*text)) return std::nullopt;
  auto parsed = settings::parse_settings_json(*text);
  if (!parsed) return std::nullopt;
  settings::normalize_loaded(*parsed);
  return *parsed;
}

}  // namespace

void reapply_window_level(settings::SettingsCell& cell, settings::SettingsEffects& fx,
                          bool always_on_top) {
  bool yield = cell.with([](const AppSettings& s) { return s.yieldOnFullscreen; });
  fx.apply_always_on_top(always_on_top, yield);
}

ReloadOutcome reload_and_apply_settings(settings::SettingsCell& cell, ReloadEffects& fx) {
  std::string cats = fx.load_cats_payload();

  struct Diff {
    bool resize = false, level = false, hidden_before = false, hidden_now = false, live = false,
         breed = false, render = false, display = false;
  };
  std::optional<Diff> diff;
  AppSettings r = cell.with([&](AppSettings& stored) {
    auto loaded = read_for_reload(settings::settings_path());
    if (!loaded) return stored;
    const AppSettings& n = *loaded;
    diff = Diff{
        .resize = std::fabs(n.scale - stored.scale) > RELOAD_SCALE_EPSILON ||
                  n.keyboardLayout != stored.keyboardLayout,
        .level =
            n.alwaysOnTop != stored.alwaysOnTop || n.yieldOnFullscreen != stored.yieldOnFullscreen,
        .hidden_before = overlay_hidden(stored),
        .hidden_now = overlay_hidden(n),
        .live = n.liveCaptureEnabled != stored.liveCaptureEnabled ||
                (n.liveCaptureEnabled && n.keyboardLayout != stored.keyboardLayout),
        .breed = n.catBreed != stored.catBreed,
        .render = n.renderMode != stored.renderMode,
        .display = n.displayId != stored.displayId,
    };
    stored = n;
    return stored;
  });
  if (!diff) return ReloadOutcome::Unreadable;

  bool wardrobe_due = (diff->breed || diff->render) && fx.sync_wardrobe(r, diff->breed);
  fx.set_mcp_enabled(r.mcpEnabled);
  settings::expression_hotkeys_flag().store(r.expressionHotkeys);
  settings::apply_pause_hotkey(r.pauseHotkey);
  fx.start_obs_server(r.obsEnabled, r.obsPort);
  if (diff->live) {
    fx.sync_live_capture_window(r.liveCaptureEnabled, r.keyboardLayout);
  } else if (r.liveCaptureEnabled && !fx.live_window_exists()) {
    fx.sync_live_capture_window(true, r.keyboardLayout);
  }
  if (diff->hidden_before != diff->hidden_now && !fx.pause_guard_on())
    fx.set_pet_visibility(!diff->hidden_now);
  fx.refresh_tray_tooltip();
  if (diff->level) reapply_window_level(cell, fx, r.alwaysOnTop);
  if (diff->display) fx.apply_saved_origin_on_main();
  if (diff->resize) (void)fx.apply_pet_scale(r.scale, r.keyboardLayout);
  fx.emit_cats_changed(cats);
  if (wardrobe_due) fx.emit_wardrobe_changed();
  fx.emit_settings(r);
  return ReloadOutcome::Applied;
}

SettingsWatcher::SettingsWatcher(const fs::path& dir, settings::SettingsCell& cell,
                                 ReloadEffects& fx)
    : wake_(dir / WAKE_FILE),
      cats_(dir / "cats.json"),
      settings_(dir / "settings.json"),
      cats_seen_(file_mtime(cats_)),
      settings_seen_(file_mtime(settings_)),
      cell_(cell),
      fx_(fx) {}

void SettingsWatcher::poll() {
  if (wake_.poll()) fx_.wake_pet();

  auto c = file_mtime(cats_);
  auto s = file_mtime(settings_);
  if (c != cats_seen_ || s != settings_seen_) {
    unreadable_polls_ = 0;
    if (reload_and_apply_settings(cell_, fx_) == ReloadOutcome::Unreadable) unreadable_polls_ = 1;
    cats_seen_ = c;
    settings_seen_ = s;
    return;
  }
  if (unreadable_polls_ == 0) return;
  // A writer that is still busy changes the stamp again; one that left the file broken does not.
  if (++unreadable_polls_ < UNREADABLE_POLLS_BEFORE_SET_ASIDE) return;
  unreadable_polls_ = 0;
  if (reload_and_apply_settings(cell_, fx_) == ReloadOutcome::Applied) return;
  if (files::set_aside_corrupt(settings_, "not a settings record")) {
    cell_.with([](const AppSettings& cur) { settings::save_settings(cur); });
  }
  settings_seen_ = file_mtime(settings_);
}

void SettingsWatcher::run(const std::atomic<bool>& stop) {
  while (!stop.load()) {
    std::this_thread::sleep_for(WATCH_INTERVAL);
    if (stop.load()) break;
    poll();
  }
}

}  // namespace purrlin::app
