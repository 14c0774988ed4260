#include "settings/autostart.h"

#include <cstdlib>
#include <mutex>

#include "core/entry.h"
#include "core/files.h"
#include "core/text.h"

namespace purrlin::settings {

namespace fs = std::filesystem;

namespace {

std::string xml_escape(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// One argument of an Exec key: quoted when it holds a reserved character, then escaped as the
// key's string value; "%" is doubled so it is not taken for a field code.
std::string exec_argument(std::string_view arg) {
  bool quote = arg.find_first_of(" \t\n\"'\\><~|&;$*?#()`") != std::string_view::npos;
  std::string out;
  for (char c : arg) {
    if (c == '%') {
      out += "%%";
    } else if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) {
      out += '\\';
      out += c;
    } else {
      out += c;
    }
  }
  if (quote) out = "\"" + out + "\"";
  std::string escaped;
  for (char c : out) {
    if (c == '\\')
      escaped += "\\\\";
    else if (c == '\n')
      escaped += "\\n";
    else
      escaped += c;
  }
  return escaped;
}

std::expected<std::string, std::string> home_dir() {
  const char* home = std::getenv("HOME");
  if (home == nullptr) return std::unexpected("environment variable not found");
  if (!files::is_valid_utf8(home)) {
    std::string debug = "\"";
    for (unsigned char c : std::string_view(home)) {
      if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
        debug += char(c);
      } else {
        static const char* HEX = "0123456789abcdef";
        debug += "\\x";
        debug += HEX[c >> 4];
        debug += HEX[c & 15];
      }
    }
    return std::unexpected("environment variable was not valid unicode: " + debug + "\"");
  }
  return std::string(home);
}

std::expected<std::string, std::string> running_executable() {
  std::error_code ec;
  fs::path exe = entry::public_executable(fs::read_symlink("/proc/self/exe", ec));
  if (ec) return std::unexpected(ec.message());
  auto decoded = text::decode_utf8(exe.string());
  return text::encode_utf8(decoded);
}

}  // namespace

std::string launch_agent_plist(std::string_view exe) {
  return std::string(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
             "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
             "<plist version=\"1.0\">\n"
             "<dict>\n"
             "    <key>Label</key>\n"
             "    <string>") +
         std::string(LAUNCH_AGENT_LABEL) +
         "</string>\n"
         "    <key>ProgramArguments</key>\n"
         "    <array>\n"
         "        <string>" +
         xml_escape(exe) +
         "</string>\n"
         "    </array>\n"
         "    <key>RunAtLoad</key>\n"
         "    <true/>\n"
         "</dict>\n"
         "</plist>\n";
}

std::string xdg_autostart_entry(std::string_view exe) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Purrlin\n"
         "Exec=" +
         exec_argument(exe) +
         "\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

std::expected<fs::path, std::string> autostart_entry_path() {
  auto home = home_dir();
  if (!home) return std::unexpected(home.error());
  fs::path config = fs::path(*home) / ".config";
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && fs::path(x).is_absolute()) config = x;
  return config / "autostart" / "purrlin.desktop";
}

std::expected<void, std::string> set_autostart_plist(bool enable) {
  auto path = autostart_entry_path();
  if (!path) return std::unexpected(path.error());
  if (!enable) {
    std::error_code ec;
    fs::remove(*path, ec);
    return {};
  }
  std::error_code ec;
  fs::create_directories(path->parent_path(), ec);
  if (ec) return std::unexpected(ec.message());
  auto exe = running_executable();
  if (!exe) return std::unexpected(exe.error());
  return files::atomic_write(*path, xdg_autostart_entry(*exe), {.sync = false});
}

std::expected<AppSettings, std::string> apply_autostart_mode(Store& store, bool autostart) {
  static std::mutex autostart_lock;
  std::lock_guard lock(autostart_lock);
  auto done = set_autostart_plist(autostart);
  // Announced either way, so the page's switch shows what really holds.
  (void)store.apply(
      [&](AppSettings& s) -> std::expected<void, std::string> {
        if (done) {
          s.autostart = autostart;
          s.autostartAdmin = false;
        }
        return {};
      },
      Origin::App);
  if (!done) return std::unexpected(done.error());
  return store.get();
}

}  // namespace purrlin::settings
