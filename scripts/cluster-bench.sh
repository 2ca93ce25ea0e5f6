#!/usr/bin/env bash
# Builds and runs the cluster benchmark against a private three-node Galera cluster on loopback
# (scripts/cluster.sh), then stops it. Arguments go to cluster-bench (--max-homes, --seconds,
# --skip-capacity). Exits with cluster-bench's status: non-zero when a failover goal is missed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
run="$root/run/cluster-bench"

bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" "$build" cluster-bench

trap 'bash "$root/scripts/cluster.sh" stop "$run"' EXIT
bash "$root/scripts/cluster.sh" start "$run" "${VANTOREL_BENCH_CLUSTER_PORT:-33511}"
set -a
. "$run/db.env"
set +a
VANTOREL_DB_NAME=vantorel_cluster_bench "$build/bench/cluster-bench" "$@"
