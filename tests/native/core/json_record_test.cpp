#include "core/json_record.h"

#include <gtest/gtest.h>

using namespace purrlin::json;

namespace {

struct Inner {
  std::string tag = "fresh";
  double size = 0;
};

struct Sample {
  std::string id;
  bool flag = false;
  std::optional<std::string> note;
  std::map<std::string, uint32_t> counts;
  std::array<uint32_t, 3> triple{};
  std::vector<Inner> inner;
  std::string start = "kept";  // not in the table
};

const Record<Inner>& inner_record() {
  static const Record<Inner> r{
      "struct Inner",
      {field("tag", &Inner::tag, {.required = true}), field("size", &Inner::size)},
      ArrayForm::Counted};
  return r;
}

Record<Sample> sample_record(ArrayForm form, bool field_in_errors = false) {
  return {"struct Sample",
          {
              field("id", &Sample::id, {.required = true}),
              field("flag", &Sample::flag, {.alias = "Flag"}),
              field("note", &Sample::note, {.omit_empty = true}),
              field("counts", &Sample::counts, map_of(codec<uint32_t>(), "count"),
                    {.omit_empty = true}),
              field("triple", &Sample::triple),
              field("inner", &Sample::inner, list_of(record_codec(inner_record()))),
              checked<Sample>("legacy", codec<bool>()),
          },
          form,
          field_in_errors};
}

// The error text, or the value read and written again.
template <class T>
std::string read_then_write(const Codec<T>& c, std::string_view text) {
  auto n = parse_strict(text);
  if (!n) return n.error();
  T v{};
  if (auto err = c.read(*n, v)) return *err;
  return write_compact(c.write(v));
}

std::string read_error(const Record<Sample>& r, std::string_view text) {
  auto parsed = parse_record(text, r);
  return parsed ? "" : parsed.error();
}

}  // namespace

TEST(JsonRecord, ReadingRules) {
  const auto objects = sample_record(ArrayForm::None);
  const auto prefix = sample_record(ArrayForm::Prefix);
  const auto counted = sample_record(ArrayForm::Counted, true);
  struct Case {
    const Record<Sample>* record;
    const char* text;
    const char* want;  // empty: read
  } cases[] = {
      {&objects, R"({"id":"a"})", ""},
      {&objects, R"({"id":"a","flag":true,"flag":true})", "duplicate field `flag`"},
      {&objects, R"({"id":"a","Flag":true,"Flag":true})", "duplicate field `Flag`"},
      {&objects, R"({"id":"a","Flag":true,"flag":true})", "duplicate field `flag`"},
      {&objects, R"({"id":"a","flag":true,"Flag":true})", "duplicate field `flag`"},
      {&objects, R"({"flag":true})", "missing field `id`"},
      {&objects, R"({"id":"a","legacy":1})", "invalid type: integer `1`, expected a boolean"},
      {&objects, R"({"id":"a","counts":{"x":1,"x":2}})", "duplicate count `x`"},
      {&objects, R"({"id":"a","counts":{"x":-1}})", "invalid value: integer `-1`, expected u32"},
      {&objects, R"({"id":"a","triple":[1,2]})", "invalid length 2, expected 3"},
      {&objects, R"({"id":"a","triple":{}})", "invalid type: map, expected an array of length 3"},
      {&objects, R"({"id":"a","inner":[{"size":1}]})", "missing field `tag`"},
      {&objects, R"({"id":"a","inner":[["t",1,2]]})",
       "invalid length 3, expected struct Inner with 2 elements"},
      {&objects, R"({"id":"a","inner":[[]]})",
       "invalid length 0, expected struct Inner with 2 elements"},
      {&objects, R"(["a"])", "invalid type: sequence, expected struct Sample"},
      {&prefix, R"(["a",true])", ""},
      {&prefix, R"([])", "missing field `id`"},
      {&prefix, R"(["a",1])", "invalid type: integer `1`, expected a boolean"},
      {&prefix, R"(["a",true,null,{},[1,2,3],[],true,8])",
       "invalid length 8, expected struct Sample"},
      {&counted, R"([])", "invalid length 0, expected struct Sample with 7 elements"},
      {&counted, R"(["a",1])", "invalid type: integer `1`, expected a boolean in field `flag`"},
      {&counted, R"({"id":"a","note":5})",
       "invalid type: integer `5`, expected a string in "
       "field `note`"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_error(*c.record, c.text), c.want) << c.text;
}

TEST(JsonRecord, ReadKeepsTheStartAndFillsWhatIsGiven) {
  Sample start;
  start.flag = true;
  auto s = parse_record(R"({"id":"a","Flag":false,"note":null,"inner":[{"tag":"t"},["u",2]],)"
                        R"("counts":{"b":2,"a":1},"triple":[4,5,6],"legacy":true})",
                        sample_record(ArrayForm::None), start);
  ASSERT_TRUE(s) << s.error();
  EXPECT_EQ(s->id, "a");
  EXPECT_FALSE(s->flag);
  EXPECT_FALSE(s->note);
  EXPECT_EQ(s->counts, (std::map<std::string, uint32_t>{{"a", 1}, {"b", 2}}));
  EXPECT_EQ(s->triple, (std::array<uint32_t, 3>{4, 5, 6}));
  ASSERT_EQ(s->inner.size(), 2u);
  EXPECT_EQ(s->inner[1].tag, "u");
  EXPECT_EQ(s->inner[1].size, 2);
  EXPECT_EQ(s->start, "kept");
}

TEST(JsonRecord, WriterFollowsTheTableAndLeavesOutWhatIsEmpty) {
  Sample s;
  s.id = "a";
  const auto record = sample_record(ArrayForm::None);
  EXPECT_EQ(write_compact(write_record(s, record)),
            R"({"id":"a","flag":false,"triple":[0,0,0],"inner":[]})");
  s.note = "n";
  s.counts = {{"z", 1}, {"a", 2}};
  s.inner = {Inner{"t", 1.5}};
  EXPECT_EQ(write_compact(write_record(s, record)),
            R"({"id":"a","flag":false,"note":"n","counts":{"a":2,"z":1},"triple":[0,0,0],)"
            R"("inner":[{"tag":"t","size":1.5}]})");
}

TEST(JsonRecord, RecordCodecStartsEachReadFromItsFreshValue) {
  auto c = record_codec(inner_record(), [] { return Inner{"default", 9}; });
  Inner out;
  auto n = parse_strict(R"({"tag":"x"})");
  ASSERT_TRUE(n);
  ASSERT_FALSE(c.read(*n, out));
  EXPECT_EQ(out.tag, "x");
  EXPECT_EQ(out.size, 9);
}

TEST(JsonRecord, AnyValueRefusesARepeatedKeyAtAnyDepth) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"a":[{"b":1}],"c":null})", ""},
      {R"({"a":[{"b":1,"b":2}]})", "duplicate field `b`"},
      {R"([{"x":{"y":1,"y":1}}])", "duplicate field `y`"},
  };
  for (const auto& [text, want] : cases) {
    Value v;
    auto n = parse_strict(text);
    ASSERT_TRUE(n);
    EXPECT_EQ(any_value().read(*n, v).value_or(""), want) << text;
    if (!*want) {
      EXPECT_EQ(write_compact(any_value().write(v)), text);
    }
  }
}

