#!/usr/bin/env bash
# A private CA and a certificate for 127.0.0.1 (and localhost) signed by it, for the private
# database and FTP servers of the demo and the tests; made once per RUNDIR, in RUNDIR/tls:
#   ca.pem        the CA clients pin (VANTOREL_DB_CA, VANTOREL_FTP_CA)
#   server.pem    the servers' certificate, server.key its key (readable by this user only)
#   other-ca.pem  a CA that signed nothing here (tests of a certificate from another CA)
set -euo pipefail
run=$(mkdir -p "${1:?run directory}" && cd "$1" && pwd)
tls="$run/tls"
[ -f "$tls/server.pem" ] && exit 0
mkdir -p "$tls"
chmod 700 "$tls"
openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=Vantorel private CA" \
  -keyout "$tls/ca.key" -out "$tls/ca.pem" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" -keyout "$tls/server.key" -out "$tls/server.csr" 2>/dev/null
printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' >"$tls/server.ext"
openssl x509 -req -in "$tls/server.csr" -CA "$tls/ca.pem" -CAkey "$tls/ca.key" -CAcreateserial -days 3650 \
  -extfile "$tls/server.ext" -out "$tls/server.pem" 2>/dev/null
openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=Another CA" \
  -keyout "$tls/other-ca.key" -out "$tls/other-ca.pem" 2>/dev/null
chmod 644 "$tls/ca.pem" "$tls/other-ca.pem" "$tls/server.pem"
