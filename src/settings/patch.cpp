#include "settings/patch.h"

#include <algorithm>
#include <array>
#include <type_traits>

#include "cats/cat_id.h"
#include "settings/field_rules.h"
#include "settings/normalize.h"

namespace purrlin::settings {

namespace {

// Fields of the pet window, kept by the app itself; and the elevated autostart mode, which only
// the administrator's own tools change.
constexpr std::array<std::string_view, 6> NEVER_LAID = {
    "displayId", "macOriginX", "macOriginY", "x", "y", "autostartAdmin"};

bool names(const std::vector<std::string>& keys, std::string_view key) {
  return std::ranges::find(keys, key) != keys.end();
}

// The field `key` of `from` copied into `to`.
void lay(AppSettings& to, const AppSettings& from, std::string_view key) {
  if (const auto* f = find_settings_field(key))
    std::visit([&](auto m) { to.*m = from.*m; }, f->member);
}

const json::Value* member(const json::Value& args, std::string_view key) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(key);
  return it == args.end() ? nullptr : &*it;
}

std::optional<std::string> text_member(const json::Value& args, std::string_view key) {
  const auto* v = member(args, key);
  if (!v || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

// The member `f.key` of `args` read into `s` as the field's type; false when the member is absent
// or of another JSON kind.
bool read_tool_member(const json::Value& args, const SettingsField& f, AppSettings& s) {
  const json::Value* v = member(args, f.key);
  if (!v) return false;
  return std::visit(
      [&](auto m) {
        using T = std::remove_cvref_t<decltype(s.*m)>;
        auto& dst = s.*m;
        if constexpr (std::is_same_v<T, bool>) {
          if (!v->is_boolean()) return false;
          dst = v->get<bool>();
        } else if constexpr (std::is_same_v<T, double>) {
          if (!v->is_number()) return false;
          dst = v->get<double>();
        } else if constexpr (std::is_same_v<T, std::string>) {
          if (!v->is_string()) return false;
          dst = v->get<std::string>();
        } else if constexpr (std::is_same_v<T, uint16_t>) {
          // A non-negative integer without a fraction; a larger one stays out of range instead of
          // wrapping onto an allowed value (65596 is not 60).
          uint64_t n = 0;
          if (v->is_number_unsigned())
            n = v->get<uint64_t>();
          else if (v->is_number_integer() && v->get<int64_t>() >= 0)
            n = uint64_t(v->get<int64_t>());
          else
            return false;
          dst = static_cast<uint16_t>(std::min<uint64_t>(n, UINT16_MAX));
        } else if constexpr (std::is_same_v<T, TextList>) {
          if (!v->is_array()) return false;
          dst.clear();
          for (const auto& item : *v)
            if (item.is_string()) dst.push_back(item.get<std::string>());
        } else {
          return false;  // no other kind is written by the tool
        }
        return true;
      },
      f.member);
}

}  // namespace

Patch page_patch(const AppSettings& record, const std::vector<std::string>* changed) {
  Patch p{.values = record};
  for (const auto& f : settings_fields())
    if (!changed || names(*changed, f.key)) p.named.emplace_back(f.key);
  return p;
}

std::expected<Patch, std::string> tool_patch(const json::Value& args) {
  if (auto v = text_member(args, "catBreed")) {
    std::string id = cats::normalize_cat_id(*v);
    if (!cats::is_known_cat_id(id)) return std::unexpected("Unknown catBreed '" + id + "'.");
  }
  Patch p;
  for (const auto& f : settings_fields())
    if (f.traits.mcp == Mcp::Write && read_tool_member(args, f, p.values))
      p.named.emplace_back(f.key);
  p.name_tag_text = text_member(args, "nameTagText");
  p.name_tag_material = text_member(args, "nameTagMaterial");
  return p;
}

std::expected<Change, std::string> apply_patch(Store& store, const Patch& patch, Origin origin,
                                               const AutostartWriter& write_autostart) {
  return store.apply(
      [&](AppSettings& s) -> std::expected<void, std::string> {
        AppSettings n = s;
        for (const auto& key : patch.named) {
          if (std::ranges::find(NEVER_LAID, key) != NEVER_LAID.end()) continue;
          if (key == "autostart" && s.autostartAdmin) continue;
          lay(n, patch.values, key);
        }
        normalize_incoming(n);
        join_changed_fields(n, patch.named);
        set_active_name_tag(n, patch.name_tag_text, patch.name_tag_material, s.language);
        if (n.autostart != s.autostart && !(write_autostart && write_autostart(n.autostart)))
          n.autostart = s.autostart;
        // A resized pet on no pinned display takes the position the change computed with it.
        if (resize_needed(s, n, origin) && !s.displayId) {
          if (names(patch.named, "x")) n.x = patch.values.x;
          if (names(patch.named, "y")) n.y = patch.values.y;
        }
        s = std::move(n);
        return {};
      },
      origin);
}

}  // namespace purrlin::settings
