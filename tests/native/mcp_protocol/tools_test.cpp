#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "cats/cat_store.h"
#include "data_dir.h"
#include "mcp/mcp_tools.h"
#include "settings/settings.h"

using namespace purrlin;
using namespace purrlin::mcp;

namespace {

class Tools : public DataDirTest {
 protected:
  McpToolResult call(std::string_view name, std::string_view args) {
    return call_mcp_tool(name, json::Value::parse(args), hooks_);
  }
  // The answered value of a successful call.
  json::Value ok(std::string_view name, std::string_view args) {
    auto r = call(name, args);
    EXPECT_FALSE(r.is_error) << name << " " << args << ": " << r.text;
    return r.is_error ? json::Value() : json::Value::parse(r.text);
  }
  settings::AppSettings stored() { return settings::load_settings(); }
  void store(const std::string& members) { store_settings(members); }
  const cats::CatSkinConfig* custom(std::string_view id) {
    custom_ = cats::parse_cat_skin_list();
    for (const auto& c : custom_)
      if (c.id == id) return &c;
    return nullptr;
  }

  int cats_announced_ = 0;
  std::vector<agent::AgentCompanionEvent> events_;
  ToolHooks hooks_{nullptr, [this] { ++cats_announced_; },
                   [this](agent::AgentCompanionEvent e) { events_.push_back(std::move(e)); }};
  std::vector<cats::CatSkinConfig> custom_;
};

constexpr const char* NEW_CAT = R"({"id":"My Tiger","name":"Tiger","furColor":"#f2a452"})";

}  // namespace

TEST(ToolResult, JsonShape) {
  EXPECT_EQ(json::write_compact(tool_error_result("no").to_json()),
            R"({"content":[{"text":"no","type":"text"}],"isError":true})");
  EXPECT_EQ(tool_text_result({{"b", json::Value::object()}, {"a", json::Value::array()}}).text,
            "{\n  \"a\": [],\n  \"b\": {}\n}");
}

TEST_F(Tools, ArgumentErrors) {
  struct Case {
    const char* tool;
    const char* args;
    const char* text;
  };
  const Case cases[] = {
      {"upsert_cat", "{}", "Missing required 'cat' object argument."},
      {"upsert_cat", R"({"cat":[],"merge":true})", "'cat' must be a JSON object."},
      {"upsert_cat", R"({"cat":{"id":5},"merge":true})", "Missing required 'cat.id' string."},
      {"patch_cat", R"({"patch":{}})", "Missing required 'id' string argument."},
      {"patch_cat", R"({"id":"black","patch":[]})", "Missing required 'patch' object argument."},
      {"patch_cat", R"({"id":"Zz Top","patch":{}})",
       "Failed to patch cat: Cat 'zz-top' not found. Use upsert_cat to create a new cat."},
      {"switch_cat", "[]", "Missing required 'id' string argument."},
      {"switch_cat", R"({"id":" Nope "})",
       R"(Cat 'nope' not found. Available IDs: ["black", "ragdoll", "orange-tabby", "calico", )"
       R"("tuxedo", "siamese", "fintoro", "rivad"])"},
      {"delete_cat", R"({"id":1})", "Missing required 'id' string argument."},
      {"delete_cat", R"({"id":"Calico"})", "No custom cat entry found for 'calico'."},
      {"update_settings", R"({"mcpPort":null,"scale":1,"obsEnabled":true})",
       "Security/network settings (obsEnabled, mcpPort) cannot be modified via MCP. Please change "
       "them directly in Purrlin's menu or tray."},
      {"update_settings", R"({"catBreed":"No Such Cat","scale":1})",
       "Unknown catBreed 'no-such-cat'."},
      {"set_agent_status", R"({"status":"dancing"})",
       "Invalid 'status'. Expected one of: working, thinking, waiting, done, error, idle."},
      {"trigger_action", R"({"action":"fly"})",
       "Invalid 'action'. Expected one of: happy, pet, angry, boop, chin, dizzy, curious, think, "
       "sleep, wake, tail_pat."},
      {"list_cats ", "{}", "Unknown tool: list_cats "},
  };
  for (const auto& c : cases) {
    auto r = call(c.tool, c.args);
    EXPECT_TRUE(r.is_error) << c.tool << " " << c.args;
    EXPECT_EQ(r.text, c.text) << c.tool << " " << c.args;
  }
  // None of them wrote anything or announced the cats.
  EXPECT_FALSE(exists("settings.json"));
  EXPECT_FALSE(exists("cats.json"));
  EXPECT_EQ(cats_announced_, 0);
  EXPECT_TRUE(events_.empty());
}

