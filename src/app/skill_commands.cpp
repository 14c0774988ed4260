#include "app/skill_commands.h"

#include <chrono>
#include <system_error>
#include <thread>

#include "app/app.h"
#include "app/dispatcher.h"
#include "app/i18n.h"
#include "assets/app_version.h"
#include "core/event_names.h"
#include "core/files.h"
#include "core/log.h"
#include "core/process.h"
#include "core/tasks.h"
#include "core/text.h"
#include "input/activity_stats.h"
#include "platform/main_thread.h"
#include "skills/install.h"
#include "skills/png_export.h"
#include "skills/skill_window.h"
#include "skills/snapshots.h"
#include "skills/store.h"
#include "window/menu_window.h"

namespace purrlin::app {

namespace {

using skills::InstalledSkillMeta;
using skills::SKILL_HOST_LABEL;

constexpr auto OPEN_WINDOW_WAIT = std::chrono::seconds(5);
constexpr auto SNAPSHOT_WAIT = std::chrono::seconds(4);

struct SkillServices {
  skills::SkillStore store{files::app_data_dir() / "skills"};
  skills::SnapshotBroker snapshots;
  skills::InstallOptions install = skills::default_install_options(std::string(APP_VERSION));
};

Outcome list_reply(const std::vector<InstalledSkillMeta>& list) {
  return JsonReply{json::write_compact(skills::meta_list_json(list))};
}

constexpr auto REMINDER_PERIOD = std::chrono::seconds(20);

// The workday reminder: every 20 s it flushes the statistics and, while a skill keeps them, asks
// whether today's clock-out reminder is due; then points the pet at the reminder skill.
void run_workday_reminder(platform::Shell& shell, skills::SkillStore& store,
                          input::ActivityStore& stats) {
  set_thread_name("workday-reminder");
  for (;;) {
    std::this_thread::sleep_for(REMINDER_PERIOD);
    stats.flush(false);
    if (!stats.tracking()) continue;
    auto due = stats.claim_workday_reminder();
    if (!due) continue;
    std::string id;
    {
      auto lock = store.lock();
      auto list = store.load_index().skills;
      if (const auto* skill = skills::reminder_skill(list)) id = skill->id;
    }
    if (id.empty()) continue;
    if (due->auto_open) {
      shell.post([&shell, &store, id] { (void)skills::open_skill_window(shell, store, id); });
    }
    json::Value payload = {{"autoOpen", due->auto_open},
                           {"clockOutTime", due->clock_out_time},
                           {"skillId", id},
                           {"totalClicks", due->total_clicks},
                           {"totalKeys", due->total_keys}};
    shell.emit("main", events::SKILL_WORKDAY_REMINDER, json::write_compact(payload));
  }
}

void emit_skills_updated(platform::Shell& shell, const std::vector<InstalledSkillMeta>& list) {
  shell.emit("", events::SKILLS_UPDATED, json::write_compact(skills::meta_list_json(list)));
}

}  // namespace

void register_skill_commands(App& app, Dispatcher& d) {
  // Lives as long as the process: commands and threads keep references into it.
  auto* svc = new SkillServices();
  auto& store = svc->store;
  auto& shell = app.shell();
  auto& stats = app.state.activity;
  store.on_tracking([&stats](bool on) { stats.set_tracking(on); });
  store.on_set_aside([&app, &shell](const std::filesystem::path& aside) {
    auto language = app.state.settings.get().language;
    shell.message_dialog(
        "Purrlin",
        translate_with_params(language, "skills.index_set_aside", {{"file", aside.string()}}),
        translate(language, "skills.index_set_aside_ok"));
  });
  {
    auto lock = store.lock();
    store.report_tracking(store.load_index().skills);
  }

  try {
    std::thread([&shell, &store, &stats] { run_workday_reminder(shell, store, stats); }).detach();
  } catch (const std::system_error&) {
    fatal("failed to spawn thread");
  }

  d.set_body("skills_list", [&store](const Args&) { return list_reply(store.list()); });
  d.set_body("skills_set_enabled", [&store, &shell, &stats](const Args& a) -> Outcome {
    auto list = store.set_enabled(a.text("id"), a.boolean("enabled"));
    if (!list) return std::unexpected(list.error());
    emit_skills_updated(shell, *list);
    if (shell.has_window(SKILL_HOST_LABEL)) stats.emit_tick(stats.snapshot_for_date(std::nullopt));
    return list_reply(*list);
  });
  d.set_body("skills_uninstall", [&store, &shell](const Args& a) -> Outcome {
    auto list = store.uninstall(a.text("id"));
    if (!list) return std::unexpected(list.error());
    if (shell.has_window(SKILL_HOST_LABEL)) shell.destroy_window(SKILL_HOST_LABEL);
    emit_skills_updated(shell, *list);
    return list_reply(*list);
  });
  d.set_body("skills_load_package", [&store](const Args& a) -> Outcome {
    auto pack = store.load_package(a.text("id"));
    if (!pack) return std::unexpected(pack.error());
    return JsonReply{json::write_compact(skills::package_json(*pack))};
  });
  d.set_body("skills_storage_get", [&store](const Args& a) -> Outcome {
    auto v = store.storage_get(a.text("id"), a.text("key"));
    if (!v) return std::unexpected(v.error());
    return JsonReply{json::write_compact(*v)};
  });
  d.set_body("skills_storage_set", [&store](const Args& a) -> Outcome {
    auto r = store.storage_set(a.text("id"), a.text("key"), a.value("value"));
    if (!r) return std::unexpected(r.error());
    return reply_null();
  });
  d.set_body("skills_open_plaza_url", [](const Args&) {
    process::open_external(skills::product_site_url() + "/skills/");
    return reply_null();
  });
  d.set_body("skills_open_source_url", [&store](const Args& a) -> Outcome {
    auto skill = store.find(a.text("id"));
    if (!skill) return std::unexpected("技能未安装");
    std::string url(text::trim(skill->source_url));
    for (const auto& prefix : skills::skill_source_prefixes()) {
      if (url.starts_with(prefix)) {
        process::open_external(url);
        return reply_null();
      }
    }
    return std::unexpected("仅允许打开官方开源技能仓库源码链接");
  });
  d.set_body("skills_install", [svc, &shell](const Args& a) -> Outcome {
    auto r = skills::install_skill(svc->store, svc->install, a.text("code"));
    if (!r) return std::unexpected(r.error());
    emit_skills_updated(shell, r->installed);
    if (r->updated && shell.has_window(SKILL_HOST_LABEL)) {
      std::string id;
      json::append_quoted(id, r->skill.id);
      shell.emit(SKILL_HOST_LABEL, events::SKILL_SELECT, id);
    }
    return JsonReply{json::write_compact(skills::install_result_json(*r))};
  });
  d.set_body("skills_open_window", [&app, &store, &shell](const Args& a) -> Outcome {
    window::hide_menu_window(app.windows);
    std::string id = a.text("id");
    auto r = platform::run_on_main_and_wait<std::expected<void, std::string>>(
        shell, std::function<std::expected<void, std::string>()>([&shell, &store, id] {
          return skills::open_skill_window(shell, store, id);
        }),
        OPEN_WINDOW_WAIT);
    if (!r) return std::unexpected("打开技能窗口超时");
    if (!*r) return std::unexpected(r->error());
    return reply_null();
  });
  d.set_body("skill_save_png", [](const Args& a) -> Outcome {
    auto data_dir = files::app_data_dir();
    auto path =
        skills::save_png(a.text("dataUrl"), a.text("filename"), skills::export_folder(data_dir));
    if (!path) return std::unexpected(path.error());
    return reply_text(path->string());
  });
  d.set_body("skill_copy_png", [](const Args& a) -> Outcome {
    auto r = skills::copy_png(a.text("dataUrl"), skills::private_temp_dir(files::app_data_dir()),
                              skills::xclip_runner());
    if (!r) return std::unexpected(r.error());
    return reply_null();
  });
  d.set_body("skill_request_cat_snapshot", [svc, &shell](const Args& a) -> Outcome {
    auto send =
        [&shell](const skills::CatSnapshotRequest& req) -> std::expected<void, std::string> {
      shell.emit("main", events::CAPTURE_CAT_SNAPSHOT,
                 json::write_compact(skills::snapshot_request_json(req)));
      return {};
    };
    auto r = svc->snapshots.request(a.opt_text("pose"), a.opt_uint("width"), a.opt_uint("height"),
                                    send, SNAPSHOT_WAIT);
    if (!r) return std::unexpected(r.error());
    return JsonReply{json::write_compact(skills::snapshot_reply_json(*r))};
  });
  d.set_body("skill_deliver_cat_snapshot", [svc](const Args& a) {
    svc->snapshots.deliver(a.uint("reqId"), {a.text("dataUrl"), a.text("mode"), a.text("breed")});
    return reply_null();
  });
}

}  // namespace purrlin::app
