// The skill-host window: one window for whichever installed skill is open.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "platform/shell.h"
#include "skills/records.h"
#include "skills/store.h"

namespace purrlin::skills {

inline constexpr std::string_view SKILL_HOST_LABEL = "skill-host";

struct SkillWindowGeometry {
  double width = 0, height = 0, min_width = 0, min_height = 0;
  bool resizable = true;
  bool operator==(const SkillWindowGeometry&) const = default;
};
// Width 380..960, height 480..960, minimums from 360 and 420 up to the size.
SkillWindowGeometry skill_window_geometry(const SkillWindowSpec& spec);
// "Purrlin · <name>" from the "zh-CN" name, else the "en-US" one; else "Purrlin Skill".
std::string skill_window_title(const LocalText& name);

// Main thread only. Re-targets the open window (its page is told through "nilo-skill-select")
// or builds it.
std::expected<void, std::string> open_skill_window(platform::Shell& shell, SkillStore& store,
                                                   std::string_view id);

}  // namespace purrlin::skills
