#!/usr/bin/env bash
# The updater in the real app, against a local HTTPS release server (our own certificate
# authority, trusted through CURL_CA_BUNDLE). The app runs from a folder of its own, started through
# its entry. The release is version 5.2.4: a tarball holding copies of this very entry and
# application executable whose version text was changed.
#   1. A download whose digest does not match installs nothing.
#   2. The app killed during the download leaves the old files, which start again.
#   3. The right download is verified and both files are swapped in; the new process, started
#      through the new entry with --wait-pid, reports 5.2.4.
set -euo pipefail
BIN=${PURRLIN_TEST_BIN:?} # the test build runs scripts in the pages
ROOT=${PURRLIN_ROOT:?}
MODULE=$(dirname "$BIN")/libpurrlin_desktop.so
APP_EXE=$(dirname "$BIN")/purrlin-app
[ -f "$MODULE" ] || { echo "FAIL: no desktop module beside $BIN" >&2; exit 1; }
[ -x "$APP_EXE" ] || { echo "FAIL: no application executable beside $BIN" >&2; exit 1; }
source "$(dirname "$0")/lib/xsession.sh"
need_tools python3 tar cmp
source "$(dirname "$0")/lib/local_https.sh"
APP_LOG_TAIL=40

WWW=$WORK/www
mkdir -p "$WWW/site/releases" "$WWW/dl"
start_local_https "$WWW"
BASE=$HTTPS_BASE

# The app's own folder, and the new version: the same two binaries reporting 5.2.4.
INSTALL=$WORK/install
mkdir -p "$INSTALL" "$WORK/pkg" "$WORK/original"
cp "$BIN" "$APP_EXE" "$MODULE" "$INSTALL/"
cp "$BIN" "$APP_EXE" "$WORK/original/"
python3 - "$BIN" "$APP_EXE" "$WORK/pkg" <<'PY'
import os, sys
entry, app, out = sys.argv[1:]
for path in (entry, app):
    data = open(path, "rb").read()
    if path == app:
        assert data.count(b"5.2.3") > 0, "no version text in the application executable"
    open(os.path.join(out, os.path.basename(path)), "wb").write(data.replace(b"5.2.3", b"5.2.4"))
PY
chmod 755 "$WORK/pkg/purrlin" "$WORK/pkg/purrlin-app"
ASSET=purrlin-5.2.4-linux-x86_64.tar.gz
tar -czf "$WWW/dl/$ASSET" -C "$WORK/pkg" purrlin purrlin-app
SHA=$(sha256sum "$WWW/dl/$ASSET" | cut -d' ' -f1)
# The derived addresses (mirror, site, code host) serve the same file.
for d in mirror/-/releases/download site/releases gh/releases/download; do
  mkdir -p "$WWW/$d/v5.2.4" && cp "$WWW/dl/$ASSET" "$WWW/$d/v5.2.4/"
done

# manifest URL-PATH DIGEST: the release manifest of 5.2.4.
manifest() {
  python3 - "$WWW/site/releases/latest.json" "$BASE$1" "$2" "$ASSET" <<'PY'
import json, sys
out, url, digest, name = sys.argv[1:]
json.dump({"tag_name": "v5.2.4", "html_url": "https://evil.example/",
           "highlights": ["**Faster** start", "Smaller download"],
           "assets": [{"name": name, "browser_download_url": url, "digest": "sha256:" + digest}]},
          open(out, "w"))
PY
}

start_x_session --no-compositor
export HOME="$WORK" LANG=C.UTF-8 CURL_CA_BUNDLE=$CA/ca.pem
export PURRLIN_UPDATE_BASE=$BASE
unset LC_ALL LC_MESSAGES
export XDG_DATA_HOME=$WORK/data
DATA=$WORK/data/purrlin-pet
MCP_PORT=$(free_port)
mkdir -p "$DATA"
printf '{"scale":1.0,"alwaysOnTop":true,"clickThroughLocked":false,"showKeyBubbles":true,"soundEnabled":true,"language":"en-US","mcpEnabled":true,"mcpPort":%s,"autostart":false,"renderMode":"2d"}' \
  "$MCP_PORT" >"$DATA/settings.json"
enable_page_eval

# The app from its own folder, through its entry; APP is its pid.
start_installed() {
  "$INSTALL/purrlin" >>"$WORK/app.log" 2>&1 & APP=$!; PIDS+=($APP)
}
# Both files are those of the original build, or of the package.
same_files() { cmp -s "$INSTALL/purrlin" "$1/purrlin" && cmp -s "$INSTALL/purrlin-app" "$1/purrlin-app"; }
LAYOUT="libpurrlin_desktop.so purrlin purrlin-app "
# The version the running app reports to its pages.
reports() { [ "$(page 'return await window.__purrlinIpc.invoke("get_app_version", {})')" = "\"$1\"" ]; }
page_loads() { lines_at_least "$1" "$WORK/app.log" "page main loaded"; }

