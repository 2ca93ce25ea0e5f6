#!/usr/bin/env bash
# Installs what is missing, builds, starts a private MariaDB, FTP server and MQTT broker on loopback, runs every
# test, stops the servers again, builds and checks the Debian package; then the same tests in a
# build with AddressSanitizer and UndefinedBehaviorSanitizer and the fuzz targets
# (scripts/test-sanitized.sh), and the tests of the worker threads in a build with ThreadSanitizer
# (scripts/test-threads.sh); VANTOREL_QUICK=1 skips those. Exits non-zero when anything fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-test"
run="$root/run/test"

bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" "$build"

rm -rf "$run"
mkdir -p "$run"
cluster="$run/cluster"
trap 'bash "$root/scripts/db.sh" stop "$run"; bash "$root/scripts/ftp.sh" stop "$run"; bash "$root/scripts/mqtt.sh" stop "$run"; bash "$root/scripts/cluster.sh" stop "$cluster"' EXIT
# The Galera cluster forms while the other tests run; its test runs last.
bash "$root/scripts/cluster.sh" start "$cluster" "${VANTOREL_TEST_CLUSTER_PORT:-23411}" >"$run/cluster.log" 2>&1 &
cluster_pid=$!
bash "$root/scripts/db.sh" start "$run" "${VANTOREL_TEST_DB_PORT:-33307}"
bash "$root/scripts/ftp.sh" start "$run" "${VANTOREL_TEST_FTP_PORT:-2127}"
bash "$root/scripts/mqtt.sh" start "$run" "${VANTOREL_TEST_MQTT_PORT:-18883}"
set -a
. "$run/db.env"
. "$run/ftp.env"
. "$run/mqtt.env"
set +a

# Test programs run side by side: each has a database of its own, and the few that share a
# resource say so (RESOURCE_LOCK in tests/CMakeLists.txt). They mostly wait on servers, so more run
# at once than there are cores.
ctest --test-dir "$build" --output-on-failure -j8 -LE cluster
# The tests that log in run again as a deployment of own accounts (each login its own database
# identity, rows through the server's views).
VANTOREL_TEST_ACCOUNTS=own ctest --test-dir "$build" --output-on-failure -j8 -L accounts
bash "$root/scripts/db.sh" stop "$run"
bash "$root/scripts/ftp.sh" stop "$run"
bash "$root/scripts/mqtt.sh" stop "$run"
wait "$cluster_pid" || { cat "$run/cluster.log"; exit 1; }
# The cluster's own accounts and endpoints, in the same form.
(set -a; . "$cluster/db.env"; set +a; ctest --test-dir "$build" --output-on-failure -L cluster)
bash "$root/scripts/cluster.sh" stop "$cluster"
trap - EXIT

# The user's package, made from this build and checked as a user would get it.
bash "$root/scripts/package.sh" "$build"

if [ "${VANTOREL_QUICK:-0}" != 1 ]; then
  bash "$root/scripts/test-sanitized.sh"
  bash "$root/scripts/test-threads.sh"
fi
