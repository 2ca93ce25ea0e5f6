#!/usr/bin/env bash
# Configures and builds into the given directory (warnings are errors).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOREL_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
