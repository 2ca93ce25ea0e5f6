#!/usr/bin/env bash
# Builds and runs the database link benchmark against a private MariaDB on loopback (like the
# tests), then stops the server. Arguments go to db-bench (--rows, --accounts, --delay-ms).
# Exits with db-bench's status: non-zero when a figure is out of its bounds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
run="$root/run/bench"

bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" "$build"

rm -rf "$run"
mkdir -p "$run"
trap 'bash "$root/scripts/db.sh" stop "$run"' EXIT
bash "$root/scripts/db.sh" start "$run" "${VANTOREL_BENCH_DB_PORT:-33309}"
set -a
. "$run/db.env"
set +a
"$build/bench/db-bench" "$@"
