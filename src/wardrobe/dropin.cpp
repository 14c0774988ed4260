#include "wardrobe/dropin.h"

#include <fcntl.h>
#include <stdio.h>

#include <algorithm>
#include <cerrno>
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

// Tries of other names ("<name><suffix>-2", "-3", ...) when the first one is taken.
constexpr int ASIDE_NAMES = 100;

// Renames without replacing anything that stands at `to`: false when the name is taken.
bool rename_no_replace(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: look first (a race here only costs the other name).
  std::error_code ec;
  if (fs::exists(fs::symlink_status(to, ec))) {
    errno = EEXIST;
    return false;
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
}

// Moves a pack out of the folder's way as "<name><suffix>". `replace_file`: an earlier regular
// file of that name may be replaced (an imported copy); anything else standing there, and for a
// refused pack anything at all, is kept and another name is picked. False when no name worked.
bool move_aside(const fs::path& from, const std::string& suffix, bool replace_file) {
  std::string name = from.filename().string();
  if (!files::is_valid_utf8(name)) name = "pack.json";
  const fs::path first = from.parent_path() / (name + suffix);
  std::error_code ec;
  if (replace_file && fs::is_regular_file(fs::symlink_status(first, ec)) &&
      ::rename(from.c_str(), first.c_str()) == 0)
    return true;
  for (int n = 1; n <= ASIDE_NAMES; ++n) {
    fs::path to = n == 1 ? first : from.parent_path() / (name + suffix + "-" + std::to_string(n));
    if (rename_no_replace(from, to)) return true;
    if (errno != EEXIST && errno != ENOTEMPTY && errno != EISDIR && errno != ENOTDIR) return false;
  }
  return false;
}

void set_aside_refused(const fs::path& path) {
  // Left in place when no name works: it is looked at again at the next start, never lost.
  if (!move_aside(path, ".failed", false))
    log_line("[Purrlin]", "dropin pack " + path.string() + " could not be set aside");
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
        set_aside_refused(path);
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
      set_aside_refused(path);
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
      set_aside_refused(path);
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
    // Its content lives in the wardrobe now: a pack that cannot be renamed goes, so that it is
    // not imported again at every start.
    if (!move_aside(path, ".imported", true)) fs::remove(path, ec);
  }
  return changed;
}

}  // namespace purrlin::wardrobe
