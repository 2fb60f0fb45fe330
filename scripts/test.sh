#!/usr/bin/env bash
# Builds docbase with its tests and runs every test: the unit and end-to-end
# tests (CTest), the browser tests on the sample's document base, the whole
# suite again under AddressSanitizer and UndefinedBehaviorSanitizer, and the
# Windows build under Wine. `.ci/run` installs what they need.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/test"
echo "== unit and end-to-end tests"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDOCBASE_WERROR=ON >/dev/null
cmake --build "$build" -j2
(cd "$build" && ctest --output-on-failure -j2)
echo "== browser tests"
DOCBASE_BUILD_DIR="$build" bash "$root/scripts/test_browser.sh"
echo "== sanitizers"
bash "$root/scripts/test_sanitize.sh"
echo "== Windows build under Wine"
bash "$root/scripts/test_windows.sh"
