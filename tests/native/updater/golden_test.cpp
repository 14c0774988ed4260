// The update record and the update-status payload as written today, byte for byte.
#include "golden.h"

#include <gtest/gtest.h>

#include <limits>

#include "updater/manifest.h"

using namespace purrlin;
using namespace purrlin::updater;

namespace {

const std::filesystem::path DIR = GOLDEN_DIR;

UpdateInfo full_info() {
  UpdateInfo i;
  i.current_version = "5.2.3";
  i.latest_version = "5.3.0-beta.1";
  i.has_update = true;
  i.release_url = "https://example.com/releases/tag/v5.3.0";
  i.changelog_url = "https://example.com/changelog?a=1&b=\"2\"";
  i.asset_name = "purrlin-5.3.0-linux-x86_64.tar.gz";
  i.download_url = "https://example.com/d/1.tar.gz";
  i.download_urls = {"https://example.com/d/1.tar.gz", "https://mirror.example/d/1.tar.gz"};
  i.asset_sha256 = std::string(64, 'f');
  i.asset_size = std::numeric_limits<uint64_t>::max();
  i.notes_summary = "Faster · 更快\nand \\ safer";
  i.release_notes = {"Faster", "更快", "tab\tthere"};
  return i;
}

}  // namespace

TEST(UpdaterGolden, RecordAndStatusPayload) {
  const UpdateInfo full = full_info();
  expect_golden(DIR, "update_info.json", json::write_compact(update_info_json(full)));
  expect_golden(DIR, "update_info_empty.json", json::write_compact(update_info_json({})));
  expect_golden(DIR, "update_status.json", progress_event_json("downloading", "50 %", &full));
}
