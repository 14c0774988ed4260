#include "app/dispatcher.h"

#include <gtest/gtest.h>

#include <future>
#include <set>

using namespace purrlin;
using namespace purrlin::app;

namespace {

struct Answer {
  bool ok;
  std::string body;
};

// Sends one call and waits for its single answer.
class Harness {
 public:
  Harness() : dispatcher(runtime) {}
  std::optional<Answer> call(const std::string& name, std::optional<json::Value> args,
                             bool* recognised = nullptr) {
    auto promise = std::make_shared<std::promise<Answer>>();
    auto fut = promise->get_future();
    auto count = std::make_shared<std::atomic<int>>(0);
    Call c{name, std::move(args), "", "main",
           ReplyHandle([promise, count](bool ok, const Reply& r) {
             if (count->fetch_add(1) == 0)
               promise->set_value({ok, std::holds_alternative<JsonReply>(r)
                                           ? std::get<JsonReply>(r).json
                                           : std::get<BytesReply>(r).bytes});
           })};
    bool known = dispatcher.invoke_handler(std::move(c));
    if (recognised) *recognised = known;
    if (!known) return std::nullopt;
    if (fut.wait_for(std::chrono::seconds(5)) != std::future_status::ready) return std::nullopt;
    runtime.drain();
    EXPECT_EQ(count->load(), 1) << name;
    return fut.get();
  }
  TaskRuntime runtime;
  Dispatcher dispatcher;
};

json::Value obj(const char* text) {
  return json::Value::parse(text);
}

}  // namespace

TEST(CommandTable, NamesModesAndKeys) {
  auto table = command_table();
  std::set<std::string_view> names;
  int modes[3] = {0, 0, 0};
  for (const auto& c : table) {
    EXPECT_TRUE(names.insert(c.name).second) << "repeated " << c.name;
    ++modes[static_cast<int>(c.mode)];
  }
  EXPECT_EQ(names.size(), 105u);
  EXPECT_EQ(modes[static_cast<int>(RunMode::Inline)], 52);
  EXPECT_EQ(modes[static_cast<int>(RunMode::Task)], 10);
  EXPECT_EQ(modes[static_cast<int>(RunMode::Pool)], 43);
  auto find = [&](std::string_view n) {
    for (const auto& c : table)
      if (c.name == n) return parse_arg_specs(c.args);
    ADD_FAILURE() << n;
    return std::vector<ArgSpec>{};
  };
  auto headroom = find("set_agent_bubble_headroom");
  ASSERT_EQ(headroom.size(), 3u);
  EXPECT_EQ(headroom[0].key, "requestedLog");
  EXPECT_FALSE(headroom[0].optional);
  EXPECT_EQ(headroom[2].kind, ArgKind::UInt);
  EXPECT_TRUE(headroom[2].optional);
  auto patch = find("update_settings");
  ASSERT_EQ(patch.size(), 2u);
  EXPECT_EQ(patch[0].kind, ArgKind::Record);
  EXPECT_EQ(patch[0].record, "AppSettings");
  EXPECT_EQ(patch[1].key, "changed");
  EXPECT_EQ(patch[1].kind, ArgKind::TextList);
  EXPECT_TRUE(patch[1].optional);
  EXPECT_EQ(find("skill_request_cat_snapshot")[1].kind, ArgKind::UInt32);
}

TEST(Dispatcher, ExactNamesOnly) {
  Harness h;
  h.dispatcher.set_body("get_settings", [](const Args&) { return reply_text("ok"); });
  bool known = false;
  EXPECT_EQ(h.call("get_settings", obj("{\"extra\":1}"))->body, "\"ok\"");
  for (const char* bad : {"Get_settings", "get_settings ", "get_setting", ""}) {
    h.call(bad, obj("{}"), &known);
    EXPECT_FALSE(known) << bad;
  }
}

