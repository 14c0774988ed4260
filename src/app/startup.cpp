#include "app/startup.h"

#include <pthread.h>

#include <cstdio>
#include <thread>

#include "app/activity_commands.h"
#include "app/app_state.h"
#include "app/commands.h"
#include "app/context.h"
#include "app/idle_trim_thread.h"
#include "app/input_wiring.h"
#include "app/instance.h"
#include "app/native_drag.h"
#include "app/overlay_wiring.h"
#include "app/run_events.h"
#include "app/settings_effects.h"
#include "app/setup.h"
#include "app/skill_commands.h"
#include "app/update_commands.h"
#include "app/wardrobe_commands.h"
#include "app/window_commands.h"
#include "core/files.h"
#include "core/log.h"
#include "core/process.h"
#include "settings/autostart.h"
#include "updater/swap.h"
#include "wardrobe/dropin.h"
#include "wardrobe/repair.h"
#include "window/pet_window.h"

namespace purrlin::app {

namespace fs = std::filesystem;

bool mark_first_run(const fs::path& dir, bool settings_exist) {
  std::error_code ec;
  if (!settings_exist) {
    fs::create_directories(dir, ec);
    static std::atomic<uint64_t> counter{0};
    (void)files::atomic_write(dir / FIRST_RUN_MARKER, "1",
                              {.counter = &counter, .keep_backup = false, .sync = false});
    return true;
  }
  return fs::exists(dir / FIRST_RUN_MARKER, ec);
}

std::string headless_notice(std::string_view reason, std::optional<uint16_t> overlay_port) {
  std::string s = "running without windows (" + std::string(reason) + ")";
  if (overlay_port)
    s += "; the pet can be seen on the overlay page http://127.0.0.1:" +
         std::to_string(*overlay_port) + "/obs";
  return s;
}

namespace {

AppContext build_context_on_big_stack() {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 8u << 20);
  AppContext ctx;
  pthread_t t;
  auto body = [](void* p) -> void* {
    *static_cast<AppContext*>(p) = build_context();
    return nullptr;
  };
  if (pthread_create(&t, &attr, body, &ctx) != 0) fatal("unable to create thread with 8MiB stack");
  pthread_attr_destroy(&attr);
  pthread_join(t, nullptr);
  return ctx;
}

// Before the instance lock this process may only be handing over to a running app, which owns
// the file: the change goes through a store over the file, as another process's does, and the
// running app's watcher takes it in.
void clear_click_through_lock() {
  settings::Store over_file{settings::Store::OverFile{}};
  if (!over_file.read([](const settings::AppSettings& s) { return s.clickThroughLocked; })) return;
  (void)over_file.apply(
      [](settings::AppSettings& s) -> std::expected<void, std::string> {
        s.clickThroughLocked = false;
        return {};
      },
      settings::Origin::App);
}

// Drop-in packs may choose the cat, and the first run turns the login entry on; either is stored.
void take_startup_changes(settings::Store& store, wardrobe::WardrobeState& w, bool first_run) {
  settings::AppSettings s = store.get();
  const bool packs_changed_settings = wardrobe::import_dropin_packs(w, s);
  if (!packs_changed_settings && !(first_run && s.autostart)) return;
  (void)store.apply(
      [&](settings::AppSettings& now) -> std::expected<void, std::string> {
        now = s;
        if (first_run && now.autostart && !settings::set_autostart_plist(true))
          now.autostart = false;
        return {};
      },
      settings::Origin::App);
}

}  // namespace