start_installed
wait_for "the pet page never loaded" page_loads 1
reports 5.2.3 || fail "the app does not report 5.2.3"

# 1. A digest that does not match: every address is tried, nothing is installed.
manifest /dl/$ASSET "$(printf '0%.0s' $(seq 64))"
R=$(page 'const i = await window.__purrlinIpc.invoke("check_for_update", {});
  let err = null;
  try { await window.__purrlinIpc.invoke("install_update", { info: i }); } catch (e) { err = String(e && e.message || e); }
  return [i.hasUpdate, i.latestVersion, i.installKind, i.releaseNotes.join("|"), err].join(" ; ")')
case $R in
  *"true ; 5.2.4 ; linux-tarball ; Faster start|Smaller download ; 所有更新镜像均下载失败（最后错误："*"(SHA-256 校验未通过)）"*) ;;
  *) fail "the mismatched install answered $R" ;;
esac
same_files "$WORK/original" || fail "a download with the wrong digest replaced a file"
[ "$(ls -A "$INSTALL" | sort | tr '\n' ' ')" = "$LAYOUT" ] || fail "left in the folder: $(ls -A "$INSTALL")"
[ "$(grep -c "v5.2.4/$ASSET\|/dl/$ASSET" "$WWW/requests.log")" = 4 ] || fail "not every address was tried once"
reports 5.2.3 || fail "the app stopped answering after a refused install"
echo "ok - a download whose digest does not match installs nothing"

# 2. Killed during the download: the old executable still starts. Only the slow address serves.
rm -rf "$WWW/mirror" "$WWW/site/releases/v5.2.4" "$WWW/gh"
manifest /slow/dl/$ASSET "$SHA"
page 'const i = await window.__purrlinIpc.invoke("check_for_update", {});
  window.__purrlinIpc.invoke("install_update", { info: i }).catch(() => {}); return i.latestVersion' >/dev/null
wait_for "the download never started" file_has "$WWW/requests.log" "GET /slow/dl/"
kill -KILL "$APP"
wait "$APP" 2>/dev/null || true
same_files "$WORK/original" || fail "a file changed under a killed download"
[ "$(ls -A "$INSTALL" | sort | tr '\n' ' ')" = "$LAYOUT" ] || fail "left in the folder: $(ls -A "$INSTALL")"
start_installed
wait_for "the pet page never loaded again" page_loads 2
reports 5.2.3 || fail "the old executable did not start again"
echo "ok - a download cut short by SIGKILL leaves the old executable working"

# 3. The real thing: verified, swapped, relaunched.
manifest /dl/$ASSET "$SHA"
OLD=$APP
# The app quits as soon as it answers, so the page does not wait for the answer.
page 'const i = await window.__purrlinIpc.invoke("check_for_update", {});
  window.__purrlinIpc.invoke("install_update", { info: i }).catch(() => {}); return i.latestVersion' >/dev/null
gone() { ! kill -0 "$OLD" 2>/dev/null; }
wait_for "the old process never quit" gone
wait "$OLD" 2>/dev/null || true
wait_for "the new version's page never loaded" page_loads 3
reports 5.2.4 || fail "the relaunched app reports $(page 'return await window.__purrlinIpc.invoke("get_app_version", {})')"
NEW=$(ps -eo pid=,args= | awk -v want="$INSTALL/purrlin --wait-pid $OLD" '{p=$1; sub(/^ *[0-9]+ /, "")} $0 == want {print p}')
[ -n "$NEW" ] || fail "no process runs '$INSTALL/purrlin --wait-pid $OLD'"
PIDS+=($NEW)
[ "$(readlink "/proc/$NEW/exe")" = "$INSTALL/purrlin-app" ] || fail "the relaunched process runs $(readlink "/proc/$NEW/exe")"
same_files "$WORK/pkg" || fail "the files in place are not the new ones"
[ "$(ls -A "$INSTALL" | sort | tr '\n' ' ')" = "$LAYOUT" ] || fail "left in the folder: $(ls -A "$INSTALL")"
[ -z "$(ls -A "$DATA/updates")" ] || fail "work folders were left: $(ls -A "$DATA/updates")"
echo "ok - the verified update's two files are swapped in and the relaunched process reports 5.2.4"
