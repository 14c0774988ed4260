#include "wardrobe/imports.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

#include "cats/cat_id.h"
#include "cats/cat_store.h"
#include "core/screen_text.h"
#include "core/text.h"
#include "wardrobe/edits.h"
#include "wardrobe/files.h"
#include "wardrobe/import_journal.h"
#include "wardrobe/sets.h"

namespace purrlin::wardrobe {

namespace fs = std::filesystem;

namespace {

using Fail = std::unexpected<std::string>;

// An imported accessory's id: the parts joined by '-'.
std::string accessory_id(std::initializer_list<std::string_view> parts) {
  std::string id = "acc";
  for (auto part : parts) {
    id += '-';
    id += part;
  }
  return id;
}

// A text of the pack that the wardrobe shows (a name, a title), cleaned for the screen; nothing
// when it is missing or nothing is left of it.
std::optional<std::string> shown_text(const json::Value& o, std::string_view key) {
  auto t = text_at(o, key);
  if (!t) return std::nullopt;
  std::string clean = text::clean_screen_text(*t);
  if (clean.empty()) return std::nullopt;
  return clean;
}

bool non_empty_text(const json::Value& o, std::string_view key) {
  auto t = text_at(o, key);
  return t && !t->empty();
}

json::Value member(const json::Value& o, std::string_view key) {
  if (!o.is_object()) return nullptr;
  auto it = o.find(key);
  return it == o.end() ? json::Value(nullptr) : *it;
}

std::string upper_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return out;
}

std::string strip_mode_suffix(std::string s) {
  if (s.ends_with("-2d") || s.ends_with("-3d")) s.resize(s.size() - 3);
  return s;
}

// The longest text inside `v` that is a data URL.
size_t largest_data_url(const json::Value& v) {
  if (v.is_string()) {
    const auto& s = v.get_ref<const std::string&>();
    return s.starts_with("data:") ? s.size() : 0;
  }
  size_t m = 0;
  if (v.is_structured())
    for (const auto& item : v) m = std::max(m, largest_data_url(item));
  return m;
}

struct Presence {
  bool parts2d = false, parts3d = false, sprite = false, procedural = false, glb = false,
       slot_images = false, sticker = false;
  bool any() const {
    return parts2d || parts3d || sprite || procedural || glb || slot_images || sticker;
  }
};

bool has_cropped_part(const json::Value& parts) {
  if (!parts.is_object()) return false;
  for (const auto& p : parts)
    if (non_empty_text(p, "croppedDataUrl")) return true;
  return false;
}

Presence presence_of(const json::Value& p, const json::Value& raw_set) {
  Presence f;
  f.parts2d = has_cropped_part(member(p, "customParts2D"));
  f.parts3d = has_cropped_part(member(p, "customParts3D"));
  auto layers = member(member(p, "sprite2d"), "layers");
  f.sprite = layers.is_object() && !layers.empty();
  auto prims = member(member(p, "procedural3d"), "primitives");
  f.procedural = prims.is_array() && !prims.empty();
  auto glb = member(p, "glb3d");
  f.glb = glb.is_object() && (non_empty_text(glb, "dataUrl") || non_empty_text(glb, "url") ||
                              non_empty_text(glb, "assetId"));
  auto csa = member(raw_set, "customSlotAccessories");
  if (csa.is_object())
    for (const auto& e : csa)
      if (e.is_object() && non_empty_text(e, "dataUrl")) f.slot_images = true;
  f.sticker = non_empty_text(member(raw_set, "customSticker"), "dataUrl");
  return f;
}

// Accessory images are small pictures; a bigger one is refused before anything is written.
std::optional<std::string> check_accessory_images(const json::Value& raw_set) {
  auto too_big = [](const json::Value& e) {
    auto url = text_at(e, "dataUrl");
    return url && url->size() > ACCESSORY_IMAGE_MAX_BYTES;
  };
  auto csa = member(raw_set, "customSlotAccessories");
  if (csa.is_object())
    for (const auto& e : csa)
      if (too_big(e)) return "饰品图片体积过大，超过 2 MB 限制";
  if (too_big(member(raw_set, "customSticker"))) return "饰品图片体积过大，超过 2 MB 限制";
  return std::nullopt;
}

std::string generated_code(const WardrobeState& w, const std::string& mode, uint64_t now) {
  const std::string prefix = mode == "2d" ? "PL2D-" : "PL3D-";
  uint64_t n = now % 1000000;
  for (int i = 0; i < 1000000; ++i, n = (n + 1) % 1000000) {
    std::string code = prefix + std::to_string(n);
    bool taken = std::any_of(w.importedSkins.begin(), w.importedSkins.end(),
                             [&](const ImportedSkin& s) { return s.shortCode == code; });
    if (!taken) return code;
  }
  return prefix + std::to_string(now % 1000000);
}

// Files an import is about to replace, kept so that a failure can put them back.
struct Undo {
  std::vector<std::pair<fs::path, std::optional<std::string>>> files;
  void keep(const fs::path& p) {
    for (const auto& f : files)
      if (f.first == p) return;
    files.emplace_back(p, read_side_file(p));
  }
  void restore() {
    for (auto it = files.rbegin(); it != files.rend(); ++it)
      restore_side_file(it->first, it->second);
  }
};

ImportedAccessory* find_accessory(WardrobeState& w, auto pred) {
  for (auto& a : w.importedAccessories)
    if (pred(a)) return &a;
  return nullptr;
}

}  // namespace

