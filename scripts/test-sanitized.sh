#!/usr/bin/env bash
# The second half of CI: the whole program built with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer; every test runs in that build against the private servers, then each
# fuzz target runs for a bounded time (VANTOREL_FUZZ_SECONDS, 20 by default) from its seed corpus.
# Exits non-zero on any failure, sanitizer report or broken invariant.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-sanitized"
run="$root/run/test-sanitized"
seconds=${VANTOREL_FUZZ_SECONDS:-20}

bash "$root/scripts/install-deps.sh"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVANTOREL_SANITIZE=ON -DVANTOREL_FUZZ=ON >/dev/null
cmake --build "$build" -j"$(nproc)"

rm -rf "$run"
mkdir -p "$run"
trap 'bash "$root/scripts/db.sh" stop "$run"; bash "$root/scripts/ftp.sh" stop "$run"; bash "$root/scripts/mqtt.sh" stop "$run"' EXIT
bash "$root/scripts/db.sh" start "$run" "${VANTOREL_SANITIZED_DB_PORT:-33308}"
bash "$root/scripts/ftp.sh" start "$run" "${VANTOREL_SANITIZED_FTP_PORT:-2128}"
bash "$root/scripts/mqtt.sh" start "$run" "${VANTOREL_SANITIZED_MQTT_PORT:-18884}"
set -a
. "$run/db.env"
. "$run/ftp.env"
. "$run/mqtt.env"
set +a

# Leaks inside the system's own libraries (fonts, the database client's one-time set-up) are theirs.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir "$build" --output-on-failure -j8 --timeout 600 -LE cluster

for target in $(find "$build/fuzz" -maxdepth 1 -type f -name 'fuzz_*' -perm -u+x | sort); do
  name=$(basename "$target")
  corpus="$run/corpus/$name"
  mkdir -p "$corpus"
  cp "$root/fuzz/corpus/$name"/* "$corpus"/
  echo "fuzzing $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 "$corpus" 2>"$run/$name.log" \
    || { tail -40 "$run/$name.log"; exit 1; }
  grep -E "stat::number_of_executed_units|stat::new_units_added" "$run/$name.log" | tr '\n' ' '
  echo
done
