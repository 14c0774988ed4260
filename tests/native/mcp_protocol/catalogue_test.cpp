#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "mcp/tool_catalogue.h"

using namespace purrlin;
using namespace purrlin::mcp;

namespace {

std::string golden(const std::string& name) {
  std::ifstream in(std::string(GOLDEN_DIR) + "/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

const json::Value* tool(const json::Value& list, std::string_view name) {
  for (const auto& t : list)
    if (t["name"] == name) return &t;
  return nullptr;
}

}  // namespace

TEST(ToolCatalogue, MatchesGoldenText) {
  EXPECT_EQ(json::write_pretty(mcp_tools_list()), golden("tools_list.json"));
}

TEST(ToolCatalogue, ToolsWithoutArgumentsForbidExtraProperties) {
  auto list = mcp_tools_list();
  for (auto name : {"list_cats", "get_cat_schema", "get_settings"}) {
    ASSERT_NE(tool(list, name), nullptr) << name;
    EXPECT_EQ(json::write_compact((*tool(list, name))["inputSchema"]),
              R"({"additionalProperties":false,"properties":{},"type":"object"})")
        << name;
  }
}

TEST(ToolCatalogue, NumberKindsSurviveSerialisation) {
  auto list = mcp_tools_list();
  const auto& settings = (*tool(list, "update_settings"))["inputSchema"]["properties"];
  const auto& status = (*tool(list, "set_agent_status"))["inputSchema"]["properties"];
  struct Case {
    const json::Value& schema;
    const char* want;
  };
  const Case cases[] = {
      {settings["fpsCap"]["enum"], "[0,30,60]"},
      {settings["keyboardLayout"]["enum"], R"(["65","98","108","macbook"])"},
      {settings["opacity"]["maximum"], "1.0"},
      {settings["soundVolume"]["minimum"], "0.0"},
      {settings["scale"]["minimum"], "0.2"},
      {status["cost"]["maximum"], "1000000"},
      {status["cost"]["minimum"], "0"},
      {status["ttlMs"]["maximum"], "300000"},
      {(*tool(list, "trigger_action"))["inputSchema"]["properties"]["ttlMs"]["maximum"], "60000"},
  };
  for (const auto& c : cases) EXPECT_EQ(json::write_compact(c.schema), c.want);
}

TEST(ToolCatalogue, BothCatArgumentsShareTheCatProperties) {
  auto list = mcp_tools_list();
  const auto& cat = (*tool(list, "upsert_cat"))["inputSchema"]["properties"]["cat"];
  const auto& patch = (*tool(list, "patch_cat"))["inputSchema"]["properties"]["patch"];
  EXPECT_EQ(cat["required"], json::Value::array({"id"}));
  EXPECT_FALSE(patch.contains("required"));
  EXPECT_TRUE(patch.contains("description"));
  EXPECT_EQ(cat["properties"], upsert_cat_input_schema());
  EXPECT_EQ(patch["properties"], upsert_cat_input_schema());
}

TEST(CatInputSchema, SeventyPropertiesWithFloatBounds) {
  auto props = upsert_cat_input_schema();
  EXPECT_EQ(props.size(), 70u);
  for (auto absent : {"builtin", "tailHidden", "tailStyle", "eyeEyeliner"})
    EXPECT_FALSE(props.contains(absent)) << absent;
  EXPECT_EQ(props["pattern"]["enum"].size(), 6u);
  EXPECT_EQ(props["faceShape"]["enum"].size(), 5u);
  EXPECT_EQ(json::write_compact(props["jawSquareness"]["minimum"]), "0.0");
  EXPECT_EQ(json::write_compact(props["eyeOffsetY"]["minimum"]), "-1.0");
  for (const auto& [key, p] : props.items()) {
    for (auto bound : {"minimum", "maximum"}) {
      if (p.contains(bound)) {
        EXPECT_TRUE(p[bound].is_number_float()) << key << " " << bound;
      }
    }
  }
  const auto& spot = props["spots"]["items"];
  EXPECT_EQ(spot["required"], json::Value::array({"part", "x", "y", "rx", "ry", "color"}));
  EXPECT_EQ(spot["properties"].size(), 8u);
}
