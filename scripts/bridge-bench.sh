#!/usr/bin/env bash
# Builds and runs the bridge benchmark against a private MariaDB and MQTT broker on loopback (like
# the tests), then stops them: a report's way to its MQTT state, and the bridge's memory and CPU
# beside the window program's. It prints figures; it fails only when something does not work.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
run="$root/run/bridge-bench"

bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" "$build" bridge-bench

rm -rf "$run"
mkdir -p "$run"
trap 'bash "$root/scripts/db.sh" stop "$run"; bash "$root/scripts/mqtt.sh" stop "$run"' EXIT
bash "$root/scripts/db.sh" start "$run" "${VANTOREL_BENCH_DB_PORT:-33310}"
bash "$root/scripts/mqtt.sh" start "$run" "${VANTOREL_BENCH_MQTT_PORT:-18885}"
set -a
. "$run/db.env"
. "$run/mqtt.env"
set +a
"$build/bench/bridge-bench" "$@"
