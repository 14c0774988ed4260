#include <string_view>

#include "app/context.h"

namespace purrlin::app {

namespace {

// A sitting cat drawn over a transparent page. It appears only after a round trip over the bridge
// gave the expected answers, so a screenshot of it shows that pages, scheme and bridge all work.
constexpr std::string_view PAGE = R"html(<!doctype html>
<html><head><meta charset="utf-8"><title>Purrlin</title>
<style>
html,body{margin:0;height:100%;background:transparent;overflow:hidden}
svg{position:absolute;left:50%;bottom:8%;width:70%;transform:translateX(-50%);display:none}
body.ready svg{display:block}
</style></head>
<body>
<svg viewBox="0 0 200 200" aria-hidden="true">
  <path d="M150 150 C190 140 185 95 165 90" stroke="#2b2b33" stroke-width="12" fill="none"
        stroke-linecap="round"/>
  <ellipse cx="100" cy="140" rx="55" ry="48" fill="#2b2b33"/>
  <circle cx="100" cy="78" r="42" fill="#2b2b33"/>
  <path d="M64 58 L70 20 L92 44 Z M136 58 L130 20 L108 44 Z" fill="#2b2b33"/>
  <path d="M70 52 L73 32 L85 46 Z M130 52 L127 32 L115 46 Z" fill="#f2a7b8"/>
  <ellipse cx="84" cy="78" rx="8" ry="10" fill="#f7d154"/>
  <ellipse cx="116" cy="78" rx="8" ry="10" fill="#f7d154"/>
  <ellipse cx="84" cy="79" rx="3" ry="8" fill="#111"/>
  <ellipse cx="116" cy="79" rx="3" ry="8" fill="#111"/>
  <path d="M96 94 L104 94 L100 99 Z" fill="#f2a7b8"/>
  <ellipse cx="78" cy="184" rx="16" ry="9" fill="#3a3a44"/>
  <ellipse cx="122" cy="184" rx="16" ry="9" fill="#3a3a44"/>
</svg>
<script>
(async () => {
  const ipc = window.__purrlinIpc;
  if (!ipc) return;
  const ulw = await ipc.invoke("is_win7_ulw_mode", {});
  let missing = "";
  try { await ipc.invoke("no_such_command", {}); } catch (e) { missing = String(e); }
  if (ulw === false && missing === "Command no_such_command not found") {
    document.body.classList.add("ready");
  }
})();
</script>
</body></html>)html";

}  // namespace

platform::AssetSource placeholder_assets() {
  return [](std::string_view) -> std::expected<platform::Asset, std::string> {
    return platform::Asset{std::string(PAGE), "text/html"};
  };
}

}  // namespace purrlin::app
