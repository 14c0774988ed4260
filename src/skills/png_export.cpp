#include "skills/png_export.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "core/files.h"
#include "core/process.h"
#include "core/text.h"

namespace purrlin::skills {

namespace {

constexpr std::string_view PREFIX = "data:image/png;base64,";
constexpr unsigned char SIGNATURE[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

int sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

bool is_dir(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_directory(p, ec);
}

}  // namespace

std::expected<std::string, std::string> decode_png_data_url(std::string_view text) {
  std::string_view t = text::trim(text);
  if (!t.starts_with(PREFIX)) return std::unexpected("仅支持 PNG 格式图片导出");
  t.remove_prefix(PREFIX.size());
  std::string out;
  uint32_t bits = 0;
  int nbits = 0;
  for (char c : t) {
    if (c == '\t' || c == '\n' || c == '\r' || c == ' ') continue;
    if (c == '=') break;
    int v = sextet(c);
    if (v < 0) return std::unexpected("无效的 Base64 图片数据");
    bits = (bits << 6) | static_cast<uint32_t>(v);
    nbits += 6;
    if (nbits >= 8) {
      nbits -= 8;
      out += static_cast<char>((bits >> nbits) & 0xFF);
      if (out.size() > PNG_EXPORT_MAX_BYTES) return std::unexpected("导出的图片体积超过 8 MB 上限");
    }
  }
  if (out.size() < 8 || std::memcmp(out.data(), SIGNATURE, 8) != 0) {
    return std::unexpected("无效的 PNG 图片头部");
  }
  return out;
}

std::string export_file_name(std::string_view filename) {
  std::string_view name = text::trim(filename);
  if (auto cut = name.find_last_of("/\\"); cut != std::string_view::npos)
    name.remove_prefix(cut + 1);
  if (name.ends_with(".png") || name.ends_with(".PNG")) name.remove_suffix(4);
  std::string kept;
  for (char c : name) {
    if (kept.size() >= 64) break;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_')
      kept += c;
  }
  size_t b = kept.find_first_not_of('.');
  if (b == std::string::npos) return "Purrlin-Report.png";
  size_t e = kept.find_last_not_of('.');
  return kept.substr(b, e - b + 1) + ".png";
}

std::filesystem::path export_folder(const std::filesystem::path& data_dir) {
  const char* home = ::getenv("HOME");
  if (home && *home) {
    std::filesystem::path h(home);
    if (is_dir(h / "Desktop")) return h / "Desktop";
    if (is_dir(h / "Pictures")) return h / "Pictures";
  }
  return data_dir / "exports";
}

std::expected<std::filesystem::path, std::string> save_png(std::string_view data_url,
                                                           std::string_view filename,
                                                           const std::filesystem::path& folder) {
  auto bytes = decode_png_data_url(data_url);
  if (!bytes) return std::unexpected(bytes.error());
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return std::unexpected("无法创建导出目录: " + ec.message());
  std::string name = export_file_name(filename);
  const std::string base = name.substr(0, name.size() - 4);
  // Each name is taken only when nothing stands there, a link included, so an earlier picture is
  // never replaced and no write goes through a link; only the last resort is written over.
  constexpr int LAST = 1000;  // "<base>-export.png" after "<base>-2.png" .. "<base>-999.png"
  for (int i = 1; i <= LAST; ++i) {
    auto path = i == 1     ? folder / name
                : i < LAST ? folder / (base + "-" + std::to_string(i) + ".png")
                           : folder / (base + "-export.png");
    auto w = files::write_direct(path, *bytes, i < LAST);
    if (w) return path;
    if (w.error() != EEXIST)
      return std::unexpected(std::string("保存战绩图失败: ") + std::strerror(w.error()));
  }
  return std::unexpected(std::string("保存战绩图失败: ") + std::strerror(EEXIST));
}

ClipboardRunner xclip_runner() {
  return [](const std::filesystem::path& png) {
    return process::run_and_wait(
        {"xclip", "-selection", "clipboard", "-t", "image/png", "-i", png.string()});
  };
}

std::filesystem::path private_temp_dir(const std::filesystem::path& data_dir) {
  const char* run = ::getenv("XDG_RUNTIME_DIR");
  if (run && run[0] == '/' && is_dir(run)) return run;
  return data_dir / "tmp";
}

std::expected<void, std::string> copy_png(std::string_view data_url,
                                          const std::filesystem::path& temp_dir,
                                          const ClipboardRunner& runner) {
  auto bytes = decode_png_data_url(data_url);
  if (!bytes) return std::unexpected(bytes.error());
  std::error_code ec;
  std::filesystem::create_directories(temp_dir, ec);
  std::string tmpl = (temp_dir / "purrlin-skill-clip-XXXXXX.png").string();
  int fd = ::mkstemps(tmpl.data(), 4);
  if (fd < 0)
    return std::unexpected(std::string("写入剪贴板临时图片失败: ") + std::strerror(errno));
  size_t done = 0;
  while (done < bytes->size()) {
    ssize_t n = ::write(fd, bytes->data() + done, bytes->size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      std::string why = std::strerror(errno);
      ::close(fd);
      ::unlink(tmpl.c_str());
      return std::unexpected("写入剪贴板临时图片失败: " + why);
    }
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  auto status = runner(tmpl);
  ::unlink(tmpl.c_str());
  if (!status) return std::unexpected("写入剪贴板失败: " + status.error());
  if (*status != 0) return std::unexpected("复制图片到 Linux 剪贴板失败");
  return {};
}

}  // namespace purrlin::skills