bool is_real_share_code(std::string_view code) {
  if (code.empty() || code == "PL-CUSTOM" || code == "PL2D-CUSTOM" || code == "PL3D-CUSTOM")
    return false;
  for (std::string_view prefix : {"PL2D-", "PL3D-"}) {
    if (!code.starts_with(prefix)) continue;
    auto rest = code.substr(prefix.size());
    bool digits =
        !rest.empty() && rest.size() <= 6 &&
        std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (digits) return false;
  }
  return true;
}

std::string imported_skin_id(std::string_view wished, std::string_view code,
                             std::string_view mode) {
  std::string rest;
  if (!text::trim(wished).empty()) rest = strip_mode_suffix(cats::normalize_cat_id(wished));
  std::string base;
  if (rest.empty() || cats::is_builtin_cat_id(rest))
    base = "plaza-" + strip_mode_suffix(cats::normalize_cat_id(code));
  else
    base = rest;
  base = cats::normalize_cat_id(base);
  const size_t room = 36 - 1 - mode.size();
  if (base.size() > room) base.resize(room);
  while (!base.empty() && base.back() == '-') base.pop_back();
  return cats::normalize_cat_id(base + "-" + std::string(mode));
}

void add_package_accessories(WardrobeState& w, const json::Value& raw, const std::string& skin_id,
                             const std::string& m, uint64_t now) {
  if (!raw.is_object()) return;
  auto transform_of = [&](std::string_view slot) -> json::Value {
    auto t = member(raw, "transforms");
    return t.is_object() ? member(t, slot) : json::Value(nullptr);
  };
  auto insert_front = [&](ImportedAccessory a) {
    w.importedAccessories.insert(w.importedAccessories.begin(), std::move(a));
  };

  struct Builtin {
    std::string_view slot, color, accent;
  };
  for (auto b : {Builtin{"headTop", "headTopColor", "headTopAccent"}, Builtin{"face", "", ""},
                 Builtin{"neck", "neckColor", "neckAccent"}}) {
    auto v = text_at(raw, b.slot);
    if (!v) continue;
    std::string id(text::trim(*v));
    if (id.empty()) continue;
    if (find_accessory(w, [&](const ImportedAccessory& a) {
          return !a.hasCustomImage && accessory_dimension(a) == m && a.slot == b.slot &&
                 a.accessoryId == id;
        }))
      continue;
    ImportedAccessory a;
    a.id = accessory_id({m, b.slot, id});
    a.sourceSkinId = skin_id;
    a.dimension = m;
    a.slot = b.slot;
    a.accessoryId = id;
    a.name = builtin_accessory_name(id);
    if (!b.color.empty()) {
      a.color = text_at(raw, b.color);
      a.accent = text_at(raw, b.accent);
    }
    a.transform = transform_of(b.slot);
    a.importedAt = now;
    insert_front(std::move(a));
  }

  auto csa = member(raw, "customSlotAccessories");
  if (csa.is_object()) {
    for (const auto& [slot, e] : csa.items()) {
      auto url = text_at(e, "dataUrl");
      if (!e.is_object() || !url || url->empty()) continue;
      std::string name = shown_text(e, "name").value_or("自定义饰品");
      std::string h = image_hash(*url);
      auto* found = find_accessory(w, [&](const ImportedAccessory& a) {
        return a.hasCustomImage && accessory_dimension(a) == m && a.slot == slot &&
               (a.imageHash == h || (!a.imageHash && a.name == name));
      });
      json::Value t = transform_of(slot);
      if (found) {
        found->name = name;
        if (!found->imageHash) found->imageHash = h;
        if (!t.is_null()) found->transform = t;
        std::error_code ec;
        bool keep_source = found->sourceSkinId && *found->sourceSkinId != skin_id &&
                           fs::exists(skin_assets_path(*found->sourceSkinId), ec);
        if (!keep_source) found->sourceSkinId = skin_id;
        found->importedAt = bumped(found->importedAt, now);
        continue;
      }
      ImportedAccessory a;
      a.id = accessory_id({"custom", m, slot, std::string_view(h).substr(0, 8)});
      a.sourceSkinId = skin_id;
      a.dimension = m;
      a.slot = slot;
      a.accessoryId = "custom";
      a.name = name;
      a.hasCustomImage = true;
      a.imageHash = h;
      a.transform = t;
      a.importedAt = now;
      insert_front(std::move(a));
    }
  }

  auto comm = member(raw, "communitySlotAccessories");
  if (comm.is_object()) {
    for (auto slot : COMMUNITY_SLOTS) {
      auto e = member(comm, slot);
      auto raw_id = text_at(e, "id");
      if (!e.is_object() || !raw_id || text::trim(*raw_id).empty() ||
          !member(e, "spec").is_object())
        continue;
      std::string aid = community_accessory_id(*raw_id);
      std::string mode = "procedural_3d";
      if (auto sm = text_at(e["spec"], "mode")) {
        std::string t(text::trim(*sm));
        if (t == "procedural_3d" || t == "sticker_2d" || t == "glb_3d") mode = t;
      }
      std::string name = shown_text(e, "name").value_or("社区饰品");
      std::optional<std::string> code;
      if (auto c = text_at(e, "shortCode"); c && !text::trim(*c).empty())
        code = upper_ascii(text::trim(*c));
      std::vector<std::string> dims = mode == "sticker_2d" ? std::vector<std::string>{"3d", "2d"}
                                                           : std::vector<std::string>{"3d"};
      json::Value t = transform_of(slot);
      for (const auto& d : dims) {
        auto* found = find_accessory(w, [&](const ImportedAccessory& a) {
          return a.hasCommunitySpec && accessory_dimension(a) == d && a.slot == slot &&
                 a.accessoryId == aid;
        });
        if (found) {
          found->name = name;
          if (code) found->shortCode = code;
          found->communityMode = mode;
          if (!t.is_null()) found->transform = t;
          found->importedAt = bumped(found->importedAt, now);
          continue;
        }
        ImportedAccessory a;
        a.id = accessory_id({d, slot, aid});
        a.sourceSkinId = skin_id;
        a.dimension = d;
        a.slot = slot;
        a.accessoryId = aid;
        a.name = name;
        a.shortCode = code;
        a.communityMode = mode;
        a.hasCommunitySpec = true;
        a.transform = t;
        a.importedAt = now;
        insert_front(std::move(a));
      }
    }
  }
}

