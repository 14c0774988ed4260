#include "skills/records.h"

#include <algorithm>

#include "core/json_record.h"

namespace purrlin::skills {

namespace {

using json::ArrayForm;
using json::field;
using json::Record;

constexpr json::FieldOptions REQUIRED{.required = true};

// A registry entry may leave out its minimum client version, but not give it as null.
json::Codec<std::optional<std::string>> text_not_null() {
  auto text = json::codec<std::string>();
  return {[read = text.read](const json::Node& n, std::optional<std::string>& out) {
            std::string v;
            auto err = read(n, v);
            if (!err) out = std::move(v);
            return err;
          },
          json::codec<std::optional<std::string>>().write};
}

const Record<SkillWindowSpec>& window_record() {
  using W = SkillWindowSpec;
  static const Record<W> r{"struct SkillWindowSpec",
                           {
                               field("width", &W::width),
                               field("height", &W::height),
                               field("resizable", &W::resizable),
                               field("minWidth", &W::min_width),
                               field("minHeight", &W::min_height),
                           },
                           ArrayForm::Prefix};
  return r;
}

const Record<InstalledSkillMeta>& meta_record() {
  using M = InstalledSkillMeta;
  static const Record<M> r{"struct InstalledSkillMeta",
                           {
                               field("id", &M::id, REQUIRED),
                               field("code", &M::code, REQUIRED),
                               field("version", &M::version, REQUIRED),
                               field("apiVersion", &M::api_version, REQUIRED),
                               field("minClientVersion", &M::min_client_version, REQUIRED),
                               field("author", &M::author, REQUIRED),
                               field("official", &M::official, REQUIRED),
                               field("enabled", &M::enabled, REQUIRED),
                               field("permissions", &M::permissions, REQUIRED),
                               field("name", &M::name, REQUIRED),
                               field("tagline", &M::tagline, REQUIRED),
                               field("sourceUrl", &M::source_url, REQUIRED),
                               field("iconSvg", &M::icon_svg, REQUIRED),
                               field("packSha256", &M::pack_sha256, REQUIRED),
                               field("installedSource", &M::installed_source, REQUIRED),
                               field("installedAt", &M::installed_at, REQUIRED),
                               field("window", &M::window, json::record_codec(window_record())),
                           },
                           ArrayForm::Prefix};
  return r;
}

const Record<InstalledIndex>& index_record() {
  using I = InstalledIndex;
  static const Record<I> r{
      "struct InstalledIndex",
      {
          field("schemaVersion", &I::schema_version),
          field("skills", &I::skills, json::list_of(json::record_codec(meta_record()))),
      },
      ArrayForm::Prefix};
  return r;
}

const Record<SkillPackage>& package_record() {
  using P = SkillPackage;
  static const Record<P> r{"struct SkillPackage",
                           {
                               field("schemaVersion", &P::schema_version, REQUIRED),
                               field("id", &P::id, REQUIRED),
                               field("code", &P::code, REQUIRED),
                               field("version", &P::version, REQUIRED),
                               field("apiVersion", &P::api_version, REQUIRED),
                               field("minClientVersion", &P::min_client_version, REQUIRED),
                               field("manifest", &P::manifest, REQUIRED),
                               field("bundleHtml", &P::bundle_html, REQUIRED),
                           },
                           ArrayForm::Prefix};
  return r;
}

// Read only: the keys kept nowhere are still checked for their kind.
const Record<SkillRegistryEntry>& entry_record() {
  using E = SkillRegistryEntry;
  using json::checked;
  static const Record<E> r{"struct SkillRegistryEntry",
                           {
                               field("id", &E::id, REQUIRED),
                               field("code", &E::code, REQUIRED),
                               field("version", &E::version, REQUIRED),
                               field("apiVersion", &E::api_version),
                               field("minClientVersion", &E::min_client_version, text_not_null()),
                               field("author", &E::author),
                               checked<E>("license", json::codec<std::string>()),
                               field("official", &E::official),
                               field("platforms", &E::platforms),
                               field("permissions", &E::permissions),
                               checked<E>("offlineOnly", json::codec<bool>()),
                               field("name", &E::name),
                               field("tagline", &E::tagline),
                               checked<E>("privacyNote", json::codec<LocalText>()),
                               field("sourceUrl", &E::source_url),
                               field("packFile", &E::pack_file, REQUIRED),
                               field("packSha256", &E::pack_sha256, REQUIRED),
                               checked<E>("packBytes", json::codec<uint64_t>()),
                               field("iconSvg", &E::icon_svg),
                               field("window", &E::window, json::record_codec(window_record())),
                           },
                           ArrayForm::Prefix};
  return r;
}

const Record<SkillRegistryDoc>& registry_record() {
  using D = SkillRegistryDoc;
  static const Record<D> r{
      "struct SkillRegistryDoc",
      {
          field("schemaVersion", &D::schema_version, REQUIRED),
          field("skills", &D::skills, json::list_of(json::record_codec(entry_record()))),
      },
      ArrayForm::Prefix};
  return r;
}

}  // namespace

bool is_supported_permission(std::string_view p) {
  return std::ranges::find(SKILL_PERMISSIONS, p) != std::end(SKILL_PERMISSIONS);
}

json::Ordered window_spec_json(const SkillWindowSpec& w) {
  return json::write_record(w, window_record());
}

json::Ordered meta_json(const InstalledSkillMeta& m) {
  return json::write_record(m, meta_record());
}

json::Ordered meta_list_json(const std::vector<InstalledSkillMeta>& list) {
  return json::list_of(json::record_codec(meta_record())).write(list);
}

json::Ordered index_json(const InstalledIndex& index) {
  return json::write_record(index, index_record());
}

json::Ordered package_json(const SkillPackage& p) {
  return json::write_record(p, package_record());
}

std::expected<InstalledIndex, std::string> parse_installed_index(std::string_view text) {
  // An index without the key was written before it had one: version 1.
  return json::parse_record(text, index_record(), InstalledIndex{.schema_version = 1});
}

std::expected<SkillPackage, std::string> parse_skill_package(std::string_view text) {
  return json::parse_record(text, package_record());
}

std::expected<SkillRegistryDoc, std::string> parse_registry_doc(std::string_view text) {
  return json::parse_record(text, registry_record());
}

}  // namespace purrlin::skills
