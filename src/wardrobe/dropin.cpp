#include "wardrobe/dropin.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/files.h"
#include "core/log.h"
#include "core/text.h"
#include "settings/normalize.h"
#include "wardrobe/imports.h"

namespace purrlin::wardrobe {

namespace fs = std::filesystem;

namespace {

void move_aside(const fs::path& from, const std::string& suffix) {
  std::string name = from.filename().string();
  if (!files::is_valid_utf8(name)) name = "pack.json";
  fs::path to = from.parent_path() / (name + suffix);
  std::error_code ec;
  fs::remove(to, ec);
  fs::rename(from, to, ec);
  if (ec) fs::remove(from, ec);
}

}  // namespace

bool import_dropin_packs(WardrobeState& w, settings::AppSettings& s) {
  const fs::path dir = files::app_data_dir() / "dropin-packs";
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return false;
  std::vector<fs::path> packs;
  for (const auto& e : it) {
    std::error_code st;
    // symlink_status: a link is never taken, whatever it points at.
    if (!fs::is_regular_file(e.symlink_status(st)) || st) continue;
    std::string ext = e.path().extension().string();
    if (text::iequals_ascii(ext, ".json")) packs.push_back(e.path());
  }
  std::sort(packs.begin(), packs.end(),
            [](const fs::path& a, const fs::path& b) { return a.native() < b.native(); });

  bool changed = false;
  for (const auto& path : packs) {
    auto bytes = files::read_file(path, PACKAGE_MAX_BYTES);
    if (!bytes) {
      if (bytes.error().kind == files::ReadError::Unreadable) {
        log_line("[Purrlin]", "dropin pack import skipped (" + path.string() +
                                  "): 皮肤包体积过大，超过 24 MB 限制");
        move_aside(path, ".failed");
      }
      continue;
    }
    if (!files::is_valid_utf8(*bytes)) continue;
    auto parsed = json::parse_value(*bytes);
    if (!parsed) {
      // A pack cut short may still be being copied in; one too deep is whole and never reads.
      if (!parsed.error().starts_with(json::TOO_DEEP)) continue;
      log_line("[Purrlin]",
               "dropin pack import skipped (" + path.string() + "): " + parsed.error());
      move_aside(path, ".failed");
      continue;
    }
    json::Value& pack = *parsed;
    if (!pack.is_object()) continue;
    auto kind = pack.find("kind");
    if (kind == pack.end() || !kind->is_string() || *kind != PACKAGE_KIND) continue;
    bool activate = pack.contains("activateOnImport") && pack["activateOnImport"].is_boolean() &&
                    pack["activateOnImport"].get<bool>();
    std::optional<std::string> layout, orientation;
    if (pack.contains("preferredKeyboardLayout") && pack["preferredKeyboardLayout"].is_string())
      layout =
          settings::normalize_keyboard_layout(pack["preferredKeyboardLayout"].get<std::string>());
    if (pack.contains("preferredKeyboardOrientation") &&
        pack["preferredKeyboardOrientation"].is_string())
      orientation = settings::normalize_keyboard_orientation(
          pack["preferredKeyboardOrientation"].get<std::string>());

    auto skin = import_skin_export_code(w, pack);
    if (!skin) {
      log_line("[Purrlin]", "dropin pack import skipped (" + path.string() + "): " + skin.error());
      move_aside(path, ".failed");
      continue;
    }
    if (activate) {
      s.catBreed = skin->id;
      // The pack's own word: a mode it does not spell exactly leaves the user's mode alone.
      if (pack.contains("preferredMode") &&
          (pack["preferredMode"] == "2d" || pack["preferredMode"] == "3d"))
        s.renderMode = pack["preferredMode"].get<std::string>();
      if (layout) s.keyboardLayout = *layout;
      if (orientation) s.keyboardOrientation = *orientation;
      changed = true;
    }
    move_aside(path, ".imported");
  }
  return changed;
}

}  // namespace purrlin::wardrobe