std::expected<ImportedSkin, std::string> import_skin_export_code(WardrobeState& w,
                                                                 const json::Value& p) {
  if (!p.is_object()) return Fail("导出码内容必须是合法 JSON 对象");
  if (!p.contains("skin")) return Fail("缺少 skin 字段，无法导入");
  if (json::write_compact(p).size() > PACKAGE_MAX_BYTES)
    return Fail("皮肤包体积过大，超过 24 MB 限制");
  auto cat = cats::cat_skin_from_value(p["skin"]);
  if (!cat) return Fail("皮肤参数格式无效：" + cat.error());
  const uint64_t now = unix_now();

  json::Value raw_set = p.contains("accessories") ? p["accessories"] : default_active_accessories();
  if (auto e = check_accessory_images(raw_set)) return Fail(*e);
  json::Value set = normalize_active_accessories(raw_set);
  const Presence f = presence_of(p, raw_set);
  for (auto key : {"customParts2D", "customParts3D", "sprite2d", "procedural3d", "glb3d"})
    if (largest_data_url(member(p, key)) > DATA_URL_MAX_BYTES)
      return Fail("皮肤资源体积过大，单张图片或模型不能超过 8 MB");

  std::optional<std::string> kind;
  if (f.sprite)
    kind = "sprite_2d";
  else if (f.procedural)
    kind = "procedural_3d";
  else if (f.glb)
    kind = "glb_3d";
  else {
    auto k = p.contains("characterKind") ? text_at(p, "characterKind") : text_at(p, "kind");
    if (k &&
        (*k == "parametric_cat" || *k == "sprite_2d" || *k == "procedural_3d" || *k == "glb_3d"))
      kind = k;
  }

  std::optional<std::string> code;
  if (auto c = text_at(p, "shortCode")) {
    std::string t = upper_ascii(text::trim(*c));
    if (!t.empty()) code = t;
  }
  std::vector<std::string> dims;
  if (auto d = member(p, "dimensions"); d.is_array())
    for (const auto& e : d)
      if (e.is_string() && (e == "2d" || e == "3d")) dims.push_back(e.get<std::string>());

  std::string mode;
  auto pm = text_at(p, "preferredMode");
  // The evidence in order of strength; rows that agree stay apart to keep that order readable.
  // NOLINTBEGIN(bugprone-branch-clone)
  if (f.sprite)
    mode = "2d";
  else if (f.procedural || f.glb)
    mode = "3d";
  else if (f.parts3d && !f.parts2d)
    mode = "3d";
  else if (f.parts2d && !f.parts3d)
    mode = "2d";
  else if (pm && (*pm == "2d" || *pm == "3d"))
    mode = *pm;
  else if (code && code->starts_with("PL2D-"))
    mode = "2d";
  else if (code && code->starts_with("PL3D-"))
    mode = "3d";
  else if (std::find(dims.begin(), dims.end(), "3d") != dims.end())
    mode = "3d";
  else if (!dims.empty())
    mode = dims.front();
  else
    mode = "3d";
  // NOLINTEND(bugprone-branch-clone)
  if (dims.empty()) dims = {mode};
  const bool real_code = code && is_real_share_code(*code);
  if (!code) code = generated_code(w, mode, now);

  std::string wished;
  if (auto i = text_at(p, "id"); i && !text::trim(*i).empty())
    wished = *i;
  else
    wished = cat->id;
  const std::string id = imported_skin_id(wished, *code, mode);

  std::string title = shown_text(p, "title").value_or(text::clean_screen_text(cat->name));
  if (title.empty()) title = "导入小猫";
  title = text::take_chars(title, 32);

  // Everything below writes; a failure puts back what was written.
  const WardrobeState before_state = w;
  ImportNote note;
  note.skinId = id;
  for (const auto& c : cats::parse_cat_skin_list())
    if (c.id == id) note.before = c;
  note.hadRecord = std::any_of(w.importedSkins.begin(), w.importedSkins.end(),
                               [&](const ImportedSkin& s) { return s.id == id; });
  Undo undo;
  bool cat_stored = false;
  auto fail = [&](std::string msg) -> std::expected<ImportedSkin, std::string> {
    undo.restore();
    if (cat_stored) undo_import(note);
    w = before_state;
    clear_import_note();
    return Fail(std::move(msg));
  };

  // The record's stamp is known before the cat is stored, so the note can name it.
  uint64_t stamp = now;
  bool pinned =
      p.contains("pinnedFirst") && p["pinnedFirst"].is_boolean() && p["pinnedFirst"].get<bool>();
  std::optional<size_t> at;
  for (size_t i = 0; i < w.importedSkins.size(); ++i) {
    const auto& s = w.importedSkins[i];
    if (s.id == id || (real_code && s.shortCode == *code)) {
      at = i;
      break;
    }
  }
  if (at) stamp = bumped(w.importedSkins[*at].importedAt, now);
  note.importedAt = stamp;
  if (auto r = write_import_note(note); !r) return Fail(r.error());

  cat->id = id;
  cat->name = title;
  cat->builtin = false;
  auto stored = cats::upsert_cat_skin(*cat);
  if (!stored) return fail(stored.error());
  cat_stored = true;

  if (auto meta = set.find("customSlotMeta"); meta != set.end() && meta->is_object())
    for (auto& [k, e] : meta->items())
      if (e.is_object()) {
        auto src = text_at(e, "sourceSkinId");
        if (!src || text::trim(*src).empty()) e["sourceSkinId"] = id;
      }

  if (auto comm = member(raw_set, "communitySlotAccessories"); comm.is_object()) {
    for (auto slot : COMMUNITY_SLOTS) {
      auto e = member(comm, slot);
      auto cid = text_at(e, "id");
      if (!e.is_object() || !cid || text::trim(*cid).empty() || !member(e, "spec").is_object())
        continue;
      if (largest_data_url(e["spec"]) > DATA_URL_MAX_BYTES)
        return fail("皮肤资源体积过大，单张图片或模型不能超过 8 MB");
      std::string aid = community_accessory_id(*cid);
      undo.keep(accessory_spec_path(aid));
      if (auto r = write_accessory_spec(aid, e["spec"]); !r) return fail(r.error());
    }
  }

  undo.keep(skin_assets_path(id));
  if (f.any()) {
    json::Value assets = json::Value::object();
    if (f.parts2d) assets["customParts2D"] = p["customParts2D"];
    if (f.parts3d) assets["customParts3D"] = p["customParts3D"];
    if (f.slot_images) assets["customSlotAccessories"] = raw_set["customSlotAccessories"];
    if (f.sticker) assets["customSticker"] = raw_set["customSticker"];
    if (f.sprite) assets["sprite2d"] = p["sprite2d"];
    if (f.procedural) assets["procedural3d"] = p["procedural3d"];
    if (f.glb) assets["glb3d"] = p["glb3d"];
    if (auto r = write_skin_assets(id, assets); !r) return fail(r.error());
  } else {
    delete_skin_assets(id);
  }

  ImportedSkin rec;
  rec.id = id;
  rec.shortCode = *code;
  rec.name = title;
  rec.author = "社区创作者";
  if (auto a = text_at(p, "author")) rec.author = text::take_chars(text::clean_screen_text(*a), 24);
  if (auto d = text_at(p, "description"))
    rec.description = text::take_chars(text::clean_screen_text(*d), 160);
  rec.characterKind = kind;
  rec.dimensions = dims;
  rec.preferredMode = mode;
  rec.skin = *stored;
  rec.accessories = set;
  rec.hasCustomParts2D = f.parts2d;
  rec.hasCustomParts3D = f.parts3d;
  rec.hasSprite2D = f.sprite;
  rec.hasProcedural3D = f.procedural;
  rec.hasGlb3D = f.glb;
  rec.pinnedFirst = pinned;
  rec.importedAt = stamp;

  auto& skins = w.importedSkins;
  if (at) {
    if (pinned && *at != 0) {
      skins.erase(skins.begin() + long(*at));
      skins.insert(skins.begin(), rec);
    } else {
      skins[*at] = rec;
    }
  } else if (pinned) {
    skins.insert(skins.begin(), rec);
  } else {
    size_t i = 0;
    while (i < skins.size() && skins[i].pinnedFirst) ++i;
    skins.insert(skins.begin() + long(i), rec);
  }

  add_package_accessories(w, raw_set, id, mode, now);
  w.activeAccessories = set;
  w.activeAssetSkinId = f.any() ? std::optional(id) : std::nullopt;

  if (auto r = save_wardrobe_state(w); !r) return fail(r.error());
  clear_import_note();

  delete_thumbs_with_prefix("cat-3d-" + id);
  delete_thumbs_with_prefix("cat-2d-" + id);
  if (auto t = text_at(p, "thumbnail"))
    (void)save_wardrobe_thumb_file("cat-" + mode + "-" + id, *t);
  return rec;
}

