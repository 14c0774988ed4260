#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "skills/png_export.h"
#include "skills/skill_window.h"
#include "skills/snapshots.h"
#include "temp_dir.h"

using namespace purrlin;
using namespace purrlin::skills;
namespace fs = std::filesystem;

namespace {

// The signature and an IHDR start, as Base64.
const std::string PNG64 = "iVBORw0KGgoAAAANSUhEUg==";
const std::string PNG_URL = "data:image/png;base64," + PNG64;

std::string b64(const std::string& bytes) {
  static const char* A = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    uint32_t v = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out += A[(v >> s) & 63];
  }
  if (i < bytes.size()) {
    uint32_t v = uint8_t(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= uint8_t(bytes[i + 1]) << 8;
    out += A[(v >> 18) & 63];
    out += A[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? A[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

TEST(PngExport, DecodingDataUrls) {
  const std::string sig = "\x89PNG\r\n\x1a\n";
  struct Case {
    std::string in;
    std::string error;  // empty: decodes
  } cases[] = {
      {PNG_URL, ""},
      {"  data:image/png;base64,iVBORw0K\n  GgoAAAAN\r\nSUhEUg==  ", ""},
      {"data:image/png;base64,iVBORw0KGgoAAAANSUhEUg=garbage!", ""},
      {"data:image/PNG;base64," + PNG64, "仅支持 PNG 格式图片导出"},
      {"data:image/jpeg;base64," + PNG64, "仅支持 PNG 格式图片导出"},
      {"data:image/png;base64,iVBORw0KGgo-AAAN", "无效的 Base64 图片数据"},
      {"data:image/png;base64,iVBORw0KGgo_AAAN", "无效的 Base64 图片数据"},
      {"data:image/png;base64,AAAAAAAAAAAA", "无效的 PNG 图片头部"},
      {"data:image/png;base64,iVBO", "无效的 PNG 图片头部"},
  };
  for (const auto& c : cases) {
    auto r = decode_png_data_url(c.in);
    if (c.error.empty()) {
      ASSERT_TRUE(r) << c.in << ": " << r.error();
      EXPECT_EQ(r->substr(0, 8), sig);
    } else {
      ASSERT_FALSE(r) << c.in;
      EXPECT_EQ(r.error(), c.error) << c.in;
    }
  }
  std::string exact = sig + std::string(PNG_EXPORT_MAX_BYTES - 8, 'x');
  EXPECT_TRUE(decode_png_data_url("data:image/png;base64," + b64(exact)));
  auto over = decode_png_data_url("data:image/png;base64," + b64(exact + "xyz"));
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error(), "导出的图片体积超过 8 MB 上限");
}

TEST(PngExport, FileNames) {
  struct Case {
    std::string in, want;
  } cases[] = {
      {"../../x/report.png", "report.png"}, {"a\\b\\c.PNG", "c.png"},
      {"chart.Png", "chart.Png.png"},       {"\u732b\u732b", "Purrlin-Report.png"},
      {"", "Purrlin-Report.png"},           {"...", "Purrlin-Report.png"},
      {"..my report!.png", "myreport.png"}, {std::string(100, 'a'), std::string(64, 'a') + ".png"}};
  for (const auto& c : cases) EXPECT_EQ(export_file_name(c.in), c.want) << c.in;
}

TEST(PngExport, SavingNeverReplacesAnEarlierPicture) {
  TempDir tmp;
  std::vector<std::string> names;
  for (int i = 0; i < 3; ++i) {
    auto p = save_png(PNG_URL, "report.png", tmp / "out");
    ASSERT_TRUE(p) << p.error();
    names.push_back(p->filename().string());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"report.png", "report-2.png", "report-3.png"}));
}

// A link standing at a name counts as taken and is never written through.
TEST(PngExport, SavingNeverWritesThroughALink) {
  TempDir tmp;
  fs::create_directories(tmp / "out");
  std::ofstream(tmp / "precious") << "keep";
  fs::create_symlink(tmp / "precious", tmp / "out" / "report.png");
  fs::create_symlink(tmp / "made-elsewhere", tmp / "out" / "report-2.png");  // dangling
  auto p = save_png(PNG_URL, "report.png", tmp / "out");
  ASSERT_TRUE(p) << p.error();
  EXPECT_EQ(p->filename(), "report-3.png");
  EXPECT_FALSE(fs::exists(tmp / "made-elsewhere"));
  std::ifstream in(tmp / "precious");
  std::string kept((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(kept, "keep");
}

TEST(PngExport, ClipboardCopyUsesAPrivateFileOfItsOwn) {
  TempDir tmp;
  std::vector<fs::path> seen;
  std::vector<std::string> contents;
  ClipboardRunner runner = [&](const fs::path& p) -> std::expected<int, std::string> {
    seen.push_back(p);
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u) << "readable by others";
    std::ifstream in(p, std::ios::binary);
    contents.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return seen.size() == 1 ? 0 : 1;
  };
  ASSERT_TRUE(copy_png(PNG_URL, tmp / "run", runner));
  auto failed = copy_png(PNG_URL, tmp / "run", runner);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "复制图片到 Linux 剪贴板失败");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NE(seen[0], seen[1]);
  EXPECT_EQ(contents[0].substr(1, 3), "PNG");
  for (const auto& p : seen) EXPECT_FALSE(fs::exists(p));
  auto missing =
      copy_png(PNG_URL, tmp / "run", [](const fs::path&) -> std::expected<int, std::string> {
        return std::unexpected("No such file or directory");
      });
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "写入剪贴板失败: No such file or directory");
}

TEST(SkillWindow, GeometryAndTitle) {
  struct Case {
    SkillWindowSpec spec;
    SkillWindowGeometry want;
  } cases[] = {
      {{200, 2000, false, 100, 100}, {380, 960, 360, 420, false}},
      {{500, 790, true, 420, 580}, {500, 790, 420, 580, true}},
      {{400, 500, true, 900, 900}, {400, 500, 400, 500, true}},
  };
  for (const auto& c : cases) EXPECT_EQ(skill_window_geometry(c.spec), c.want);
  EXPECT_EQ(skill_window_title({{"en-US", "Daily"}, {"zh-CN", "日报"}}), "Purrlin \u00B7 日报");
  EXPECT_EQ(skill_window_title({{"en-US", "Daily"}}), "Purrlin \u00B7 Daily");
  EXPECT_EQ(skill_window_title({{"ja-JP", "日報"}}), "Purrlin Skill");
}

TEST(Snapshots, DefaultsAndLimits) {
  struct Case {
    std::optional<uint64_t> w, h;
    uint32_t want_w, want_h;
  } cases[] = {
      {std::nullopt, std::nullopt, 960, 640}, {100, 10, 320, 240}, {5000, 4000, 1440, 1080}};
  for (const auto& c : cases) {
    auto r = snapshot_request(1, std::nullopt, c.w, c.h);
    EXPECT_EQ(r.width, c.want_w);
    EXPECT_EQ(r.height, c.want_h);
    EXPECT_EQ(r.pose, "exhausted");
  }
  EXPECT_EQ(snapshot_request(1, "dance", {}, {}).pose, "dance");
}

TEST(Snapshots, RequestsMeetTheirOwnRepliesAndTimeOutAlone) {
  SnapshotBroker broker;
  std::vector<uint64_t> ids;
  std::vector<std::thread> pets;
  auto answer = [&](const CatSnapshotRequest& req) -> std::expected<void, std::string> {
    ids.push_back(req.req_id);
    pets.emplace_back([&broker, id = req.req_id] {
      broker.deliver(id, {"data:" + std::to_string(id), "2d", "black"});
      broker.deliver(id, {"late", "3d", "x"});  // a second answer finds nobody waiting
    });
    return {};
  };
  auto a = broker.request(std::nullopt, {}, {}, answer, std::chrono::seconds(30));
  auto b = broker.request("happy", 400, 300, answer, std::chrono::seconds(30));
  for (auto& t : pets) t.join();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(ids[1], ids[0] + 1);
  EXPECT_EQ(a->data_url, "data:" + std::to_string(ids[0]));
  EXPECT_EQ(b->data_url, "data:" + std::to_string(ids[1]));

  auto silent = broker.request(
      std::nullopt, {}, {},
      [](const CatSnapshotRequest&) -> std::expected<void, std::string> { return {}; },
      std::chrono::milliseconds(1));
  ASSERT_FALSE(silent);
  EXPECT_EQ(silent.error(), "抓拍猫咪图像超时");
  auto unsent = broker.request(
      std::nullopt, {}, {},
      [](const CatSnapshotRequest&) -> std::expected<void, std::string> {
        return std::unexpected("no pet window");
      },
      std::chrono::milliseconds(1));
  ASSERT_FALSE(unsent);
  EXPECT_EQ(unsent.error(), "无法向主宠物窗口请求抓拍: no pet window");
}

}  // namespace
