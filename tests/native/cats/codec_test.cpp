#include <gtest/gtest.h>

#include "cat_text.h"
#include "cats/cat_skin.h"

using namespace purrlin;
using namespace purrlin::cats;

namespace {

size_t count_nulls(const json::Value& v) {
  size_t n = 0;
  for (const auto& [k, item] : v.items()) n += item.is_null();
  return n;
}

}  // namespace

TEST(CatRecord, FieldTableMatchesTheRecord) {
  auto fields = cat_fields();
  ASSERT_EQ(fields.size(), 74u);
  EXPECT_EQ(fields.front().key, "id");
  EXPECT_EQ(fields.back().key, "spots");
  size_t omitted = 0, colors = 0;
  for (const auto& f : fields) {
    omitted += f.omit_absent;
    colors += f.color;
  }
  EXPECT_EQ(omitted, 33u);
  EXPECT_EQ(colors, 35u);  // furColor, eyeColorTop and the 33 optional colours
}

TEST(CatRecord, MinimalObjectReadsWithDefaultsAndWritesFortyOneKeys) {
  auto cat = read_cat(R"({"id":"a","name":"A","furColor":"#fff"})");
  ASSERT_TRUE(cat) << cat.error();
  EXPECT_FALSE(cat->builtin);
  EXPECT_EQ(cat->eyeColorTop, "#d4f044");
  EXPECT_TRUE(cat->spots.empty());
  EXPECT_FALSE(cat->emoji);
  EXPECT_FALSE(cat->headWidth);

  auto v = cat_skin_to_value(*cat);
  EXPECT_EQ(v.size(), 41u);
  EXPECT_EQ(count_nulls(v), 35u);
  EXPECT_FALSE(v.contains("tailHidden"));
  EXPECT_FALSE(v.contains("bodyChubbiness"));

  // The array form stopping after furColor reads the same.
  auto arr = read_cat(R"(["a","A",null,false,"#fff"])");
  ASSERT_TRUE(arr) << arr.error();
  EXPECT_EQ(*arr, *cat);
}

TEST(CatRecord, WritersKeepDeclarationOrderAndFloatForm) {
  auto cat = read_cat(
      R"({"spots":[{"part":"head","x":1,"y":0,"rx":4,"ry":5,"color":"#000"}],"headWidth":2,)"
      R"("furColor":"#fff","name":"A","id":"a","mystery":{"deep":[1,2]}})");
  ASSERT_TRUE(cat) << cat.error();
  EXPECT_EQ(cat->headWidth, 2.0);
  ASSERT_EQ(cat->spots.size(), 1u);
  EXPECT_EQ(cat->spots[0].rotation, 0.0);
  EXPECT_EQ(cat->spots[0].opacity, 0.85);

  auto compact = compact_cat(*cat);
  EXPECT_TRUE(compact.starts_with(R"({"id":"a","name":"A","emoji":null,"builtin":false,)"))
      << compact;
  EXPECT_NE(compact.find(R"("headWidth":2.0,)"), std::string::npos);
  EXPECT_TRUE(compact.ends_with(
      R"("spots":[{"part":"head","x":1.0,"y":0.0,"rx":4.0,"ry":5.0,"rotation":0.0,)"
      R"("color":"#000","opacity":0.85}]})"))
      << compact;
  EXPECT_EQ(compact.find("mystery"), std::string::npos);

  auto pretty = pretty_cat(*cat);
  EXPECT_TRUE(pretty.starts_with("{\n  \"id\": \"a\",\n  \"name\": \"A\","));
  EXPECT_FALSE(pretty.ends_with("\n"));

  // Round trip through both text forms and the generic value.
  EXPECT_EQ(*read_cat(pretty), *cat);
  EXPECT_EQ(*cat_skin_from_value(cat_skin_to_value(*cat)), *cat);
}

TEST(CatRecord, EveryFieldRoundTrips) {
  // A record with every optional field present comes back equal through the array form too.
  CatSkinConfig cat{.id = "x", .name = "X", .furColor = "#123"};
  for (const auto& f : cat_fields()) {
    std::visit(
        [&](auto m) {
          using T = std::remove_reference_t<decltype(cat.*m)>;
          if constexpr (std::is_same_v<T, std::optional<std::string>>) cat.*m = std::string(f.key);
          if constexpr (std::is_same_v<T, std::optional<bool>>) cat.*m = true;
          if constexpr (std::is_same_v<T, std::optional<double>>) cat.*m = 0.25;
        },
        f.member);
  }
  cat.spots.push_back({"body", 0.1, -0.2, 3, 4, 0.5, "#fff", 0.5});
  auto v = cat_skin_to_value(cat);
  EXPECT_EQ(v.size(), 74u);
  json::Value arr = json::Value::array();
  for (const auto& f : cat_fields()) arr.push_back(v[std::string(f.key)]);
  auto back = cat_skin_from_value(arr);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, cat);
}

TEST(CatRecord, ReadErrors) {
  struct Case {
    const char* input;
    const char* error;  // a part of the message
  };
  const Case cases[] = {
      {R"(["a","A"])", "invalid length 4, expected struct CatSkinConfig with 74 elements"},
      {R"({"id":"a","name":"A"})", "missing field `furColor`"},
      {R"({"id":"a","name":"A","furColor":"#fff","spots":null})",
       "invalid type: null, expected a sequence in field `spots`"},
      {R"({"id":"a","name":"A","furColor":"#fff","builtin":null})",
       "invalid type: null, expected a boolean in field `builtin`"},
      {R"({"id":"a","name":"A","furColor":"#fff","eyeColorTop":null})",
       "expected a string in field `eyeColorTop`"},
      {R"({"id":"a","id":"a","name":"A","furColor":"#fff"})", "duplicate field `id`"},
      {R"({"id":"a","name":"A","furColor":"#fff","headWidth":"1"})", "expected f64"},
      {R"({"id":"a","name":"A","furColor":"#fff","tailFluffy":1})", "expected a boolean"},
      {R"("cat")", "invalid type: string \"cat\", expected struct CatSkinConfig"},
      {R"({"id":"a","name":"A","furColor":"#fff","spots":[{"part":"head","x":0,"y":0,"rx":1,"ry":1}]})",
       "missing field `color` in field `spots`"},
      // rotation may be missing; color, at position 6, may not
      {R"({"id":"a","name":"A","furColor":"#fff","spots":[["head",0,0,1,1]]})",
       "invalid length 6, expected struct CatSpot with 8 elements"},
      {R"({"id":"a","name":"A","furColor":"#fff","spots":[["head",0,0,1,1,0,"#000",1,9]]})",
       "invalid length 9, expected struct CatSpot with 8 elements"},
      {R"({"id":"a","name":"A","furColor":"#fff","spots":[7]})", "expected struct CatSpot"},
  };
  for (const auto& c : cases) {
    auto r = read_cat(c.input);
    ASSERT_FALSE(r) << c.input;
    EXPECT_NE(r.error().find(c.error), std::string::npos) << c.input << " -> " << r.error();
  }

  json::Value too_long = json::Value::array();
  for (int i = 0; i < 75; ++i) too_long.push_back(nullptr);
  auto r = cat_skin_from_value(too_long);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "invalid length 75, expected struct CatSkinConfig with 74 elements");
}

TEST(CatRecord, NullOptionalsReadAsAbsent) {
  auto cat = read_cat(
      R"({"id":"a","name":"A","furColor":"#fff","emoji":null,"headWidth":null,"tailHidden":null})");
  ASSERT_TRUE(cat) << cat.error();
  EXPECT_FALSE(cat->emoji);
  EXPECT_FALSE(cat->headWidth);
  EXPECT_FALSE(cat->tailHidden);
}
