#!/usr/bin/env bash
# The tests that drive worker threads (CTest label "threads": the database link and its poll, the
# save path, the device and FTP links, history, the bridge, the serial worker itself, the log ring)
# in a build with ThreadSanitizer, against their own private servers. gcc's ThreadSanitizer, as
# clang 14's stops at a process started from a threaded one. Qt and GLib are the system's, not
# built with the tool: the program's own hand-offs between threads are declared to it
# (src/base/Handoff.h), GLib's wake-up descriptor is left out (tests/tsan.supp). Exits non-zero on
# any failure or report.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-threads"
run="$root/run/test-threads"

bash "$root/scripts/install-deps.sh"
CC=gcc CXX=g++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOREL_SANITIZE_THREADS=ON >/dev/null
cmake --build "$build" -j"$(nproc)"

rm -rf "$run"
mkdir -p "$run"
trap 'bash "$root/scripts/db.sh" stop "$run"; bash "$root/scripts/ftp.sh" stop "$run"; bash "$root/scripts/mqtt.sh" stop "$run"' EXIT
bash "$root/scripts/db.sh" start "$run" "${VANTOREL_THREADS_DB_PORT:-33309}"
bash "$root/scripts/ftp.sh" start "$run" "${VANTOREL_THREADS_FTP_PORT:-2129}"
bash "$root/scripts/mqtt.sh" start "$run" "${VANTOREL_THREADS_MQTT_PORT:-18885}"
set -a
. "$run/db.env"
. "$run/ftp.env"
. "$run/mqtt.env"
set +a

# A report fails the test (exit status 66) after the test has run to its end. The tests start
# unit-sim from a threaded process, whose child only runs the simulator: that fork is allowed.
export TSAN_OPTIONS="halt_on_error=0:exitcode=66:die_after_fork=0:second_deadlock_stack=1:suppressions=$root/tests/tsan.supp"
ctest --test-dir "$build" --output-on-failure -j4 --timeout 600 -L threads
