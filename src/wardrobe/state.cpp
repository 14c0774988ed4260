#include "wardrobe/state.h"

#include <cstdio>
#include <limits>
#include <system_error>

#include "core/clock.h"
#include "core/files.h"
#include "core/json_record.h"

namespace purrlin::wardrobe {

namespace fs = std::filesystem;

json::Value default_active_accessories() {
  json::Value v = json::Value::object();
  v["face"] = nullptr;
  v["headTop"] = nullptr;
  v["headset"] = false;
  v["neck"] = nullptr;
  return v;
}

std::string default_plaza_base_url() {
  return std::string(DEFAULT_PLAZA_BASE_URL);
}

WardrobeState default_wardrobe_state() {
  WardrobeState s;
  s.activeAccessories = default_active_accessories();
  return s;
}

fs::path wardrobe_state_path() {
  return files::app_data_dir() / "wardrobe.json";
}

namespace {

using json::ArrayForm;
using json::field;
using json::Record;

constexpr json::FieldOptions REQUIRED{.required = true};

// A flag that may also be spelt with a lower-case "d": both spellings are one field.
constexpr json::FieldOptions twin(std::string_view lower_d) {
  return {.alias = lower_d};
}

// A repeated key anywhere inside one of the record's maps makes the text unreadable as well.
template <class T>
json::Codec<T> no_repeats_inside(const json::Codec<T>& c) {
  return {[read = c.read](const json::Node& n, T& out) -> json::ReadError {
            if (auto e = json::check_no_repeats(n)) return e;
            return read(n, out);
          },
          c.write};
}

// An imported skin read without accessories wears the default set.
ImportedSkin fresh_skin() {
  ImportedSkin s;
  s.accessories = default_active_accessories();
  return s;
}

const Record<ImportedSkin>& skin_record() {
  using S = ImportedSkin;
  static const Record<S> r{
      "struct WardrobeImportedSkin",
      {
          field("id", &S::id, REQUIRED),
          field("shortCode", &S::shortCode, REQUIRED),
          field("name", &S::name, REQUIRED),
          field("author", &S::author),
          field("description", &S::description),
          field("characterKind", &S::characterKind),
          field("dimensions", &S::dimensions),
          field("preferredMode", &S::preferredMode),
          field("skin", &S::skin, json::record_codec(cats::cat_record()), REQUIRED),
          field("accessories", &S::accessories),
          field("hasCustomParts2D", &S::hasCustomParts2D, twin("hasCustomParts2d")),
          field("hasCustomParts3D", &S::hasCustomParts3D, twin("hasCustomParts3d")),
          field("hasSprite2D", &S::hasSprite2D, twin("hasSprite2d")),
          field("hasProcedural3D", &S::hasProcedural3D, twin("hasProcedural3d")),
          field("hasGlb3D", &S::hasGlb3D, twin("hasGlb3d")),
          field("pinnedFirst", &S::pinnedFirst),
          field("importedAt", &S::importedAt),
      },
      ArrayForm::Prefix};
  return r;
}

const Record<ImportedAccessory>& accessory_record() {
  using A = ImportedAccessory;
  static const Record<A> r{"struct WardrobeImportedAccessory",
                           {
                               field("id", &A::id, REQUIRED),
                               field("sourceSkinId", &A::sourceSkinId),
                               field("dimension", &A::dimension),
                               field("slot", &A::slot, REQUIRED),
                               field("accessoryId", &A::accessoryId, REQUIRED),
                               field("name", &A::name, REQUIRED),
                               field("shortCode", &A::shortCode),
                               field("communityMode", &A::communityMode),
                               field("hasCommunitySpec", &A::hasCommunitySpec),
                               field("color", &A::color),
                               field("accent", &A::accent),
                               field("transform", &A::transform),
                               field("hasCustomImage", &A::hasCustomImage),
                               field("imageHash", &A::imageHash),
                               field("importedAt", &A::importedAt),
                           },
                           ArrayForm::Prefix};
  return r;
}

const Record<WardrobeState>& state_record() {
  using W = WardrobeState;
  // One field that the start-up repair can stand in for does not cost the imported skins and
  // accessories: it keeps its default. The two lists are the user's own and never defaulted.
  constexpr json::FieldOptions REPAIRED{.default_when_wrong = true};
  constexpr json::FieldOptions OMIT_EMPTY{.omit_empty = true, .default_when_wrong = true};
  static const Record<W> r{
      "struct WardrobeState",
      {
          field("plazaBaseUrl", &W::plazaBaseUrl, REPAIRED),
          field("activeAccessories", &W::activeAccessories),
          field("activeAssetSkinId", &W::activeAssetSkinId, REPAIRED),
          field("skinAccessories", &W::skinAccessories,
                no_repeats_inside(json::codec<std::map<std::string, json::Value>>()), OMIT_EMPTY),
          field("skinAssetOwners", &W::skinAssetOwners,
                no_repeats_inside(json::codec<std::map<std::string, std::string>>()), OMIT_EMPTY),
          field("importedSkins", &W::importedSkins,
                json::list_of(json::record_codec(skin_record(), fresh_skin))),
          field("importedAccessories", &W::importedAccessories,
                json::list_of(json::record_codec(accessory_record()))),
      },
      ArrayForm::Prefix};
  return r;
}

}  // namespace

std::expected<WardrobeState, std::string> read_wardrobe_state(std::string_view text) {
  return json::parse_record(text, state_record(), default_wardrobe_state());
}

json::Ordered imported_skin_to_ordered(const ImportedSkin& s) {
  return json::write_record(s, skin_record());
}

json::Ordered imported_accessory_to_ordered(const ImportedAccessory& a) {
  return json::write_record(a, accessory_record());
}

json::Ordered wardrobe_to_ordered(const WardrobeState& s) {
  return json::write_record(s, state_record());
}

std::string wardrobe_json_compact(const WardrobeState& s) {
  return json::write_compact(wardrobe_to_ordered(s));
}

std::expected<void, std::string> save_wardrobe_state(const WardrobeState& s) {
  const fs::path target = wardrobe_state_path();
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  if (ec) return std::unexpected("Failed to create wardrobe dir: " + ec.message());
  std::string text = json::write_pretty(wardrobe_to_ordered(s));
  static std::atomic<uint64_t> counter{0};
  auto r = files::atomic_write(target, text, {.counter = &counter});
  if (!r) return std::unexpected("Failed to write wardrobe: " + r.error());
  return {};
}

std::string accessory_dimension(const ImportedAccessory& a) {
  return a.dimension && *a.dimension == "2d" ? "2d" : "3d";
}

std::string imported_skin_mode(const ImportedSkin& s) {
  const auto& k = s.characterKind;
  if (s.hasSprite2D) return "2d";
  if (k && *k == "sprite_2d") return "2d";
  if (s.hasProcedural3D || s.hasGlb3D) return "3d";
  if (k && (*k == "procedural_3d" || *k == "glb_3d")) return "3d";
  if (s.hasCustomParts3D && !s.hasCustomParts2D) return "3d";
  if (s.hasCustomParts2D && !s.hasCustomParts3D) return "2d";
  if (s.shortCode.starts_with("PL2D-")) return "2d";
  if (s.preferredMode == "2d") return "2d";
  if (s.dimensions.size() == 1 && s.dimensions[0] == "2d") return "2d";
  return "3d";
}

std::string accessory_identity_key(const ImportedAccessory& a) {
  std::string prefix, third;
  if (a.hasCommunitySpec) {
    prefix = "community:";
    third = a.accessoryId;
  } else if (a.hasCustomImage && a.imageHash && !a.imageHash->empty()) {
    prefix = "custom:";
    third = *a.imageHash;
  } else if (a.hasCustomImage) {
    prefix = "custom-name:";
    third = a.name;
  } else {
    prefix = "builtin:";
    third = a.accessoryId;
  }
  return prefix + accessory_dimension(a) + ":" + a.slot + ":" + third;
}

bool insert_accessory_identity_key(std::set<std::string>& keys, const ImportedAccessory& a) {
  return keys.insert(accessory_identity_key(a)).second;
}

std::string image_hash(std::string_view bytes) {
  uint64_t h = 0xcbf29ce484222325ULL;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 0x100000001b3ULL;
  }
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

uint64_t unix_now() {
  return clock::unix_time_ms() / 1000;
}

uint64_t bumped(uint64_t old, uint64_t now) {
  uint64_t next = old == std::numeric_limits<uint64_t>::max() ? old : old + 1;
  return std::max(now, next);
}

}  // namespace purrlin::wardrobe