std::string import_skin_result_json(const ImportedSkin& skin, const WardrobeState& w) {
  json::Ordered o = json::Ordered::object();
  o["skin"] = imported_skin_to_ordered(skin);
  o["wardrobe"] = wardrobe_to_ordered(w);
  return json::write_compact(o);
}

std::string import_accessory_result_json(const ImportedAccessory& a, const WardrobeState& w) {
  json::Ordered o = json::Ordered::object();
  o["accessory"] = imported_accessory_to_ordered(a);
  o["wardrobe"] = wardrobe_to_ordered(w);
  return json::write_compact(o);
}

std::expected<ImportedAccessory, std::string> import_wardrobe_accessory(
    WardrobeState& w, const json::Value& p, bool equip, std::string_view cat_breed,
    std::string_view render_mode) {
  if (!p.is_object()) return Fail("饰品包格式无效：必须为 JSON 对象");
  std::string slot(text::trim(text_at(p, "slot").value_or("")));
  if (std::find(std::begin(SLOTS), std::end(SLOTS), slot) == std::end(SLOTS))
    return Fail("饰品槽位无效（仅支持 headTop / face / neck / headset）");
  auto raw_id = p.contains("accessoryId") ? text_at(p, "accessoryId") : text_at(p, "id");
  std::string aid(text::trim(raw_id.value_or("")));
  if (aid.empty() || aid.size() > 96) return Fail("饰品 ID 无效");
  json::Value spec = member(p, "communitySpec");
  const bool community = spec.is_object();
  if (community && slot == "headset") return Fail("社区饰品仅支持 headTop / face / neck 槽位");
  if (community && (json::write_compact(spec).size() > ACCESSORY_PACKAGE_MAX_BYTES ||
                    largest_data_url(spec) > DATA_URL_MAX_BYTES))
    return Fail("饰品包体积过大，超过 8 MB 限制");

  auto trimmed = [&](std::string_view key) -> std::optional<std::string> {
    auto t = text_at(p, key);
    if (!t || text::trim(*t).empty()) return std::nullopt;
    return std::string(text::trim(*t));
  };
  std::optional<std::string> cmode;
  if (community)
    if (auto m = text_at(spec, "mode")) {
      std::string t(text::trim(*m));
      if (t == "procedural_3d" || t == "sticker_2d" || t == "glb_3d") cmode = t;
    }
  std::optional<std::string> code;
  if (auto c = trimmed("shortCode")) code = upper_ascii(*c);
  std::string name = shown_text(p, "name").value_or(builtin_accessory_name(aid));
  auto color = trimmed("color"), accent = trimmed("accent");
  json::Value transform = member(p, "transform");
  if (!transform.is_object()) transform = nullptr;

  bool has2 = false, has3 = false;
  if (auto d = member(p, "dimensions"); d.is_array())
    for (const auto& e : d)
      if (e.is_string()) {
        std::string t = text::ascii_lower(text::trim(e.get<std::string>()));
        has2 |= t == "2d";
        has3 |= t == "3d";
      }
  std::vector<std::string> dims;
  if (has3) dims.push_back("3d");
  if (has2) dims.push_back("2d");
  if (dims.empty())
    dims = community && cmode != "sticker_2d" ? std::vector<std::string>{"3d"}
                                              : std::vector<std::string>{"3d", "2d"};

  const WardrobeState before_state = w;
  const uint64_t now = unix_now();
  std::optional<ImportedAccessory> first;
  for (const auto& d : dims) {
    auto* found = find_accessory(w, [&](const ImportedAccessory& a) {
      return !a.hasCustomImage && a.hasCommunitySpec == community && accessory_dimension(a) == d &&
             a.slot == slot && a.accessoryId == aid;
    });
    if (found) {
      found->name = name;
      if (code) found->shortCode = code;
      if (cmode) found->communityMode = cmode;
      if (color) found->color = color;
      if (accent) found->accent = accent;
      if (!transform.is_null()) found->transform = transform;
      found->importedAt = bumped(found->importedAt, now);
      if (!first) first = *found;
      continue;
    }
    ImportedAccessory a;
    a.id = accessory_id({d, slot, aid});
    a.dimension = d;
    a.slot = slot;
    a.accessoryId = aid;
    a.name = name;
    a.shortCode = code;
    a.communityMode = cmode;
    a.hasCommunitySpec = community;
    a.color = color;
    a.accent = accent;
    a.transform = transform;
    a.importedAt = now;
    w.importedAccessories.insert(w.importedAccessories.begin(), a);
    if (!first) first = a;
  }

  if (equip) {
    auto& set = w.activeAccessories;
    if (!set.is_object()) set = default_active_accessories();
    auto put_colors = [&](std::string_view c_key, std::string_view a_key) {
      set.erase(std::string(c_key));
      set.erase(std::string(a_key));
      if (!community) {
        if (color) set[std::string(c_key)] = *color;
        if (accent) set[std::string(a_key)] = *accent;
      }
    };
    if (community) {
      set[slot] = nullptr;
      if (slot == "headTop") put_colors("headTopColor", "headTopAccent");
      if (slot == "neck") put_colors("neckColor", "neckAccent");
      remove_custom_slot_meta(set, slot, true);
      json::Value e = json::Value::object();
      e["id"] = aid;
      e["slot"] = slot;
      e["name"] = name;
      e["mode"] = cmode.value_or("procedural_3d");
      if (code) e["shortCode"] = *code;
      if (!set.contains("communitySlotMeta") || !set["communitySlotMeta"].is_object())
        set["communitySlotMeta"] = json::Value::object();
      set["communitySlotMeta"][slot] = std::move(e);
    } else if (slot == "headset") {
      set["headset"] = true;
      remove_custom_slot_meta(set, slot, true);
    } else {
      set[slot] = aid;
      if (slot == "headTop") put_colors("headTopColor", "headTopAccent");
      if (slot == "neck") put_colors("neckColor", "neckAccent");
      remove_community_slot_meta(set, slot, true);
      remove_custom_slot_meta(set, slot, true);
    }
    // The removals above drop the slot's placement; the given one is put back.
    if (!transform.is_null()) {
      if (!set.contains("transforms") || !set["transforms"].is_object())
        set["transforms"] = json::Value::object();
      set["transforms"][slot] = transform;
    } else {
      remove_slot_transform(set, slot);
    }
  }

  Undo undo;
  auto fail = [&](std::string msg) -> std::expected<ImportedAccessory, std::string> {
    undo.restore();
    w = before_state;
    return Fail(std::move(msg));
  };
  if (community) {
    undo.keep(accessory_spec_path(aid));
    if (auto r = write_accessory_spec(aid, spec); !r) return fail(r.error());
  }
  if (equip) sync_active_accessories(w, cat_breed, render_mode, true);
  if (auto r = save_wardrobe_state(w); !r) return fail(r.error());
  return *first;
}

}  // namespace purrlin::wardrobe