TEST(Dispatcher, ArgumentErrors) {
  Harness h;
  int ran = 0;
  for (const auto& c : command_table())
    h.dispatcher.set_body(c.name, [&ran](const Args&) {
      ++ran;
      return reply_null();
    });
  struct Case {
    const char* command;
    std::optional<json::Value> args;
    const char* error;  // empty: accepted
  } cases[] = {
      {"set_menu_open", obj("{}"),
       "invalid args `open` for command `set_menu_open`: command set_menu_open missing required "
       "key open"},
      {"set_menu_open", obj("{\"open\":null}"),
       "invalid args `open` for command `set_menu_open`: invalid type: null, expected a boolean"},
      {"set_treat_active", std::nullopt,
       "invalid args `active` for command `set_treat_active`: command set_treat_active expected a "
       "value for key active but the IPC call used a bytes payload"},
      {"record_treat_fed", std::nullopt,
       "invalid args `flavor` for command `record_treat_fed`: command record_treat_fed expected a "
       "value for key flavor but the IPC call used a bytes payload"},
      {"win7_present_frame", std::nullopt, ""},
      // Records read field by field: the object form, or the tuple of their fields in order.
      {"open_context_menu", obj(R"({"visualBounds":[10,200]})"), ""},
      {"open_context_menu", obj(R"({"visualBounds":{"left":10,"right":200.5,"top":1}})"), ""},
      {"open_context_menu", obj(R"({"visualBounds":null})"), ""},
      {"open_context_menu", obj(R"({"visualBounds":[10]})"),
       "invalid args `visualBounds` for command `open_context_menu`: invalid length 1, expected "
       "struct VisualHorizontalBounds with 2 elements"},
      {"open_context_menu", obj(R"({"visualBounds":{"left":10}})"),
       "invalid args `visualBounds` for command `open_context_menu`: missing field `right`"},
      {"open_wardrobe_window", obj(R"({"visualBounds":"wide"})"),
       "invalid args `visualBounds` for command `open_wardrobe_window`: invalid type: string "
       "\"wide\", expected struct VisualHorizontalBounds"},
      {"set_tail_picker_bounds", obj(R"({"bounds":[[0,0,1,0.1],[0,0.5,1,1],[0.9,0,1,0.1]]})"), ""},
      {"set_tail_picker_bounds",
       obj(R"({"bounds":{"toolbar":[0,0,1,0.1],"keyboard":[0,0.5,1,1]}})"),
       "invalid args `bounds` for command `set_tail_picker_bounds`: missing field `closeButton`"},
      {"set_tail_picker_bounds",
       obj(R"({"bounds":{"toolbar":[0,0,1],"keyboard":[0,0.5,1,1],"closeButton":[0,0,1,1]}})"),
       "invalid args `bounds` for command `set_tail_picker_bounds`: invalid length 3, expected an "
       "array of length 4"},
      {"set_tail_picker_bounds", obj(R"({"bounds":[[0,0,1,1]]})"),
       "invalid args `bounds` for command `set_tail_picker_bounds`: invalid length 1, expected "
       "struct TailPickerBounds with 3 elements"},
      {"set_tail_picker_bounds", obj(R"({"bounds":[[0,0,1,1],[0,0,1,1],[0,0,"a",1]]})"),
       "invalid args `bounds` for command `set_tail_picker_bounds`: invalid type: string \"a\", "
       "expected f64"},
      {"activity_get_day", obj("{}"), ""},
      {"activity_get_day", obj("{\"date\":null}"), ""},
      {"activity_get_day", obj("{\"date\":20240101}"),
       "invalid args `date` for command `activity_get_day`: invalid type: integer `20240101`, "
       "expected a string"},
      {"skills_storage_set", obj("{\"id\":\"a\",\"key\":\"k\",\"value\":null}"), ""},
      {"skills_storage_set", obj("{\"id\":\"a\",\"key\":\"k\"}"),
       "invalid args `value` for command `skills_storage_set`: command skills_storage_set missing "
       "required key value"},
      {"preview_scale", obj("{\"scale\":\"big\"}"),
       "invalid args `scale` for command `preview_scale`: invalid type: string \"big\", expected "
       "f64"},
      {"begin_handover_stage", obj("{\"stageId\":-1}"),
       "invalid args `stageId` for command `begin_handover_stage`: invalid value: integer `-1`, "
       "expected u64"},
      {"skill_request_cat_snapshot", obj("{\"width\":4294967296}"),
       "invalid args `width` for command `skill_request_cat_snapshot`: invalid value: integer "
       "`4294967296`, expected u32"},
      {"update_settings", obj("{\"patch\":null}"),
       "invalid args `patch` for command `update_settings`: invalid type: null, expected struct "
       "AppSettings"},
      {"open_context_menu", obj("{\"visualBounds\":null}"), ""},
      {"win7_sync_overlay", obj("{\"rects\":[1,2.5],\"focusMenu\":false}"),
       "invalid args `rects` for command `win7_sync_overlay`: invalid type: floating point `2.5`, "
       "expected i32"},
      // The first failing argument ends the call: `volume` is reported, not `muted`.
      {"preview_sound_volume", obj("{\"volume\":\"x\"}"),
       "invalid args `volume` for command `preview_sound_volume`: invalid type: string \"x\", "
       "expected f64"},
  };
  for (const auto& c : cases) {
    int before = ran;
    auto a = h.call(c.command, c.args);
    ASSERT_TRUE(a) << c.command;
    if (std::string(c.error).empty()) {
      EXPECT_TRUE(a->ok) << c.command << ": " << a->body;
      EXPECT_EQ(ran, before + 1);
    } else {
      EXPECT_FALSE(a->ok);
      EXPECT_EQ(a->body, c.error);
      EXPECT_EQ(ran, before) << "body ran despite an argument error: " << c.command;
    }
  }
}

