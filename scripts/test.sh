#!/usr/bin/env bash
# Builds docbase with its tests and runs every test: the unit and end-to-end
# tests (CTest), then the browser tests on the sample's document base.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/test"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDOCBASE_WERROR=ON >/dev/null
cmake --build "$build" -j2
(cd "$build" && ctest --output-on-failure -j2)
DOCBASE_BUILD_DIR="$build" bash "$root/scripts/test_browser.sh"
