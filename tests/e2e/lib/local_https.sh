# shellcheck shell=bash
# Sourced after xsession.sh by scripts that need a local HTTPS server: our own certificate
# authority in $WORK/ca (clients trust it through CURL_CA_BUNDLE=$CA/ca.pem) and the test HTTPS
# server of tests/native/skills on 127.0.0.1.

# start_local_https ROOT: serves ROOT; sets CA (the authority's folder) and HTTPS_BASE
# (https://127.0.0.1:PORT). Requests are logged to ROOT/requests.log.
start_local_https() {
  local root=$1 server=${PURRLIN_ROOT:?}/tests/native/skills/https_server.py
  command -v openssl >/dev/null || fail "openssl is missing (run scripts/setup.sh)"
  [ -f "$server" ] || fail "no HTTPS fixture at $server"
  CA=$WORK/ca
  mkdir -p "$CA" "$root"
  (
    cd "$CA"
    openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj /CN=e2e-ca
    openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj /CN=127.0.0.1
    printf 'subjectAltName=IP:127.0.0.1\n' >ext.cnf
    openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 -extfile ext.cnf
  ) >/dev/null 2>&1 || fail "openssl could not make the certificates"
  python3 "$server" "$root" "$CA/server.pem" "$CA/server.key" >"$WORK/https.port" & PIDS+=($!)
  wait_for "the HTTPS server never started" test -s "$WORK/https.port"
  HTTPS_BASE=https://127.0.0.1:$(head -1 "$WORK/https.port")
}
