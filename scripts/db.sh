#!/usr/bin/env bash
# Private MariaDB instance for the demo and the tests: own data directory, loopback port, own socket.
#   scripts/db.sh start RUNDIR [PORT]   creates (first time) and starts the server (on the port it had
#                                       before when none is given), sets up the cloud
#                                       (scripts/cloud.sh setup), writes RUNDIR/db.env with
#                                       the endpoint and the accounts' passwords (fresh and random the
#                                       first time): the shared application account's
#                                       (VANTOREL_DB_USER), the registrar's of own accounts
#                                       (VANTOREL_REGISTRAR_USER), the unit's (VANTOREL_UNIT_DB_USER)
#                                       and an administrator's for test set-up (VANTOREL_DB_ADMIN_USER)
#                                       The server takes only TLS connections over TCP, with a
#                                       certificate for 127.0.0.1 from a CA of its own (scripts/certs.sh:
#                                       RUNDIR/tls/ca.pem, VANTOREL_DB_CA; VANTOREL_DB_OTHER_CA signed
#                                       nothing of it).
#   scripts/db.sh stop RUNDIR           stops the server started in RUNDIR
#   scripts/db.sh sql RUNDIR            runs the mariadb client as the admin on the private socket
#   scripts/db.sh provision RUNDIR PORT SOCKET [HOSTS]
#                                       the accounts, tables and RUNDIR/db.env of `start` on a server
#                                       already running (scripts/cluster.sh: its first node; HOSTS,
#                                       the cluster's "h1:p1, h2:p2, h3:p3", goes into db.env)
set -euo pipefail

cmd=${1:?start|stop|sql|provision}
run=$(mkdir -p "${2:?run directory}" && cd "$2" && pwd)
# No port given: the one this run directory's server had (what its programs were told), else 33306.
recorded=$(sed -n 's/^VANTOREL_DB_PORT=//p' "$run/db.env" 2>/dev/null || true)
port=${3:-${recorded:-33306}}
here=$(cd "$(dirname "$0")" && pwd)
data="$run/data"
sock="$run/mysqld.sock"
pidf="$run/mysqld.pid"
hosts=""
if [ "$cmd" = provision ]; then
  sock=${4:?socket}
  hosts=${5:-}
fi

admin() { mariadb --no-defaults --socket="$sock" -uroot "$@"; }

