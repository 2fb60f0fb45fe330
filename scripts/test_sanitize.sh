#!/usr/bin/env bash
# Builds docbase and its tests with AddressSanitizer and UndefinedBehavior-
# Sanitizer in a build folder of their own and runs every test. Sanitizer
# reports (also those of the program runs that the end-to-end tests start)
# are written to files; any report fails the run and is printed at the end.
# CTest's results are also written to ctest-junit.xml in the build folder.
#
# environment: SANITIZE_BUILD_DIR (default build/sanitize), JOBS (default 2)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SANITIZE_BUILD_DIR:-$root/build/sanitize}
jobs=${JOBS:-2}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDOCBASE_SANITIZE=ON -DDOCBASE_WERROR=ON >/dev/null
cmake --build "$build" -j"$jobs"

reports="$build/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:check_initialization_order=1:log_path=$reports/asan"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$reports/ubsan"

status=0
(cd "$build" && ctest --output-on-failure -j"$jobs" --output-junit ctest-junit.xml) || status=$?
if [ -n "$(ls -A "$reports")" ]; then
  echo "sanitizer reports:" >&2
  for f in "$reports"/*; do
    echo "== $f" >&2
    cat "$f" >&2
  done
  status=1
fi
exit "$status"
