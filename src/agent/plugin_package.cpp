#include "agent/plugin_package.h"

#include <zlib.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "agent/hook_bridge.h"
#include "agent/plugin_scripts.h"
#include "core/files.h"
#include "core/json.h"

namespace purrlin::agent {

namespace {

constexpr size_t BLOCK = 512;
// 2023-09-12 06:06:56 UTC, so that an archive depends on its contents only.
constexpr std::string_view TAR_MTIME = "14500000000";

std::atomic<uint64_t> g_write_counter{0};

uint16_t effective_port(uint16_t port) {
  return port == 0 ? DEFAULT_MCP_PORT : port;
}

void put_field(std::array<char, BLOCK>& header, size_t offset, size_t size, std::string_view text) {
  std::memcpy(header.data() + offset, text.data(), std::min(size, text.size()));
}

std::string octal(uint64_t value, int digits) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*llo", digits, static_cast<unsigned long long>(value));
  return buf;
}

void pad_to_block(std::string& out) {
  if (size_t rest = out.size() % BLOCK) out.append(BLOCK - rest, '\0');
}

}  // namespace

std::string harness_manifest_text(std::string_view version) {
  json::Value m;
  m["description"] = "Purrlin real-time desktop pet companion bridge for DeepSeek Harness (dsh)";
  m["dsh"]["bundle"]["patch"] = "./cordis.patch.yml";
  m["exports"]["."] = "./index.js";
  m["exports"]["./package.json"] = "./package.json";
  m["files"] = json::Value::array({"index.js", "cordis.patch.yml"});
  m["main"] = "index.js";
  m["name"] = "dsh-purrlin";
  m["type"] = "module";
  m["version"] = std::string(version);
  return json::write_pretty(m);
}

std::string ustar_archive(std::span<const TarMember> members) {
  std::string out;
  out.reserve(20480);
  for (const auto& m : members) {
    std::array<char, BLOCK> h{};
    put_field(h, 0, 100, m.name);
    put_field(h, 100, 8, "0000644");
    put_field(h, 108, 8, "0000000");
    put_field(h, 116, 8, "0000000");
    put_field(h, 124, 12, octal(m.content.size(), 11));
    put_field(h, 136, 12, TAR_MTIME);
    put_field(h, 148, 8, "        ");
    h[156] = '0';
    put_field(h, 257, 6, std::string_view("ustar\0", 6));
    put_field(h, 263, 2, "00");
    unsigned sum = 0;
    for (char c : h) sum += static_cast<unsigned char>(c);
    std::string chk = octal(sum, 6);
    chk.push_back('\0');
    chk.push_back(' ');
    put_field(h, 148, 8, chk);
    out.append(h.data(), h.size());
    out.append(m.content);
    pad_to_block(out);
  }
  out.append(2 * BLOCK, '\0');
  return out;
}

std::string gzip_bytes(std::string_view bytes) {
  z_stream zs{};
  // 15 window bits plus 16: a gzip wrapper with a zero time stamp and the Unix system byte.
  if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    return {};
  std::string out(deflateBound(&zs, static_cast<uLong>(bytes.size())) + 32, '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  zs.avail_in = static_cast<uInt>(bytes.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  int rc = deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return rc == Z_STREAM_END ? out : std::string();
}

std::expected<void, std::string> write_file_if_changed(const fs::path& path,
                                                       std::string_view text) {
  if (auto old = files::read_file(path); old && *old == text) return {};
  return files::atomic_write(path, text, {.counter = &g_write_counter});
}

std::optional<fs::path> write_harness_plugin_package(const fs::path& data_dir, uint16_t port,
                                                     std::string_view version) {
  fs::path dir = data_dir / HARNESS_PLUGIN_DIR;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return std::nullopt;
  const std::string manifest = harness_manifest_text(version);
  const std::string script = harness_script_text(version, effective_port(port));
  const std::pair<std::string_view, std::string_view> texts[] = {
      {"package.json", manifest}, {"cordis.patch.yml", CORDIS_PATCH_TEXT}, {"index.js", script}};
  for (const auto& [name, text] : texts)
    if (!write_file_if_changed(dir / name, text)) return std::nullopt;

  const TarMember members[] = {{"package/package.json", manifest},
                               {"package/cordis.patch.yml", CORDIS_PATCH_TEXT},
                               {"package/index.js", script}};
  std::string archive = gzip_bytes(ustar_archive(members));
  if (!archive.empty()) (void)write_file_if_changed(dir / HARNESS_ARCHIVE_NAME, archive);
  return dir;
}

fs::path write_opencode_plugin(const fs::path& data_dir, uint16_t port) {
  const fs::path path = data_dir / OPENCODE_PLUGIN_DIR / OPENCODE_SCRIPT_NAME;
  (void)write_file_if_changed(path, opencode_script_text(effective_port(port)));
  return path;
}

}  // namespace purrlin::agent
