// "cats.json" as written today, byte for byte, and read back.
#include "golden.h"

#include <gtest/gtest.h>

#include "cats/cat_skin.h"

using namespace purrlin;
using namespace purrlin::cats;

namespace {

const std::filesystem::path DIR = GOLDEN_DIR;

// Every field set: texts from their keys, flags alternating, numbers at their range's ends.
CatSkinConfig every_field() {
  CatSkinConfig c;
  bool flag = false;
  size_t i = 0;
  for (const auto& f : cat_fields()) {
    ++i;
    std::visit(
        [&](auto m) {
          using T = std::remove_cvref_t<decltype(c.*m)>;
          if constexpr (std::is_same_v<T, std::vector<CatSpot>>) {
            c.*m = {{"head", 0.5, -0.25, 14, 9.5, 0, "#fff", 0.85},
                    {"leftArm", 1, 0, 6.125, 42, -3.5, "rgba(0, 0, 0, \"a\")", 1e-7}};
          } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::optional<bool>>) {
            c.*m = (flag = !flag);
          } else if constexpr (std::is_same_v<T, std::optional<double>>) {
            c.*m = i % 2 ? f.range->lo : f.range->hi;
          } else {
            c.*m = "v:" + std::string(f.key);
          }
        },
        f.member);
  }
  c.name = "Ünïcode \"猫\" \\ \n";
  return c;
}

CatSkinConfig minimal() {
  CatSkinConfig c;
  c.id = "plain";
  c.name = "Plain";
  c.furColor = "#000000";
  return c;
}

}  // namespace

TEST(CatGolden, FileReadsBackToTheSameCats) {
  const std::vector<CatSkinConfig> cats = {every_field(), minimal()};
  expect_golden(DIR, "cats.json", json::write_pretty(cat_list_to_ordered(cats)));

  auto doc = json::parse_strict(read_golden(DIR / "cats.json"));
  ASSERT_TRUE(doc) << doc.error();
  ASSERT_EQ(doc->items.size(), cats.size());
  for (size_t i = 0; i < cats.size(); ++i) {
    auto back = cat_skin_from_node(doc->items[i]);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, cats[i]);
  }
}

TEST(CatGolden, GenericValueHasTheSameMembers) {
  // The MCP tools' form: the same members, keys sorted.
  expect_golden(DIR, "cat_value.json", json::write_compact(cat_skin_to_value(every_field())));
}
