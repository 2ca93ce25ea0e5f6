#!/usr/bin/env bash
# The cloud operator's steps. Everything after "--" is handed to the mariadb client as it is (how
# to reach the server as an administrator: --defaults-file=..., or -h HOST -u USER -p).
#
#   cloud.sh setup DATABASE [--service USER@HOST]... [--registrar-connections N] -- CLIENT-OPTIONS
#       the tables, the two accounts' grants, own accounts (db/accounts.sql), the registrar's
#       connection cap (N, default 20), the accounts every client or unit shares (--service: never
#       left blocked by wrong passwords), the events that lift password blocks; then what the
#       server should be started with, if it is not, and any units or e-mail addresses that more
#       than one account holds. Running it again changes no row.
#   cloud.sh unclaimed DATABASE -- CLIENT-OPTIONS
#       the accounts without a database identity of their own (not moved yet)
#   cloud.sh claims DATABASE -- CLIENT-OPTIONS
#       every recorded claim of an identity, accounts whose owner found someone else's claim first
#   cloud.sh duplicates DATABASE -- CLIENT-OPTIONS
#       units and e-mail addresses registered to more than one account
#   cloud.sh cutover DATABASE USER@HOST [--force] -- CLIENT-OPTIONS
#       ends the move to own accounts: drops the shared application account USER@HOST (and with it
#       its right to claim identities). Refused while accounts without an identity remain, since
#       they could no longer log in; --force drops it anyway.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# Beside the scripts in a checkout, in the data folder when installed (vantorel-cloud).
db_dir="$here/../db"
[ -f "$db_dir/accounts.sql" ] || db_dir="$here/../share/vantorel/db"

usage() { sed -n '2,22p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }

cmd=${1:-}
database=${2:-}
[ -n "$cmd" ] && [ -n "$database" ] || usage
shift 2

services=()
registrar_connections=20
shared=""
force=0
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  case "$1" in
  --service) services+=("${2:?--service USER@HOST}"); shift 2 ;;
  --registrar-connections) registrar_connections=${2:?}; shift 2 ;;
  --force) force=1; shift ;;
  *@*) shared=$1; shift ;;
  *) usage ;;
  esac
done
[ "${1:-}" = "--" ] && shift
client=(mariadb "$@")

# A value as an SQL string literal.
quote() {
  local s=${1//\\/\\\\}
  printf "'%s'" "${s//\'/\'\'}"
}
# USER@HOST (cut at the last '@') as 'user'@'host'.
account() { printf '%s@%s' "$(quote "${1%@*}")" "$(quote "${1##*@}")"; }
sql() { "${client[@]}" "$database" "$@"; }
report() { sql --table -e "$1"; }

duplicates() {
  report "SELECT EID AS unit, GROUP_CONCAT(QUOTE(R_login) ORDER BY id) AS accounts FROM re_customers
          WHERE unit_number(EID) IS NOT NULL GROUP BY unit_number(EID) HAVING COUNT(*) > 1;
          SELECT R_email AS email, GROUP_CONCAT(QUOTE(R_login) ORDER BY id) AS accounts FROM re_customers
          WHERE R_email <> '' GROUP BY R_email HAVING COUNT(*) > 1;"
}

unclaimed_count() {
  sql -N -e "SELECT COUNT(*) FROM re_customers c WHERE NOT identity_exists(c.R_login)"
}

case "$cmd" in
setup)
  "${client[@]}" -e "CREATE DATABASE IF NOT EXISTS \`$database\` CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci"
  sql <"$db_dir/schema.sql"
  sql <"$db_dir/grants.sql"
  sql <"$db_dir/accounts.sql"
  statements="ALTER USER 'vantorel_registrar'@'127.0.0.1' WITH MAX_USER_CONNECTIONS $registrar_connections MAX_STATEMENT_TIME 10;"
  for s in "${services[@]}"; do
    statements+="INSERT IGNORE INTO cloud_service_account (User, Host) VALUES ($(quote "${s%@*}"), $(quote "${s##*@}"));"
  done
  # Each minute every block of a login after too many wrong passwords is lifted; each second those
  # of the shared accounts.
  statements+="CREATE OR REPLACE DEFINER = 'vantorel_definer'@'localhost' EVENT unblock_logins
                 ON SCHEDULE EVERY 1 MINUTE DO CALL unblock_logins();
               CREATE OR REPLACE DEFINER = 'vantorel_definer'@'localhost' EVENT unblock_service_accounts
                 ON SCHEDULE EVERY 1 SECOND DO CALL unblock_service_accounts();"
  sql -e "GRANT EVENT ON \`$database\`.* TO 'vantorel_definer'@'localhost'; $statements"
  read -r errors scheduler < <(sql -N -e "SELECT @@max_password_errors, @@event_scheduler")
  if [ "$errors" -gt 10 ] || [ "$scheduler" != ON ]; then
    echo "Start the server with max_password_errors=10 and event_scheduler=ON (now $errors and $scheduler):" >&2
    echo "a login then takes at most 10 wrong passwords a minute." >&2
  fi
  dups=$(duplicates)
  if [ -n "$dups" ]; then
    echo "Units or e-mail addresses that more than one account holds (left as they are; the first account keeps"
    echo "registration's key):"
    echo "$dups"
  fi
  ;;
unclaimed)
  report "SELECT QUOTE(R_login) AS login, EID AS unit, R_email AS email FROM re_customers c
          WHERE NOT identity_exists(c.R_login) ORDER BY id"
  ;;
claims)
  report "SELECT QUOTE(R_login) AS login, claimed_at, claimed_by, connection_id, outcome FROM identity_claim
          ORDER BY R_login IN (SELECT R_login FROM identity_claim WHERE outcome = 'contested') DESC, id"
  ;;
duplicates)
  duplicates
  ;;
cutover)
  [ -n "$shared" ] || usage
  left=$(unclaimed_count)
  if [ "$left" -gt 0 ] && [ "$force" != 1 ]; then
    echo "$left accounts have no identity yet and could no longer log in (cloud.sh unclaimed lists them);" >&2
    echo "--force drops the shared account anyway." >&2
    exit 1
  fi
  sql -e "DROP USER IF EXISTS $(account "$shared"); DELETE FROM cloud_service_account WHERE User = $(quote "${shared%@*}") AND Host = $(quote "${shared##*@}")"
  echo "The shared account $shared is gone; clients log in with accounts=own."
  ;;
*) usage ;;
esac
