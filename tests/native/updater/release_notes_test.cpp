#include "updater/release_notes.h"

#include <gtest/gtest.h>

#include "core/text.h"

using namespace purrlin::updater;

namespace {

using Notes = std::vector<std::string>;

TEST(ReleaseNotes, HighlightsComeFirst) {
  struct Case {
    Notes highlights;
    std::optional<std::string> body;
    Notes want;
  } cases[] = {
      {{"**bold** fix", "`code` thing", "[Docs](https://x)", "![shot](a.png) new", "fifth"},
       "- never used",
       {"bold fix", "code thing", "Docs", "shot new"}},
      {{"  ", "****", "``"}, "- from the body", {"from the body"}},
      {{}, std::nullopt, {}},
      // A server's texts lose what would hide or reorder them on screen.
      {{"\x1b[2Jfix\u202Eed\u200B crash"}, std::nullopt, {"[2Jfixed crash"}},
      {{}, "- \u2066new\u2069\u00AD menu\x07", {"new menu"}},
  };
  for (const auto& c : cases) EXPECT_EQ(build_release_notes(c.highlights, c.body).notes, c.want);
  EXPECT_EQ(build_release_notes({}, std::nullopt).summary, "");
}

TEST(ReleaseNotes, BodyLines) {
  struct Case {
    std::string body;
    Notes want;
  } cases[] = {
      {"# Title\n- one\n  - sub\n* two\r\n", {"one", "two"}},
      {"Intro\n  - sub a\n  * sub b\n", {"sub a", "sub b"}},
      {"```\n- in code\n```\n- after", {"after"}},
      {"---\n* * *\n- - -\n--\n", {"--"}},
      {"# Heading\n> quote\n| a | b |\n", {}},
      {"修复崩溃；新增皮肤；优化性能。", {"修复崩溃", "新增皮肤", "优化性能"}},
      {"Purrlin v5.3.0 — faster start; smaller download", {"faster start", "smaller download"}},
      {"Purrlin v5.3.0 faster start", {"Purrlin v5.3.0 faster start"}},
      {"新增猫咪、衣橱（帽子、围巾）、音效，以及更快的启动",
       {"新增猫咪", "衣橱（帽子、围巾）", "音效", "更快的启动"}},
      {"a + b + c", {"a", "b", "c"}},
      {"first para\nsecond para", {"first para", "second para"}},
  };
  for (const auto& c : cases) EXPECT_EQ(build_release_notes({}, c.body).notes, c.want) << c.body;
}

TEST(ReleaseNotes, CutsAndSummary) {
  std::string long_note(100, 'x');
  auto r = build_release_notes({long_note, "short"}, std::nullopt);
  ASSERT_EQ(r.notes.size(), 2u);
  EXPECT_EQ(r.notes[0], std::string(71, 'x') + "\u2026");
  EXPECT_EQ(r.summary, r.notes[0] + " \u00B7 short");
  EXPECT_EQ(truncate_with_ellipsis("abc   defgh", 7), "abc\u2026");
  EXPECT_EQ(truncate_with_ellipsis("  fits  ", 4), "fits");
  Notes four(4, std::string(72, 'y'));
  EXPECT_EQ(purrlin::text::count_chars(build_release_notes(four, std::nullopt).summary), 180u);
}

TEST(ReleaseNotes, Pieces) {
  EXPECT_EQ(parse_markdown_link("[a](b) rest"), (std::pair<std::string, size_t>{"a", 6}));
  EXPECT_FALSE(parse_markdown_link("[a[b]](c)"));
  EXPECT_FALSE(parse_markdown_link("[a] (c)"));
  EXPECT_EQ(remove_paired_markers("a **b** c ** d", "**"), "a b c ** d");
  EXPECT_EQ(strip_bullet("\u2022 dot"), "dot");
  EXPECT_FALSE(strip_bullet(" - indented"));
  EXPECT_EQ(strip_title_prefix("PURRLIN 5.2.3-rc.1: notes"), "notes");
  EXPECT_EQ(strip_title_prefix("Purrlinx 5.2.3: notes"), "Purrlinx 5.2.3: notes");
}

}  // namespace