TEST(Dispatcher, EveryCommandAnswersOnceEvenWithoutItsWork) {
  Harness h;
  for (const auto& c : command_table()) {
    bool known = false;
    auto a = h.call(std::string(c.name), obj("{}"), &known);
    EXPECT_TRUE(known) << c.name;
    ASSERT_TRUE(a) << c.name << " was not answered";
  }
  auto a = h.call("skills_install", obj("{\"code\":\"x\"}"));
  EXPECT_EQ(a->body,
            "skills_install is not available: the skill store is not part of this build yet");
}

// Work that throws is a task that ended without a result: answered once, in the user's words
// where the command has them.
TEST(Dispatcher, TaskFailuresAreToldInTheCommandsWords) {
  Harness h;
  struct Case {
    const char* command;
    const char* args;
    const char* want;
  } cases[] = {
      {"skills_install", R"({"code":"PLS-X"})", "技能安装任务异常: pool gone"},
      {"check_for_update", "{}", "检查更新任务异常: pool gone"},
      {"install_update", R"({"info":{}})", "安装更新任务异常: pool gone"},
      {"get_settings", "{}", "internal error: pool gone"},
  };
  for (const auto& c : cases) {
    h.dispatcher.set_body(c.command,
                          [](const Args&) -> Outcome { throw std::runtime_error("pool gone"); });
    auto a = h.call(c.command, obj(c.args));
    ASSERT_TRUE(a) << c.command;
    EXPECT_FALSE(a->ok) << c.command;
    EXPECT_EQ(a->body, c.want);
  }
}

TEST(Dispatcher, TaskCommandsRunConcurrentlyAndAnswerEach) {
  Harness h;
  std::atomic<int> inside{0}, peak{0};
  h.dispatcher.set_body("check_for_update", [&](const Args&) {
    int now = ++inside;
    peak = std::max(peak.load(), now);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    --inside;
    return reply_text("checked");
  });
  auto f1 = std::async(std::launch::async, [&] { return h.call("check_for_update", obj("{}")); });
  auto f2 = std::async(std::launch::async, [&] { return h.call("check_for_update", obj("{}")); });
  EXPECT_EQ(f1.get()->body, "\"checked\"");
  EXPECT_EQ(f2.get()->body, "\"checked\"");
  EXPECT_EQ(peak.load(), 2);
}
