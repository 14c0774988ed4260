#include "core/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "nested_json.h"

using namespace purrlin::json;

TEST(FormatF64, ShortestFormWithPointAndExponentThresholds) {
  struct Case {
    double v;
    const char* want;
  } cases[] = {
      {1.0, "1.0"},
      {0.68, "0.68"},
      {-2.5, "-2.5"},
      {0.0, "0.0"},
      {100.0, "100.0"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e16"},
      {1.5e17, "1.5e17"},
      {0.00001, "0.00001"},
      {0.000001, "1e-6"},
      {1.25e-7, "1.25e-7"},
      {123.456, "123.456"},
      {0.1 + 0.2, "0.30000000000000004"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_f64(c.v), c.want) << c.v;
  EXPECT_EQ(format_f64(std::nan("")), "null");
  EXPECT_EQ(format_f64(std::numeric_limits<double>::infinity()), "null");
}

TEST(Writers, PrettyAndCompactLayout) {
  Ordered o;
  o["z"] = 1;
  o["a"] = Ordered::array({"x", "y"});
  o["e"] = Ordered::array();
  o["m"] = Ordered::object();
  o["f"] = 2.0;
  o["s"] = "q\"\\/\x01\n\xC3\xA9";
  EXPECT_EQ(write_compact(o), R"({"z":1,"a":["x","y"],"e":[],"m":{},"f":2.0,"s":"q\"\\/\u0001\n)"
                              "\xC3\xA9\"}");
  EXPECT_EQ(write_pretty(o),
            "{\n  \"z\": 1,\n  \"a\": [\n    \"x\",\n    \"y\"\n  ],\n  \"e\": [],\n  \"m\": {},\n"
            "  \"f\": 2.0,\n  \"s\": \"q\\\"\\\\/\\u0001\\n\xC3\xA9\"\n}");
  Value v;  // generic values come out sorted
  v["b"] = 1;
  v["a"] = nullptr;
  EXPECT_EQ(write_compact(v), R"({"a":null,"b":1})");
}

TEST(StrictParse, KeepsOrderRepeatsAndNumberKinds) {
  auto n = parse_strict(R"( {"b":1,"a":-2,"b":1.5,"s":"x"} )");
  ASSERT_TRUE(n);
  ASSERT_EQ(n->keys.size(), 4u);
  EXPECT_EQ(n->keys[2], "b");
  EXPECT_EQ(n->items[0].kind, Node::Kind::UInt);
  EXPECT_EQ(n->items[1].kind, Node::Kind::Int);
  EXPECT_EQ(n->items[2].kind, Node::Kind::Float);
}

TEST(StrictParse, RejectsBomTrailingAndTruncatedText) {
  for (const char* bad : {"\xEF\xBB\xBF{}", "{} {}", "{\"a\":", "", "{\"a\":1,}"}) {
    auto n = parse_strict(bad);
    EXPECT_FALSE(n) << bad;
  }
  EXPECT_NE(parse_strict("{} x").error().find("trailing characters"), std::string::npos);
}

TEST(BoundedParse, NestingPastTheBoundIsRefusedByBothReaders) {
  const std::string at_bound = nested_json(MAX_DEPTH, "[", "", "]");
  struct Case {
    std::string name;
    std::string text;
    std::string error;  // empty: read
  } cases[] = {
      {"arrays at the bound", at_bound, ""},
      {"arrays one past", nested_json(MAX_DEPTH + 1, "[", "", "]"),
       "recursion limit exceeded at line 1 column 129"},
      {"50,000 arrays", nested_json(50000, "[", "", "]"),
       "recursion limit exceeded at line 1 column 129"},
      {"50,000 objects", nested_json(50000, "{\"a\":", "1", "}"),
       "recursion limit exceeded at line 1 column 641"},
      {"under an unknown key, after a line break",
       "{\"ok\":true,\n\"junk\":" + nested_json(50000, "[", "", "]") + ",\"after\":2}",
       "recursion limit exceeded at line 2 column 135"},
      {"brackets inside strings do not count",
       "[\"" + std::string(50000, '[') + "\\\"{\"," + nested_json(MAX_DEPTH - 1, "[", "", "]") +
           "]",
       ""},
      {"cut short while deep", std::string(50000, '['),
       "recursion limit exceeded at line 1 column 129"},
      {"broken before the bound", "[[[}" + std::string(50000, '['), "expected"},
  };
  for (const auto& c : cases) {
    auto strict = parse_strict(c.text);
    auto value = parse_value(c.text);
    if (c.error.empty()) {
      EXPECT_TRUE(strict) << c.name << ": " << strict.error();
      EXPECT_TRUE(value) << c.name << ": " << value.error();
      continue;
    }
    ASSERT_FALSE(strict) << c.name;
    ASSERT_FALSE(value) << c.name;
    EXPECT_NE(strict.error().find(c.error), std::string::npos) << c.name << ": " << strict.error();
    EXPECT_NE(value.error().find(c.error), std::string::npos) << c.name << ": " << value.error();
  }
}

TEST(BoundedParse, ValueReaderKeepsTheGenericReading) {
  auto v = parse_value(" {\"b\":1,\"a\":[true,null,\"x\"],\"b\":2} ");
  ASSERT_TRUE(v) << v.error();
  EXPECT_EQ(write_compact(*v), R"({"a":[true,null,"x"],"b":2})");
  for (const char* bad : {"", "{", "{} {}", "[1,]", "nul"}) {
    auto r = parse_value(bad);
    ASSERT_FALSE(r) << bad;
    EXPECT_NE(r.error().find(" at line 1 column "), std::string::npos) << bad << ": " << r.error();
  }
  EXPECT_TRUE(parse_value("{} x").error().starts_with("trailing characters"))
      << parse_value("{} x").error();
}

TEST(ReadRecord, ErrorTexts) {
  int got = 0;
  FieldSpec fields[] = {{"n", true,
                         [&](const Node& v) -> std::optional<std::string> {
                           auto r = read_uint(v, 65535, "u16");
                           if (!r) return r.error();
                           got = static_cast<int>(*r);
                           return std::nullopt;
                         }},
                        {"b", false, [](const Node& v) -> std::optional<std::string> {
                           auto r = read_bool(v);
                           return r ? std::nullopt : std::optional(r.error());
                         }}};
  struct Case {
    const char* text;
    const char* want;  // empty: success
  } cases[] = {
      {R"({"n":5})", ""},
      {R"({"n":5,"unknown":{"deep":[1,2,{"x":null}]}})", ""},
      {R"({"b":true})", "missing field `n`"},
      {R"({"n":1,"n":2})", "duplicate field `n`"},
      {R"({"n":70000})", "invalid value: integer `70000`, expected u16"},
      {R"({"n":-1})", "invalid value: integer `-1`, expected u16"},
      {R"({"n":1.5})", "invalid type: floating point `1.5`, expected u16"},
      {R"({"n":1,"b":0})", "invalid type: integer `0`, expected a boolean"},
      {R"("str")", "invalid type: string \"str\", expected struct T"},
      {R"({"n":1,"x":1,"x":2})", ""},  // repeated unknown keys are skipped
  };
  for (const auto& c : cases) {
    auto n = parse_strict(c.text);
    ASSERT_TRUE(n) << c.text;
    auto err = read_record(*n, "struct T", fields);
    EXPECT_EQ(err.value_or(""), c.want) << c.text;
  }
}

// Texts are written as runs of plain characters between escapes, wherever the escapes fall.
TEST(JsonWrite, EscapesAtEveryPlace) {
  const std::pair<std::string, std::string> cases[] = {
      {"", R"("")"},
      {"plain text", R"("plain text")"},
      {"\"start", R"("\"start")"},
      {"end\\", R"("end\\")"},
      {"a\tb\rc\bd\fe", R"("a\tb\rc\bd\fe")"},
      {"\n\n", R"("\n\n")"},
      {std::string("x\x1fy\0z", 5), R"("x\u001fy\u0000z")"},
      {"\xC3\xA9\x7f", "\"\xC3\xA9\x7f\""},
  };
  for (const auto& [text, written] : cases)
    EXPECT_EQ(purrlin::json::write_compact(purrlin::json::Value(text)), written) << written;
}
