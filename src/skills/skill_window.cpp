#include "skills/skill_window.h"

#include <algorithm>

#include "core/event_names.h"

namespace purrlin::skills {

SkillWindowGeometry skill_window_geometry(const SkillWindowSpec& spec) {
  SkillWindowGeometry g;
  g.width = std::clamp(spec.width, 380.0, 960.0);
  g.height = std::clamp(spec.height, 480.0, 960.0);
  g.min_width = std::clamp(spec.min_width, 360.0, g.width);
  g.min_height = std::clamp(spec.min_height, 420.0, g.height);
  g.resizable = spec.resizable;
  return g;
}

std::string skill_window_title(const LocalText& name) {
  for (const char* tag : {"zh-CN", "en-US"}) {
    if (auto it = name.find(tag); it != name.end()) return "Purrlin \u00B7 " + it->second;
  }
  return "Purrlin Skill";
}

std::expected<void, std::string> open_skill_window(platform::Shell& shell, SkillStore& store,
                                                   std::string_view raw_id) {
  std::string id = sanitize_skill_id(raw_id);
  auto skill = store.find(id);
  if (!skill) return std::unexpected("技能未安装");
  SkillWindowGeometry g = skill_window_geometry(skill->window);
  std::string title = skill_window_title(skill->name);
  if (shell.has_window(SKILL_HOST_LABEL)) {
    shell.set_window_title(SKILL_HOST_LABEL, title);
    shell.set_min_size(SKILL_HOST_LABEL, {g.min_width, g.min_height});
    shell.set_window_size(SKILL_HOST_LABEL, {g.width, g.height});
    shell.show_window(SKILL_HOST_LABEL);
    shell.focus_window(SKILL_HOST_LABEL);
    std::string payload;
    json::append_quoted(payload, id);
    shell.emit(SKILL_HOST_LABEL, events::SKILL_SELECT, payload);
    return {};
  }
  platform::WindowConfig c;
  c.label = SKILL_HOST_LABEL;
  c.url = "skill-host.html?skill=" + id;
  c.title = title;
  c.width = g.width;
  c.height = g.height;
  c.resizable = g.resizable;
  c.decorations = true;
  c.transparent = false;
  c.visible = true;
  // What a skill was refused is kept in the app's log.
  c.log_console = true;
  if (auto made = shell.create_window(c); !made) {
    return std::unexpected("无法打开技能窗口: " + made.error());
  }
  shell.set_min_size(SKILL_HOST_LABEL, {g.min_width, g.min_height});
  shell.focus_window(SKILL_HOST_LABEL);
  return {};
}

}  // namespace purrlin::skills
