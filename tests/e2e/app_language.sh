#!/usr/bin/env bash
# The app on a real X server under LANG=C.UTF-8 with the language "auto": the native side resolves
# English and the pet page follows it; the web view draws every character of the Chinese, Japanese
# and Korean locale texts with a real glyph; the pet page's in-window menu, switched to Japanese,
# matches its golden (UPDATE_GOLDEN=1 rewrites it).
set -euo pipefail
BIN=${PURRLIN_TEST_BIN:?}  # the test build runs scripts in the page
ROOT=${PURRLIN_ROOT:?}
source "$(dirname "$0")/lib/xsession.sh"

start_x_session
enable_page_eval
mkdir -p "$WORK/data/purrlin-pet"
printf '{"scale":1.0,"alwaysOnTop":true,"clickThroughLocked":false,"showKeyBubbles":true,"soundEnabled":true,"language":"auto"}' >"$WORK/data/purrlin-pet/settings.json"
unset LC_ALL LC_MESSAGES
export LANG=C.UTF-8
start_app
wait_page_loaded
until_page "typeof window.__niloDispatchCursor === 'function'"

RESOLVED=$(page 'return await window.__purrlinIpc.invoke("get_resolved_locale")')
[ "$RESOLVED" = '"en-US"' ] || fail "the native side resolved $RESOLVED under LANG=C.UTF-8"
[ "$(page 'return document.documentElement.lang')" = '"en-US"' ] || fail "pet page language $(page 'return document.documentElement.lang')"
page 'return document.querySelector("[data-i18n=\"knitting.unlock_bubble\"]").textContent' | grep -q 'Santa hat' ||
  fail "the pet page is not in English"
echo "ok - LANG=C.UTF-8 and \"auto\": the native side and the pet page say English"

# Every character of the Chinese, Japanese and Korean texts, drawn in the web view's own font.
TEXTS=$(node -e '
  const dir = process.argv[1];
  const all = ["zh-CN", "zh-TW", "ja-JP", "ko-KR"].map((c) => require(`${dir}/${c}.json`));
  const texts = [];
  const walk = (v) => (typeof v === "string" ? texts.push(v) : v && typeof v === "object" && Object.values(v).forEach(walk));
  all.forEach(walk);
  console.log(JSON.stringify(texts.join("")));' "$ROOT/frontend/src/i18n/locales")
GLYPHS=$(node --input-type=module -e '
  const { missingGlyphs } = await import(process.argv[1]);
  console.log(missingGlyphs.toString());' "$ROOT/tests/e2e/node/glyphs.mjs")
MISSING=$(page "return ($GLYPHS)($TEXTS, getComputedStyle(document.body).fontFamily)" 15)
[ "$MISSING" = '[]' ] || fail "characters drawn as empty boxes: $MISSING"
echo "ok - every Chinese, Japanese and Korean character draws a glyph in the web view"

# The in-window menu of the pet page, shown and switched to Japanese through the settings: the web
# view's own rendering of many Japanese texts against the golden.
page 'document.body.appendChild(document.getElementById("context-menu-tpl").content.cloneNode(true));
      const m = document.getElementById("context-menu");
      m.classList.remove("hidden");
      m.style.cssText = "position: fixed; inset: 0; overflow: hidden; z-index: 100; background: #1b1825; color: #f3effb";
      return 0' >/dev/null
pet_geometry
# The page has drawn two frames since its last change, and the screen holds still: two copies of
# the window 0.2 s apart are alike (the second is $1).
drawn_still() {
  page 'await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))); return 0' >/dev/null
  cp "$FB" "$WORK/a.xwd"
  sleep 0.2
  cp "$FB" "$1"
  [ "$($XWD diff "$WORK/a.xwd" "$1" "$X" "$Y" "$W" "$H" 24)" = 0.0000 ]
}
wait_for "the English menu never held still on the screen" drawn_still "$WORK/english.xwd"
page 'const s = await window.__purrlinIpc.invoke("get_settings");
      return (await window.__purrlinIpc.invoke("update_settings", { patch: { ...s, language: "ja-JP" } })).language' |
  grep -q '"ja-JP"' || fail "update_settings to Japanese"
until_page 'document.querySelector("#context-menu [data-action=quit]").textContent === "終了"'
japanese_shown() {
  drawn_still "$WORK/menu.xwd" &&
    [ "$($XWD diff "$WORK/english.xwd" "$WORK/menu.xwd" "$X" "$Y" "$W" "$H" 24)" != 0.0000 ]
}
wait_for "the Japanese menu never held still on the screen" japanese_shown
match_screen "$ROOT/tests/e2e/golden/app_menu_ja-JP.png" "$WORK/menu.xwd" "$X" "$Y" "$W" "$H" 0.01
echo "ok - the in-window menu in Japanese matches its golden"
