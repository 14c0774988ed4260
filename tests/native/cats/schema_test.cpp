#include <gtest/gtest.h>

#include "cats/cat_schema.h"
#include "cats/cat_skin.h"
#include "cats/cat_validate.h"

using namespace purrlin;
using namespace purrlin::cats;

TEST(CatSchemaDocument, KeyOrderAndValues) {
  auto doc = get_cat_schema_document();
  auto text = json::write_pretty(doc);
  EXPECT_TRUE(text.starts_with("{\n  \"contourOptions\": {\n    \"bodyChubbiness\":")) << text;
  std::vector<std::string> keys;
  for (const auto& [k, v] : doc.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"contourOptions", "description", "examples",
                                            "facialFeatureOptions", "patterns", "spotsGuide"}));
  EXPECT_NE(text.find("\"maxIn3D\": 16,"), std::string::npos);
  EXPECT_EQ(doc["facialFeatureOptions"]["mouthShape"]["values"],
            json::Value({"w", "smile", "flat", "blep", "none"}));
  EXPECT_EQ(doc["patterns"].size(), 6u);
  EXPECT_FALSE(doc["patterns"].contains("shaded"));
  EXPECT_EQ(doc["contourOptions"].size(), 8u);
  EXPECT_EQ(doc["facialFeatureOptions"].size(), 21u);
  EXPECT_EQ(get_cat_schema_document(), doc);
}

TEST(CatSchemaDocument, ValuesAreTheCanonicalWords) {
  // Every advertised word is accepted and stored as itself.
  auto doc = get_cat_schema_document();
  for (const auto* group : {&doc["contourOptions"], &doc["facialFeatureOptions"]}) {
    for (const auto& [key, opt] : group->items()) {
      if (!opt.is_object()) continue;
      for (const auto& word : opt["values"]) {
        json::Value cat = {{"id", "x"}, {"name", "x"}, {"furColor", "#fff"}, {key, word}};
        auto rec = cat_skin_from_value(cat);
        ASSERT_TRUE(rec) << key;
        ASSERT_TRUE(validate_cat_skin(*rec)) << key << " " << word;
        EXPECT_EQ(cat_skin_to_value(*rec)[key], word) << key;
      }
    }
  }
}

TEST(CatSchemaDocument, ExamplesPassValidationUnchanged) {
  auto doc = get_cat_schema_document();
  for (const auto& [name, example] : doc["examples"].items()) {
    auto cat = cat_skin_from_value(example);
    ASSERT_TRUE(cat) << name << ": " << cat.error();
    auto before = *cat;
    ASSERT_TRUE(validate_cat_skin(*cat)) << name;
    EXPECT_EQ(*cat, before) << name;
    // Nothing beyond the record's own keys.
    for (const auto& [k, v] : example.items()) EXPECT_EQ(cat_skin_to_value(*cat)[k], v) << k;
  }
}
