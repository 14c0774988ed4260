#include "settings/page_update.h"

#include "settings/normalize.h"

namespace purrlin::settings {

namespace {
// `base` with the named members of `incoming` laid over it.
AppSettings merged(const AppSettings& base, const AppSettings& incoming,
                   const std::vector<std::string>& keys) {
  auto out = settings_to_json_value(base);
  auto in = settings_to_json_value(incoming);
  for (const auto& k : keys) {
    if (auto it = in.find(k); it != in.end()) out[k] = *it;
  }
  auto record = settings_from_json_value(out);
  return record ? *record : base;
}
}  // namespace

AppSettings update_from_page(Store& store, const AppSettings& incoming,
                             const std::vector<std::string>* changed,
                             const AutostartWriter& write_autostart) {
  (void)store.apply(
      [&](AppSettings& s) -> std::expected<void, std::string> {
        AppSettings n = changed ? merged(s, incoming, *changed) : incoming;
        normalize_incoming(n);
        // The menu cannot change the elevated autostart mode.
        n.autostartAdmin = false;
        if (s.autostartAdmin) {
          n.autostart = s.autostart;
          n.autostartAdmin = true;
        } else if (n.autostart != s.autostart && !write_autostart(n.autostart)) {
          n.autostart = s.autostart;
        }
        bool resize = resize_needed(s, n, Origin::Page);
        n.displayId = s.displayId;
        n.macOriginX = s.macOriginX;
        n.macOriginY = s.macOriginY;
        if (!(resize && !s.displayId)) {
          n.x = s.x;
          n.y = s.y;
        }
        s = std::move(n);
        return {};
      },
      Origin::Page);
  return store.get();
}

}  // namespace purrlin::settings
