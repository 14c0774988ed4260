#include "app/update_commands.h"

#include <unistd.h>

#include <chrono>
#include <system_error>
#include <thread>

#include "app/i18n.h"
#include "app/run_events.h"
#include "assets/app_version.h"
#include "core/event_names.h"
#include "core/files.h"
#include "core/log.h"
#include "core/process.h"
#include "core/tasks.h"
#include "input/flags.h"
#include "platform/main_thread.h"
#include "updater/check.h"
#include "updater/install.h"
#include "updater/schedule.h"
#include "window/pet_window.h"

namespace purrlin::app {

namespace {

namespace fs = std::filesystem;
using updater::UpdateInfo;

constexpr auto QUIT_DELAY = std::chrono::milliseconds(80);

void emit_status(App& app, std::string_view stage, std::string_view message,
                 const UpdateInfo* info) {
  app.shell().emit("", events::UPDATE_STATUS, updater::progress_event_json(stage, message, info));
}

void spawn_thread(const char* name, std::function<void()> body) {
  try {
    std::thread([name, body = std::move(body)] {
      set_thread_name(name);
      body();
    }).detach();
  } catch (const std::system_error&) {
    log_line(std::string("could not start the thread ") + name);
  }
}

void notify_update_check(App& app, const std::string& language) {
  auto r = app.updates.checker.check(false);
  if (!r) return emit_status(app, "error", r.error(), nullptr);
  if (r->has_update) {
    emit_status(app, "available",
                translate_with_params(language, "toast.available", {{"ver", r->latest_version}}),
                &*r);
  } else {
    emit_status(app, "up_to_date",
                translate_with_params(language, "toast.up_to_date", {{"ver", r->current_version}}),
                &*r);
  }
}

// The new executable is starting: this process gets out of its way.
void hand_over(App& app) {
  app.state.paused.exchange(true);
  app.state.input_flags.consumer.ctrl_down = false;
  app.state.input_flags.consumer.alt_down = false;
  prepare_app_exit(app);
  spawn_thread("update-quit", [&app] {
    std::this_thread::sleep_for(QUIT_DELAY);
    quit_app(app);
  });
}

Outcome install_cached_update(App& app) {
  auto& svc = app.updates;
  auto info = svc.cache.get();
  if (!info) return std::unexpected(std::string("请先检查更新"));
  if (svc.installing.exchange(true)) return std::unexpected(std::string("更新正在安装中"));
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  updater::InstallRequest req{
      .info = *info,
      .endpoints = svc.checker.endpoints,
      .executable = exe,
      .work_parent = files::app_data_dir() / "updates",
      .pid = static_cast<int64_t>(::getpid()),
      .app_version = std::string(APP_VERSION),
      .progress = [&app, &info](
                      std::string_view stage,
                      std::string_view message) { emit_status(app, stage, message, &*info); },
      .open_page = [](const std::string& url) { process::open_external(url); }};
  auto r = ec ? std::expected<updater::InstallOutcome, std::string>(
                    std::unexpected("找不到当前程序: " + ec.message()))
              : updater::install_update(req, updater::system_install_ops());
  if (r && *r == updater::InstallOutcome::Relaunched) {
    hand_over(app);
    return reply_null();
  }
  svc.installing = false;
  if (!r) return std::unexpected(r.error());
  return reply_null();
}

}  // namespace

UpdateServices::UpdateServices(const std::filesystem::path& data_dir)
    : first_run(data_dir / updater::FIRST_RUN_MARKER),
      checker{updater::endpoints_from_environment(), std::string(APP_VERSION), first_run, cache} {}

void register_update_commands(App& app, Dispatcher& d, bool first_run) {
  auto& svc = app.updates;
  if (first_run) svc.first_run.set_pending();

  d.set_body("get_cached_update_info", [&svc](const Args&) -> Outcome {
    auto info = svc.cache.get();
    if (!info) return reply_null();
    return JsonReply{json::write_compact(updater::update_info_json(*info))};
  });
  d.set_body("check_for_update", [&svc](const Args&) -> Outcome {
    auto r = svc.checker.check(false);
    if (!r) return std::unexpected(r.error());
    return JsonReply{json::write_compact(updater::update_info_json(*r))};
  });
  // The page's copy of the update is not used: only what this side's last check found installs.
  d.set_body("install_update", [&app](const Args&) { return install_cached_update(app); });

  spawn_thread("update-check", [&app, &svc] {
    updater::PeriodicCheck periodic{.clock = updater::system_scheduler_clock(),
                                    .pid = static_cast<uint64_t>(::getpid()),
                                    .check = [&svc] { return svc.checker.check(true); },
                                    .announce =
                                        [&app](const UpdateInfo& info) {
                                          emit_status(app, "available",
                                                      "发现新版本 v" + info.latest_version, &info);
                                        },
                                    .stopping = [&app] { return app.state.quit_requested.load(); }};
    periodic.run();
  });
}

void run_tray_update_check(App& app) {
  const std::string language = app.state.settings.get().language;
  platform::run_on_main(app.shell(), [&app] { window::set_pet_visibility(app.windows, true); });
  emit_status(app, "checking", translate(language, "toast.checking"), nullptr);
  spawn_thread("update-tray-check", [&app, language] { notify_update_check(app, language); });
}

}  // namespace purrlin::app
