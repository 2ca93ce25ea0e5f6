#!/usr/bin/env bash
# Private FTP server (pure-ftpd) for the demo and the tests: loopback only, one virtual account
# whose folder is RUNDIR/ftp/files, its own passive port range; control and data channels
# encrypted (TLS only), with the certificate of scripts/certs.sh (VANTOREL_FTP_CA pins its CA).
#   scripts/ftp.sh start RUNDIR [PORT]   starts the server, writes RUNDIR/ftp.env with the endpoint,
#                                        the account and the folder (VANTOREL_FTP_*)
#   scripts/ftp.sh stop RUNDIR           stops the server started in RUNDIR
set -euo pipefail

cmd=${1:?start|stop}
run=$(mkdir -p "${2:?run directory}" && cd "$2" && pwd)
port=${3:-2121}
ftp="$run/ftp"
pidf="$ftp/pure-ftpd.pid"
here=$(cd "$(dirname "$0")" && pwd)

case "$cmd" in
start)
  if [ -f "$pidf" ] && kill -0 "$(cat "$pidf")" 2>/dev/null; then
    echo "FTP server already running in $run"
    exit 0
  fi
  mkdir -p "$ftp/files"
  bash "$here/certs.sh" "$run"
  user="updates@vantorel.invalid"
  pass=$(head -c 18 /dev/urandom | base64 | tr -d '/+=' | head -c 11)
  # The account maps to an unprivileged system user; it must be able to reach its folder.
  if [ "$(id -u)" -eq 0 ]; then sys_user=nobody; sys_group=nogroup; else sys_user=$(id -un); sys_group=$(id -gn); fi
  dir="$ftp/files"
  while [ "$dir" != "/" ]; do chmod o+x "$dir" 2>/dev/null || true; dir=$(dirname "$dir"); done
  chmod -R a+rX "$ftp/files"
  rm -f "$ftp/passwd" "$ftp/pureftpd.pdb"
  printf '%s\n%s\n' "$pass" "$pass" | pure-pw useradd "$user" -u "$sys_user" -g "$sys_group" -d "$ftp/files" \
    -f "$ftp/passwd" >/dev/null
  # pure-pw's own hash takes seconds of CPU at every login (argon2id, t=1023); this private server's
  # random password is kept as SHA-512 crypt instead, which its crypt() checks at once.
  hash=$(printf '%s\n' "$pass" | openssl passwd -6 -stdin)
  awk -F: -v OFS=: -v h="$hash" '{ $2 = h; print }' "$ftp/passwd" >"$ftp/passwd.new" && mv "$ftp/passwd.new" "$ftp/passwd"
  pure-pw mkdb "$ftp/pureftpd.pdb" -f "$ftp/passwd"
  # -E: no anonymous logins; -A: every account stays in its folder; -H: no name look-ups;
  # -Y 3: TLS on the control and the data channels, or no session.
  /usr/sbin/pure-ftpd -S "127.0.0.1,$port" -l "puredb:$ftp/pureftpd.pdb" -E -A -H \
    -Y 3 -2 "$run/tls/server.pem,$run/tls/server.key" \
    -p "$((port + 1000)):$((port + 1050))" -B -g "$pidf"
  for _ in $(seq 1 50); do
    [ -f "$pidf" ] && kill -0 "$(cat "$pidf")" 2>/dev/null && break
    sleep 0.1
  done
  kill -0 "$(cat "$pidf" 2>/dev/null || echo 0)" 2>/dev/null || { echo "pure-ftpd did not start" >&2; exit 1; }
  cat >"$run/ftp.env" <<ENV
VANTOREL_FTP_HOST=127.0.0.1
VANTOREL_FTP_PORT=$port
VANTOREL_FTP_USER=$user
VANTOREL_FTP_PASSWORD=$pass
VANTOREL_FTP_DIR=$ftp/files
VANTOREL_FTP_CA=$run/tls/ca.pem
ENV
  ;;
stop)
  if [ -f "$pidf" ]; then
    kill "$(cat "$pidf")" 2>/dev/null || true
    rm -f "$pidf"
  fi
  ;;
*)
  echo "usage: $0 start|stop RUNDIR [PORT]" >&2
  exit 2
  ;;
esac
