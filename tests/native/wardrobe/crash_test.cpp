// An import killed at any moment leaves "wardrobe.json" and "cats.json" readable, and after the
// start-up repair every imported skin has its cat and every cat its skin.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "cats/cat_skin.h"
#include "cats/cat_store.h"
#include "core/files.h"
#include "mcp_protocol/data_dir.h"
#include "wardrobe/imports.h"
#include "wardrobe/repair.h"

using namespace purrlin;
using namespace purrlin::wardrobe;

namespace {

constexpr int IMPORTS = 200;

// The child: imports forever from the stored state, one byte on the pipe before each import.
[[noreturn]] void import_until_killed(int fd, int round) {
  WardrobeState w = normalize_wardrobe_at_startup();
  for (int i = 0;; ++i) {
    char b = 1;
    if (::write(fd, &b, 1) != 1) _exit(1);
    std::string id = "crash-" + std::to_string((round * 7 + i) % 9);
    auto p = json::Value::parse(
        R"({"skin":{"id":"x","name":"n","furColor":"#555555"},"customParts2D":{"head":{"croppedDataUrl":"data:)" +
        std::string(4096 + i, 'z') + R"("}}})");
    p["id"] = id;
    p["shortCode"] = "PL-" + id;
    (void)import_skin_export_code(w, p);
  }
}

}  // namespace

TEST_F(DataDirTest, KilledImportsLeaveReadableFilesAndNoOrphans) {
  int started = 0;
  for (int round = 0; started < IMPORTS; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      import_until_killed(fds[1], round);
    }
    close(fds[1]);
    // Let a few imports begin, then kill the child somewhere inside the next one.
    int want = 1 + round % 6;
    for (int got = 0; got < want;) {
      char b;
      ASSERT_EQ(::read(fds[0], &b, 1), 1);
      ++got;
    }
    started += want;
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status));

    if (exists("wardrobe.json")) {
      auto s = read_wardrobe_state(read("wardrobe.json"));
      ASSERT_TRUE(s) << "round " << round << ": " << s.error();
    }
    if (exists("cats.json")) {
      auto n = json::parse_strict(read("cats.json"));
      ASSERT_TRUE(n && n->is_array()) << "round " << round;
      for (const auto& item : n->items) ASSERT_TRUE(cats::cat_skin_from_node(item));
    }

    WardrobeState w = normalize_wardrobe_at_startup();
    std::set<std::string> skins, custom;
    for (const auto& s : w.importedSkins) skins.insert(s.id);
    for (const auto& c : cats::parse_cat_skin_list()) custom.insert(c.id);
    ASSERT_EQ(skins, custom) << "round " << round;
  }
  // What the killed writers left half-written, in the data folder or the wardrobe's own folders,
  // is gone after the sweep the app runs at start.
  files::remove_stale_temporaries(data(), 2);
  for (const auto& e : std::filesystem::recursive_directory_iterator(data()))
    EXPECT_FALSE(e.path().extension() == ".tmp") << e.path();
}
