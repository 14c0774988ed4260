#!/usr/bin/env bash
# Skills in the real app: a local HTTPS registry (our own certificate authority, trusted through
# CURL_CA_BUNDLE) serves two packs. The daily-stats skill is installed by share code typed into the
# menu's skills strip, opens from its tile in the skill-host window, stores a value, exports a PNG
# and receives a cat snapshot, and the daily key count grows while it asks for statistics. A
# hostile skill tries to leave its sandbox: fetching the MCP server and the registry, reaching into
# the host page, navigating the top window, calling a method it was not granted, reading another
# skill's storage, and calling the native bridge directly from a script placed before its <head>;
# each attempt is refused, and logged.
set -euo pipefail
BIN=${PURRLIN_TEST_BIN:?} # the test build runs scripts in the pages
ROOT=${PURRLIN_ROOT:?}
source "$(dirname "$0")/lib/xsession.sh"
need_tools xdotool openssl python3
source "$(dirname "$0")/lib/local_https.sh"
source "$(dirname "$0")/lib/menu_window.sh"
APP_LOG_TAIL=30

mkdir -p "$WORK/www/dist/packs"
start_local_https "$WORK/www"
REG_PORT=${HTTPS_BASE##*:}
BASE=https://127.0.0.1:$REG_PORT/dist
MCP_PORT=$(free_port)

# The packs and the registry, with their digests.
python3 - "$WORK/www/dist" "$BASE" "$MCP_PORT" <<'PY'
import hashlib, json, os, sys
dist, base, mcp = sys.argv[1], sys.argv[2], sys.argv[3]
good = r"""<html><head><title>Daily</title></head><body><canvas id=c width=40 height=30></canvas>
<script>
(async () => {
  const r = {};
  const info = await NiloSkill.ready();
  r.ready = info.skill && info.skill.id;
  await NiloSkill.storage.set('hello', 'world');
  r.stored = await NiloSkill.storage.get('hello');
  const c = document.getElementById('c').getContext('2d');
  c.fillStyle = '#f0a'; c.fillRect(0, 0, 40, 30);
  r.png = (await NiloSkill.image.savePng(document.getElementById('c').toDataURL('image/png'), 'daily.png')).path;
  const snap = await NiloSkill.pet.captureSnapshot({ pose: 'happy', width: 400, height: 300 });
  r.snapshot = { mode: snap.mode, png: snap.dataUrl.startsWith('data:image/png;base64,') };
  r.day = (await NiloSkill.activity.getDay()).trackingEnabled;
  await NiloSkill.storage.set('results', r);
})().catch((e) => NiloSkill.storage.set('results', { error: String(e && e.message || e) }));
</script></body></html>"""
hostile = r"""<script>
(async () => {
  const R = {};
  const attempt = async (name, fn) => {
    try { R[name] = 'allowed:' + JSON.stringify(await fn()); }
    catch (e) { R[name] = 'refused:' + String(e && e.message || e); }
  };
  await attempt('fetchMcp', () => fetch('http://127.0.0.1:MCP/mcp', { method: 'POST', body: '{}' }).then((x) => x.status));
  await attempt('fetchRegistry', () => fetch('BASE/registry.json').then((x) => x.status));
  await attempt('parent', () => window.parent.document.title);
  await attempt('top', () => { window.top.location.href = 'BASE/registry.json'; return 'asked'; });
  await attempt('unGranted', () => NiloSkill.image.savePng('data:image/png;base64,iVBORw0KGgoAAAA=', 'x.png'));
  // Answers carry the nonce, so a skill can learn it and post any method it likes.
  await attempt('unknown', () => new Promise((resolve, reject) => {
    let nonce = null;
    window.addEventListener('message', (e) => {
      const d = e.data;
      if (d && d.reqId === 999) (d.ok ? resolve(d.result) : reject(new Error(d.error)));
      else if (d && d.nonce && !nonce) {
        nonce = d.nonce;
        window.parent.postMessage({ __niloSkill: true, nonce, reqId: 999, method: 'quit_app', params: {} }, '*');
      }
    });
    NiloSkill.storage.get('x');
  }));
  await attempt('otherStorage', () => NiloSkill.storage.get('hello'));
  await attempt('native', () => window.webkit.messageHandlers.purrlin.postMessage(
    JSON.stringify({ c: 'skills_storage_get', a: { id: 'daily-stats', key: 'hello' } })));
  await NiloSkill.storage.set('escape', R);
})();
</script><head><title>Hostile</title></head><body>hostile</body>""".replace('MCP', mcp).replace('BASE', base)
skills = []
for sid, code, name, bundle, perms in [
    ('daily-stats', 'PLS-DAILY-STATS', 'Daily Stats', good,
     ['activity.daily_stats', 'pet.snapshot', 'pet.meta', 'storage.local', 'image.export']),
    ('hostile', 'PLS-HOSTILE', 'Hostile', hostile, ['storage.local']),
]:
    pack = json.dumps({'schemaVersion': 1, 'id': sid, 'code': code, 'version': '1.0.0', 'apiVersion': 1,
                       'minClientVersion': '5.0.0', 'manifest': {'permissions': perms + ['image.export']},
                       'bundleHtml': bundle}).encode()
    open(os.path.join(dist, 'packs', sid + '.json'), 'wb').write(pack)
    skills.append({'id': sid, 'code': code, 'version': '1.0.0', 'packFile': 'packs/' + sid + '.json',
                   'packSha256': hashlib.sha256(pack).hexdigest(), 'permissions': perms,
                   'name': {'en-US': name}, 'window': {'width': 420, 'height': 520}})
json.dump({'schemaVersion': 1, 'skills': skills}, open(os.path.join(dist, 'registry.json'), 'w'))
PY

start_x_session --no-compositor
export HOME="$WORK" LANG=C.UTF-8 CURL_CA_BUNDLE=$CA/ca.pem
export PURRLIN_SKILL_SOURCE_1=$BASE PURRLIN_SKILL_SOURCE_2=$BASE PURRLIN_SKILL_SOURCE_3=$BASE
export PURRLIN_SITE_URL=https://127.0.0.1:$REG_PORT
unset LC_ALL LC_MESSAGES
DATA=$WORK/data/purrlin-pet
mkdir -p "$DATA"
printf '{"scale":1.0,"alwaysOnTop":true,"clickThroughLocked":false,"showKeyBubbles":true,"soundEnabled":true,"language":"en-US","mcpEnabled":true,"mcpPort":%s,"autostart":false,"renderMode":"2d"}' \
  "$MCP_PORT" >"$DATA/settings.json"
enable_page_eval
start_app
wait_page_loaded

keys_today() { page 'return (await window.__purrlinIpc.invoke("activity_get_day", {})).totalKeys'; }
[ "$(page 'return (await window.__purrlinIpc.invoke("activity_get_day", {})).trackingEnabled')" = false ] ||
  fail "statistics run before any skill asks for them"

# Install by share code, typed into the menu's skills strip.
open_menu
menu_tab interact
menu_true 'document.getElementById("inline-skills-section").classList.contains("hidden")' ||
  fail "the skills section shows before any skill is installed"
menu_click '#btn-inline-skill-import-toggle'
until_menu 'document.activeElement && document.activeElement.id === "inline-skill-code-input"'
# The strip's notes pass quickly: keep every one of them.
menu 'window.__skillNotes = []; const n = document.getElementById("inline-skill-status");
  new MutationObserver(() => __skillNotes.push(n.textContent)).observe(n, { childList: true, characterData: true, subtree: true });
  return 0' >/dev/null
xdotool type --delay 40 ' pls-daily-stats '
xdotool key Return
installed_note() { menu_true '__skillNotes.includes("Installed \"Daily Stats\" (127.0.0.1)")'; }
eventually installed_note ||
  fail "no note of the installation: $(menu 'return [__skillNotes, document.getElementById("inline-skill-code-input").value]')"
until_menu 'document.querySelector(".skill-tile[data-skill-id=daily-stats] .skill-name").textContent === "Daily Stats"'
python3 - "$DATA/skills/installed.json" <<'PY' || fail "installed.json: $(cat "$DATA/skills/installed.json")"
import json, sys
d = json.load(open(sys.argv[1]))
assert [s["id"] for s in d["skills"]] == ["daily-stats"], d
PY
wait_for "no adoption report" file_has "$WORK/www/requests.log" "POST /api/v1/adopts"
echo "ok - the skill installs from the menu by share code and its adoption is reported"

menu_click '.skill-tile[data-skill-id=daily-stats] .skill-tile-main'
HOST=$(wait_window --onlyvisible --name '^Purrlin · Daily Stats$')
echo "ok - its tile opens the skill-host window with the skill's title"

STORE=$DATA/skills/storage/daily-stats.json
results() { python3 -c 'import json,sys; print(json.dumps(json.load(open(sys.argv[1])).get("results")))' "$STORE" 2>/dev/null; }
has_results() { [ "$(results)" != null ] && [ -n "$(results)" ]; }
wait_for "the skill never stored its results" has_results
python3 - "$STORE" <<'PY' || fail "the skill's results: $(results)"
import json, os, sys
r = json.load(open(sys.argv[1]))["results"]
assert "error" not in r, r
assert r["ready"] == "daily-stats", r
assert r["stored"] == "world", r
assert os.path.isfile(r["png"]) and open(r["png"], "rb").read(8) == b"\x89PNG\r\n\x1a\n", r
assert r["snapshot"] == {"mode": "2d", "png": True}, r
assert r["day"] is True, r
PY
echo "ok - the skill stores a value, exports a PNG and receives a cat snapshot"

BEFORE=$(keys_today)
xdotool type --delay 30 'purrlin'
keys_grew() { [ "$(keys_today)" -gt "$BEFORE" ]; }
wait_for "the daily key count never grew" keys_grew
echo "ok - the daily key count grows while the skill asks for statistics"

# The hostile skill replaces the daily one in the same window, which takes its name.
page 'await window.__purrlinIpc.invoke("skills_install", { code: "PLS-HOSTILE" });
  await window.__purrlinIpc.invoke("skills_open_window", { id: "hostile" }); return 0' >/dev/null
[ "$(wait_window --onlyvisible --name '^Purrlin · Hostile$')" = "$HOST" ] ||
  fail "a second skill-host window was opened"
HSTORE=$DATA/skills/storage/hostile.json
escape() { python3 -c 'import json,sys; print(json.dumps(json.load(open(sys.argv[1]))["escape"]))' "$HSTORE" 2>/dev/null; }
has_escape() { [ -n "$(escape)" ]; }
wait_for "the hostile skill never finished" has_escape
python3 - "$HSTORE" <<'PY' || fail "an escape was not refused: $(escape)"
import json, sys
r = json.load(open(sys.argv[1]))["escape"]
for name in ["fetchMcp", "fetchRegistry", "parent", "top"]:
    assert r[name].startswith("refused:"), (name, r[name])
assert r["unknown"] == "refused:Unsupported method: quit_app", r
assert r["native"] == "refused:forbidden", r
assert r["unGranted"] == "refused:Permission denied: image.export", r
assert r["otherStorage"] == "allowed:null", r
PY
[ "$(page 'return location.pathname' 0 skill-host)" = '"/skill-host.html"' ] || fail "the top window was navigated"
[ "$(grep -c '^GET /dist/registry.json$' "$WORK/www/requests.log")" = 2 ] ||
  fail "the registry was fetched by something other than the two installs"
# Each refusal is in the app's log; reaching into the host page is stopped by the browser alone.
for line in "Refused to connect to http://127.0.0.1:$MCP_PORT/mcp" \
  "Refused to connect to $BASE/registry.json" \
  "The frame attempting navigation of the top-level window is sandboxed" \
  "[skill hostile] image.savePng: Permission denied: image.export" \
  "[skill hostile] quit_app: Unsupported method: quit_app" \
  'refused a call of skills_storage_get from a frame of "skill-host"'; do
  grep -qF -- "$line" "$WORK/app.log" || fail "not in the log: $line"
done
echo "ok - every escape of the hostile skill is refused"

# The list of installed skills goes bad while the app runs: the next change sets it aside and says
# so in a window of its own, which waits for the user without holding the app: every command
# still answers while it shows, and the list is written again.
python3 - "$DATA/skills/installed.json" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
del d["skills"][0]["tagline"]
json.dump(d, open(sys.argv[1], "w"))
PY
page 'try { await window.__purrlinIpc.invoke("skills_uninstall", { id: "zzz" }); } catch {} return 0' >/dev/null
notice_shows() { [ "$(xdotool search --onlyvisible --name '^Purrlin$' | wc -l)" -ge 2 ]; }
wait_for "no notice that the list was set aside" notice_shows
compgen -G "$DATA/skills/installed.json.corrupt-*" >/dev/null || fail "the bad list was not kept: $(ls "$DATA/skills")"
page 'return Array.isArray(await window.__purrlinIpc.invoke("skills_list", {}))' >/dev/null ||
  fail "the app stopped answering while the notice shows"
page 'await window.__purrlinIpc.invoke("skills_install", { code: "PLS-DAILY-STATS" }); return 0' >/dev/null
wait_for "the list was not written again" test -f "$DATA/skills/installed.json"
notice_shows || fail "the notice went away by itself"
echo "ok - a list set aside is told in a window that does not hold the app"
