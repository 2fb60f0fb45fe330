#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time,
# starting from its seed corpus under fuzz/corpus/<target>/. New inputs go
# to a working corpus in the build folder (the seeds stay as they are);
# crashing inputs go to <build>/artifacts/<target>/. Prints a table of what
# each target did; the status is 1 when any target crashed.
#
# usage: fuzz/run_fuzzers.sh [SECONDS_PER_TARGET] [TARGET...]
#   SECONDS_PER_TARGET  default 60
#   TARGET              record_line line_reader word_cut page_line text_encoding
#                       (default all)
# environment: FUZZ_BUILD_DIR (default build/fuzz), FUZZ_CXX (default
# clang++-14, else clang++), FUZZ_JOBS (build jobs, default 2)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
targets=("$@")
if [ "${#targets[@]}" -eq 0 ]; then
  targets=(record_line line_reader word_cut page_line text_encoding)
fi
build=${FUZZ_BUILD_DIR:-$root/build/fuzz}
cxx=${FUZZ_CXX:-$(command -v clang++-14 || command -v clang++ || true)}
if [ -z "$cxx" ]; then
  echo "fuzz: clang++ not found (apt-get install clang-14)" >&2
  exit 2
fi

cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
cmake --build "$build" -j"${FUZZ_JOBS:-2}"

status=0
summary=()
for t in "${targets[@]}"; do
  exe="$build/${t}_fuzzer"
  work="$build/corpus/$t"
  artifacts="$build/artifacts/$t"
  mkdir -p "$work" "$artifacts"
  log="$build/$t.log"
  echo "== $t: ${seconds}s"
  rc=0
  "$exe" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" \
    "$work" "$root/fuzz/corpus/$t" >"$log" 2>&1 || rc=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
  found=$(find "$artifacts" -type f | wc -l)
  if [ "$rc" -ne 0 ]; then
    status=1
    tail -n 30 "$log"
  fi
  summary+=("$(printf '%-12s %8s %12s %8s %8s %6s' "$t" "$seconds" "${runs:-?}" \
    "${cov:-?}" "$(find "$work" -type f | wc -l)" "$found")")
done

echo
printf '%-12s %8s %12s %8s %8s %6s\n' target seconds runs coverage corpus crashes
for line in "${summary[@]}"; do echo "$line"; done
exit "$status"