# The accounts (passwords kept from an earlier run), the tables and RUNDIR/db.env.
provision() {
  # A server started again keeps its passwords, so a running program reconnects by itself.
  secret() {
    local kept
    kept=$(sed -n "s/^$1=//p" "$run/db.env" 2>/dev/null || true)
    [ -n "$kept" ] && echo "$kept" || head -c 18 /dev/urandom | base64 | tr -d '/+=' | head -c 20
  }
  pass=$(secret VANTOREL_DB_PASSWORD)
  unit_pass=$(secret VANTOREL_UNIT_DB_PASSWORD)
  admin_pass=$(secret VANTOREL_DB_ADMIN_PASSWORD)
  registrar_pass=$(secret VANTOREL_REGISTRAR_PASSWORD)
  admin <<SQL
CREATE DATABASE IF NOT EXISTS vantorel_cloud CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci;
CREATE USER IF NOT EXISTS 'vantorel'@'127.0.0.1';
ALTER USER 'vantorel'@'127.0.0.1' IDENTIFIED BY '$pass';
CREATE USER IF NOT EXISTS 'vantorel_unit'@'127.0.0.1';
ALTER USER 'vantorel_unit'@'127.0.0.1' IDENTIFIED BY '$unit_pass';
CREATE USER IF NOT EXISTS 'vantorel_admin'@'127.0.0.1';
ALTER USER 'vantorel_admin'@'127.0.0.1' IDENTIFIED BY '$admin_pass';
-- Whatever an older run granted goes; db/grants.sql says all the two accounts may do.
REVOKE ALL PRIVILEGES, GRANT OPTION FROM 'vantorel'@'127.0.0.1', 'vantorel_unit'@'127.0.0.1';
-- Tests create a database of their own and grant the two accounts on it.
GRANT ALL PRIVILEGES ON *.* TO 'vantorel_admin'@'127.0.0.1' WITH GRANT OPTION;
SQL
  # The operator's set-up: tables, grants, own accounts and their limits. The tests, side by side,
  # all register and log in through the one registrar.
  bash "$here/cloud.sh" setup vantorel_cloud --registrar-connections 200 \
    --service vantorel@127.0.0.1 --service vantorel_unit@127.0.0.1 --service vantorel_registrar@127.0.0.1 \
    -- --no-defaults --socket="$sock" -uroot
  admin -e "ALTER USER 'vantorel_registrar'@'127.0.0.1' IDENTIFIED BY '$registrar_pass' ACCOUNT UNLOCK"
  cat >"$run/db.env" <<ENV
VANTOREL_DB_HOST=127.0.0.1
VANTOREL_DB_PORT=$port
VANTOREL_DB_NAME=vantorel_cloud
VANTOREL_DB_USER=vantorel
VANTOREL_DB_PASSWORD=$pass
VANTOREL_REGISTRAR_USER=vantorel_registrar
VANTOREL_REGISTRAR_PASSWORD=$registrar_pass
VANTOREL_UNIT_DB_USER=vantorel_unit
VANTOREL_UNIT_DB_PASSWORD=$unit_pass
VANTOREL_DB_ADMIN_USER=vantorel_admin
VANTOREL_DB_ADMIN_PASSWORD=$admin_pass
VANTOREL_DB_SOCKET=$sock
VANTOREL_DB_CA=$run/tls/ca.pem
VANTOREL_DB_OTHER_CA=$run/tls/other-ca.pem
VANTOREL_DB_HOSTS=${hosts:-127.0.0.1:$port}
ENV
  chmod 600 "$run/db.env"
}

case "$cmd" in
start)
  bash "$here/certs.sh" "$run"
  if [ -f "$pidf" ] && kill -0 "$(cat "$pidf")" 2>/dev/null; then
    echo "MariaDB already running in $run"
  else
    if [ ! -d "$data/mysql" ]; then
      mariadb-install-db --no-defaults --datadir="$data" --auth-root-authentication-method=socket \
        --user="$(id -un)" --skip-test-db >"$run/install.log" 2>&1
    fi
    # A zone other than UTC keeps the report-time conversion honest.
    mariadbd --no-defaults --datadir="$data" --socket="$sock" --pid-file="$pidf" \
      --port="$port" --bind-address=127.0.0.1 --skip-name-resolve --user="$(id -un)" \
      --default-time-zone=+03:00 --character-set-server=utf8mb4 --collation-server=utf8mb4_general_ci \
      --innodb-buffer-pool-size=64M --innodb-log-file-size=16M --skip-log-bin \
      --ssl-ca="$run/tls/ca.pem" --ssl-cert="$run/tls/server.pem" --ssl-key="$run/tls/server.key" \
      --require-secure-transport=ON --max-password-errors=10 --event-scheduler=ON \
      --log-error="$run/mysqld.err" >/dev/null 2>&1 &
    for _ in $(seq 1 100); do
      admin -e 'SELECT 1' >/dev/null 2>&1 && break
      sleep 0.2
    done
    admin -e 'SELECT 1' >/dev/null || { echo "MariaDB did not start; see $run/mysqld.err" >&2; exit 1; }
  fi
  provision
  echo "MariaDB running on 127.0.0.1:$port (data in $data)"
  ;;
provision)
  provision
  ;;
stop)
  if [ -f "$pidf" ]; then
    pid=$(cat "$pidf")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    rm -f "$pidf"
  fi
  ;;
sql)
  shift 2
  admin vantorel_cloud "$@"
  ;;
*) echo "usage: $0 start|stop|sql|provision RUNDIR [PORT [SOCKET [HOSTS]]]" >&2; exit 2 ;;
esac