TEST(JsonCodec, WholeNumbersKeepToTheRangeOfTheirType) {
  const auto i32 = codec<int32_t>();
  const auto u16 = codec<uint16_t>();
  const auto opt_i32 = codec<std::optional<int32_t>>();
  const std::pair<std::string, const char*> cases[] = {
      {read_then_write(i32, "-2147483648"), "-2147483648"},
      {read_then_write(i32, "2147483647"), "2147483647"},
      {read_then_write(i32, "2147483648"), "invalid value: integer `2147483648`, expected i32"},
      {read_then_write(i32, "-2147483649"), "invalid value: integer `-2147483649`, expected i32"},
      {read_then_write(i32, "1.5"), "invalid type: floating point `1.5`, expected i32"},
      {read_then_write(u16, "65535"), "65535"},
      {read_then_write(u16, "65536"), "invalid value: integer `65536`, expected u16"},
      {read_then_write(u16, "-1"), "invalid value: integer `-1`, expected u16"},
      {read_then_write(opt_i32, "null"), "null"},
      {read_then_write(opt_i32, "-7"), "-7"},
  };
  for (const auto& [got, want] : cases) EXPECT_EQ(got, want);
}

TEST(JsonCodec, RepeatedMapKeyFailsOrTheLaterValueWins) {
  const auto fails = map_of(codec<uint32_t>(), "count");
  const auto later_wins = map_of(codec<uint32_t>(), "count", RepeatedKey::LaterWins);
  const std::pair<std::string, const char*> cases[] = {
      {read_then_write(fails, R"({"b":1,"a":2,"b":3})"), "duplicate count `b`"},
      {read_then_write(later_wins, R"({"b":1,"a":2,"b":3})"), R"({"a":2,"b":3})"},
      {read_then_write(later_wins, R"({"b":1,"b":-1})"),
       "invalid value: integer `-1`, expected u32"},
  };
  for (const auto& [got, want] : cases) EXPECT_EQ(got, want);
}
