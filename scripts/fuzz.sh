#!/usr/bin/env bash
# Runs every libFuzzer target for a bounded time (60 s each unless given):
# see fuzz/run_fuzzers.sh for the arguments.
set -euo pipefail
exec bash "$(cd "$(dirname "$0")/.." && pwd)/fuzz/run_fuzzers.sh" "$@"