int run(const std::vector<std::string>& args, const PlatformFactory& make_platform) {
  const StartOptions opts = parse_start_options(args);

  if (opts.unlock) clear_click_through_lock();
  if (opts.wait_pid && should_wait_for(*opts.wait_pid)) wait_for_process_exit(*opts.wait_pid);

  const fs::path dir = files::app_data_dir();
  std::error_code ec;
  fs::create_directories(dir, ec);

  auto instance = std::make_unique<InstanceLock>();
  if (instance->take(dir, lock_attempts(opts)) == LockOutcome::Busy) {
    write_wake_file(dir);
    if (opts.wait_pid) log_line("single-instance lock still occupied after --wait-pid handoff");
    return 0;
  }

  // Only the instance holding the lock clears what crashed writers left behind, also in the
  // wardrobe's and the skills' folders.
  files::remove_stale_temporaries(dir, 2);
  // And what a killed update left beside the executables (once the one it replaced has quit).
  if (auto exe = fs::read_symlink("/proc/self/exe", ec); !ec) {
    if (auto done = updater::recover_swap(exe.parent_path(), updater::RecoverScope::Thorough))
      log_line(*done);
  }

  const bool first_run = !fs::exists(settings::settings_path(), ec);
  const bool first_run_signal = mark_first_run(dir, !first_run);

  // The one owner of "settings.json" from here on: it reads the file, and every change goes
  // through it.
  auto* settings_store = new settings::Store(settings::Store::FromFile{});
  wardrobe::WardrobeState wardrobe = wardrobe::normalize_wardrobe_at_startup();
  take_startup_changes(*settings_store, wardrobe, first_run);

  platform::Loaded loaded = make_platform();
  // No overlay server is built yet, so there is no page to point at.
  if (!loaded.fallback_reason.empty())
    log_line(headless_notice(loaded.fallback_reason, std::nullopt));
  // The app object lives until the process ends; threads keep references into it.
  auto* platform = loaded.platform.release();
  auto* stage = new window::HandoverStage();
  auto* headroom = new window::BubbleHeadroom();
  skills::ProgressFiles progress(dir);
  auto* state =
      new AppState(*settings_store, std::move(wardrobe), progress.load(skills::Activity::Fishing),
                   progress.load(skills::Activity::Knitting));
  auto* windows =
      new window::Windows(*platform->shell, *platform->desktop, state->settings, *headroom, *stage);
  auto* trimmer = new MemoryTrimmer(app_trim_hooks(*platform->shell));
  auto* watch = new DesktopWatch();
  auto* input = new InputPipeline();
  auto* overlay = new OverlayParts(state->input_flags.overlay.clients);
  auto* updates = new UpdateServices(dir);
  auto* app = new App{*platform,           *state, *windows, *stage,  *headroom, *trimmer, *watch,
                      *instance.release(), *input, *overlay, *updates};
  // Termination signals quit the app the orderly way: the lock is released and statistics flushed.
  process::on_quit_signals([app] { app->shell().post([app] { quit_on_main_thread(*app); }); });
  auto* runtime = new TaskRuntime();
  auto* dispatcher = new Dispatcher(*runtime);
  follow_settings(*app);
  register_shell_commands(*app, *dispatcher);
  register_window_commands(*app, *dispatcher);
  register_wardrobe_commands(*app, *dispatcher);
  register_drag_commands(*app, *dispatcher);
  prepare_input(*app, *dispatcher);
  prepare_overlay(*app, *dispatcher);
  register_skill_commands(*app, *dispatcher);
  register_update_commands(*app, *dispatcher, first_run_signal);
  register_pet_activity_commands(*app, *dispatcher);

  auto& shell = app->shell();
  shell.set_command_handler(command_handler(*dispatcher));

  AppContext ctx = build_context_on_big_stack();
  shell.set_asset_source(ctx.assets);
  shell.set_call_guard(ctx.guard);

  return shell.run(
      [app, ctx, opts] {
        if (auto r = app->shell().create_window(ctx.pet_window); !r) {
          log_line("could not create the pet window: " + r.error());
        }
        if (auto r = setup_app(*app, opts); !r) fatal("Failed to setup app: " + r.error());
      },
      [app](platform::RunEvent e) { on_run_event(*app, e); });
}

}  // namespace purrlin::app