TEST_F(Tools, UpsertCreatesActivatesAndAnnounces) {
  auto v = ok("upsert_cat", std::string(R"({"cat":)") + NEW_CAT + "}");
  EXPECT_EQ(v["status"], "saved");
  EXPECT_EQ(v["activated"], true);
  EXPECT_EQ(v["cat"]["id"], "my-tiger");
  ASSERT_NE(custom("my-tiger"), nullptr);
  EXPECT_EQ(stored().catBreed, "my-tiger");
  EXPECT_EQ(cats_announced_, 1);

  // Only the boolean false keeps the active cat.
  struct Case {
    const char* activate;
    bool activated;
  };
  for (auto c : {Case{R"("no")", true}, Case{"false", false}, Case{"0", true}}) {
    store(R"({"catBreed":"calico"})");
    auto r = ok("upsert_cat",
                std::string(R"({"cat":)") + NEW_CAT + R"(,"activate":)" + c.activate + "}");
    EXPECT_EQ(r["activated"], c.activated) << c.activate;
    EXPECT_EQ(stored().catBreed, c.activated ? "my-tiger" : "calico") << c.activate;
  }
}

TEST_F(Tools, UpsertWithMerge) {
  // An id that no cat has is created whole, so a partial cat fails to read.
  auto r = call("upsert_cat", R"({"cat":{"id":"ghost","eyeScale":1.2},"merge":true})");
  EXPECT_TRUE(r.is_error);
  EXPECT_TRUE(r.text.starts_with("Failed to save custom cat: Invalid cat skin JSON: ")) << r.text;

  // A built-in is taken as the base; id and builtin never come from the object.
  auto v = ok("upsert_cat",
              R"({"cat":{"id":"BLACK","builtin":true,"furColor":"#123456"},"merge":true})");
  const auto* black = custom("black");
  ASSERT_NE(black, nullptr);
  EXPECT_EQ(black->furColor, "#123456");
  EXPECT_FALSE(black->builtin);
  EXPECT_EQ(black->name, cats::builtin_cats()[0].name);
  EXPECT_EQ(black->accentColor, cats::builtin_cats()[0].accentColor);
  EXPECT_EQ(v["cat"]["furColor"], "#123456");
}

TEST_F(Tools, PatchSwitchAndDelete) {
  store(R"({"renderMode":"2d","catBreed":"black"})");
  ok("switch_cat", R"({"id":"Black"})");
  EXPECT_EQ(stored().renderMode, "2d");
  EXPECT_EQ(ok("switch_cat", R"({"id":"rivad"})")["activeCatId"], "rivad");
  EXPECT_EQ(stored().renderMode, "3d");

  // A patched built-in stays active once its customisation is deleted.
  auto patched = ok("patch_cat", R"({"id":"ragdoll","patch":{"eyeScale":1.2,"id":"other"}})");
  EXPECT_EQ(patched["status"], "patched");
  EXPECT_EQ(patched["cat"]["id"], "ragdoll");
  EXPECT_EQ(stored().catBreed, "ragdoll");
  EXPECT_EQ(ok("delete_cat", R"({"id":"ragdoll"})"),
            json::Value({{"id", "ragdoll"}, {"status", "deleted"}}));
  EXPECT_EQ(stored().catBreed, "ragdoll");
  EXPECT_EQ(custom("ragdoll"), nullptr);

  // Deleting the active custom cat falls back to black.
  ok("upsert_cat", std::string(R"({"cat":)") + NEW_CAT + "}");
  ok("delete_cat", R"({"id":"my-tiger"})");
  EXPECT_EQ(stored().catBreed, "black");

  auto bad = call("patch_cat", R"({"id":"black","patch":{"faceShape":7}})");
  EXPECT_TRUE(bad.is_error);
  EXPECT_TRUE(bad.text.starts_with("Failed to patch cat: Invalid patch field: ")) << bad.text;
}

TEST_F(Tools, ListCats) {
  store(R"({"catBreed":"tuxedo"})");
  ok("upsert_cat", std::string(R"({"cat":)") + NEW_CAT + R"(,"activate":false})");
  auto v = ok("list_cats", "{}");
  EXPECT_EQ(v["activeCatId"], "tuxedo");
  EXPECT_EQ(v["count"], 9);
  EXPECT_EQ(v["cats"].size(), 9u);
  EXPECT_EQ(v["cats"][8]["id"], "my-tiger");
  EXPECT_EQ(v["storagePath"], (data() / "cats.json").string());
}

TEST_F(Tools, UpdateSettingsValues) {
  struct Case {
    const char* before;  // settings.json, or "" for none
    const char* args;
    std::function<void(const settings::AppSettings&)> check;
  };
  using S = settings::AppSettings;
  const Case cases[] = {
      {"", R"({"scale":3,"opacity":50,"soundVolume":-2})",
       [](const S& s) {
         EXPECT_EQ(s.scale, 1.5);
         EXPECT_EQ(s.opacity, 0.5);
         EXPECT_EQ(s.soundVolume, 0.0);
       }},
      {R"({"fpsCap":60})", R"({"fpsCap":45})", [](const S& s) { EXPECT_EQ(s.fpsCap, 0); }},
      {R"({"fpsCap":60})", R"({"fpsCap":30.0})", [](const S& s) { EXPECT_EQ(s.fpsCap, 60); }},
      {R"({"fpsCap":60})", R"({"fpsCap":65566})", [](const S& s) { EXPECT_EQ(s.fpsCap, 0); }},
      {R"({"fpsCap":30})", R"({"fpsCap":65596})", [](const S& s) { EXPECT_EQ(s.fpsCap, 0); }},
      {R"({"fpsCap":60})", R"({"fpsCap":-30})", [](const S& s) { EXPECT_EQ(s.fpsCap, 60); }},
      {R"({"catBreed":"rivad"})", R"({"renderMode":"2D"})",
       [](const S& s) {
         EXPECT_EQ(s.renderMode, "2d");
         EXPECT_EQ(s.catBreed, "black");
       }},
      {R"({"renderMode":"2d"})", R"({"catBreed":"rivad"})",
       [](const S& s) {
         EXPECT_EQ(s.renderMode, "3d");
         EXPECT_EQ(s.catBreed, "rivad");
       }},
      {R"({"language":"en-US"})", R"({"nameTagText":"  Big   \t Cat  "})",
       [](const S& s) {
         EXPECT_EQ(s.catNameTags.at("black"),
                   (settings::CatNameTagEntry{false, "Big Cat", "silver"}));
         EXPECT_EQ(s.collarColor, "red");
       }},
      {R"({"language":"en-US","catBreed":"ragdoll"})", R"({"nameTagText":""})",
       [](const S& s) {
         EXPECT_EQ(s.catNameTags.at("ragdoll").name, "");
         EXPECT_EQ(s.collarColor, "none");
       }},
      {R"({"language":"zh-TW","catBreed":"ragdoll"})", R"({"nameTagMaterial":"GOLD"})",
       [](const S& s) {
         EXPECT_EQ(s.catNameTags.at("ragdoll"), (settings::CatNameTagEntry{false, "朵朵", "gold"}));
       }},
      {R"({"language":"de-DE","catBreed":"orange-tabby"})", R"({"nameTagMaterial":"gold"})",
       [](const S& s) { EXPECT_EQ(s.catNameTags.at("orange-tabby").name, "Mango"); }},
      {R"({"catBreed":"fintoro"})", R"({"nameTagText":"Fin","nameTagMaterial":"gold"})",
       [](const S& s) {
         EXPECT_TRUE(s.catNameTags.empty());
         EXPECT_EQ(s.collarColor, "none");
       }},
      {R"({"liveCaptureEnabled":true,"liveHidePet":true})",
       R"({"liveHidePet":true,"liveCaptureEnabled":false})",
       [](const S& s) {
         EXPECT_FALSE(s.liveCaptureEnabled);
         EXPECT_FALSE(s.liveHidePet);
       }},
      {"", R"({"tailKeyIds":["Enter",5,"esc"],"pauseHotkey":"shift+alt+p","scale":"2"})",
       [](const S& s) {
         EXPECT_EQ(s.tailKeyIds, (std::vector<std::string>{"enter", "esc"}));
         EXPECT_EQ(s.pauseHotkey, "Alt+Shift+P");
         EXPECT_EQ(s.scale, 1.0);
       }},
      {"", R"({"tailKeyIds":[]})", [](const S& s) { EXPECT_TRUE(s.tailKeyIds.empty()); }},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(data());
    if (*c.before) store(c.before);
    SCOPED_TRACE(std::string(c.before) + " + " + c.args);
    auto v = ok("update_settings", c.args);
    c.check(stored());
    EXPECT_EQ(v, settings::settings_to_json_value(stored()));
  }
}

TEST_F(Tools, UpdateSettingsRefusalWritesNothing) {
  store(R"({"scale":0.5})");
  std::string before = read("settings.json");
  EXPECT_TRUE(call("update_settings", R"({"catBreed":"nope","scale":1})").is_error);
  EXPECT_TRUE(call("update_settings", R"({"autostart":false,"scale":1})").is_error);
  EXPECT_EQ(read("settings.json"), before);
  EXPECT_EQ(cats_announced_, 0);
}

TEST_F(Tools, FailedSettingsWriteIsAnError) {
  // The data directory cannot be created under a plain file.
  std::ofstream(root_ / "file") << "x";
  ::setenv("XDG_DATA_HOME", (root_ / "file").c_str(), 1);
  for (auto [tool, args] : {std::pair{"update_settings", R"({"scale":1})"},
                            std::pair{"switch_cat", R"({"id":"calico"})"}}) {
    auto r = call(tool, args);
    EXPECT_TRUE(r.is_error) << tool;
    EXPECT_TRUE(r.text.starts_with("Failed to save settings: ")) << r.text;
  }
}

TEST_F(Tools, AgentToolsDispatchTheSameEvent) {
  const char* args = R"({"status":"done","action":"happy","text":"Build passed","ttlMs":500})";
  auto a = ok("set_agent_status", args);
  auto b = ok("trigger_action", args);
  ASSERT_EQ(events_.size(), 2u);
  events_[1].ts = events_[0].ts;
  EXPECT_EQ(events_[0], events_[1]);
  EXPECT_EQ(a["status"], "dispatched");
  EXPECT_EQ(a["event"]["source"], "MCP");
  EXPECT_EQ(a["event"], agent::agent_event_to_json(events_[0]));

  ok("set_agent_status", R"({"status":"working","source":"Codex","session":"s1"})");
  EXPECT_EQ(events_.back().source, "Codex");
  EXPECT_EQ(events_.back().session, "s1");
  EXPECT_EQ(cats_announced_, 0);
}

// Writers in separate processes, each renaming its own cats every round: a write made from a stale
// read would leave some cat with an earlier round's name.
TEST_F(Tools, SettingsWritersInOtherProcessesLoseNothing) {
  const char* cats[3][2] = {
      {"black", "ragdoll"}, {"orange-tabby", "calico"}, {"tuxedo", "siamese"}};
  std::vector<pid_t> children;
  for (auto& pair : cats) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      bool good = true;
      for (int round = 0; round < 10; ++round)
        for (const char* cat : pair) {
          auto args = json::Value{{"catBreed", cat}, {"nameTagText", "r" + std::to_string(round)}};
          good = !call_mcp_tool("update_settings", args, ToolHooks{}).is_error && good;
        }
      ::_exit(good ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  auto tags = stored().catNameTags;
  EXPECT_EQ(tags.size(), 6u);
  for (auto& pair : cats)
    for (const char* cat : pair) EXPECT_EQ(tags[cat].name, "r9") << cat;
}

// The `--mcp` process only reads the app's files: an unreadable settings file stays where it is,
// as it is, whatever the tools are asked.
TEST_F(Tools, HeadlessToolsNeverMoveAnUnreadableSettingsFile) {
  const std::string broken = "{\"scale\": 0.5, \"alwaysOnTop\": tr";
  write("settings.json", broken);
  auto v = ok("get_settings", "{}");
  EXPECT_EQ(v, settings::settings_to_json_value(settings::default_app_settings()));
  ok("list_cats", "{}");
  auto r = call("update_settings", R"({"scale":1})");
  EXPECT_TRUE(r.is_error);
  EXPECT_TRUE(r.text.starts_with("Failed to save settings: ")) << r.text;
  EXPECT_EQ(read("settings.json"), broken);
  for (const auto& e : std::filesystem::directory_iterator(data()))
    EXPECT_FALSE(e.path().filename().string().starts_with("settings.json.corrupt-")) << e.path();
}
