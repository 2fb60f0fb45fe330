#!/usr/bin/env bash
# Sets up what the tests need (scripts/setup.sh), builds docbase with its
# tests and runs every test: the unit and end-to-end tests (CTest), the
# packages (scripts/package.sh into dist/, checked by scripts/test_packages.sh
# and, the Windows one, under Wine), the browser tests on the sample's
# document base, the whole suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the Windows build under Wine. Its last line
# names the tests that skipped themselves.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/test"
sanitize_build=${SANITIZE_BUILD_DIR:-$root/build/sanitize}
windows_build="$root/build/windows"

bash "$root/scripts/setup.sh"

# Each CTest run writes its results as JUnit XML into its build folder;
# stale ones must not count.
junit=ctest-junit.xml
rm -f "$build/$junit" "$sanitize_build/$junit" "$windows_build/$junit"
# The package checks that skipped themselves, one a line.
packages_skipped="$root/build/packages-skipped.txt"
rm -f "$packages_skipped"

# The tests that skipped themselves in the CTest run of build folder $1,
# one a line as "name ($2)".
skipped_in() {
  [ -f "$1/$junit" ] || return 0
  { grep -oE '<testcase name="[^"]*".*status="notrun"' "$1/$junit" || true; } |
    sed -E "s/^<testcase name=\"([^\"]*)\".*/\\1 ($2)/"
}
summary() {
  local status=$? list
  # A failing step here must not turn a passing run into a failing one.
  set +e
  list=$( { skipped_in "$build" "native"; skipped_in "$sanitize_build" "sanitizers";
            skipped_in "$windows_build" "Wine"; cat "$packages_skipped" 2>/dev/null || true; } |
          paste -sd, - | sed 's/,/, /g')
  [ "$status" -eq 0 ] || echo "test.sh: FAILED (status $status)"
  echo "skipped tests: ${list:-none}"
}
trap summary EXIT

echo "== unit and end-to-end tests"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDOCBASE_WERROR=ON >/dev/null
cmake --build "$build" -j2
(cd "$build" && ctest --output-on-failure -j2 --output-junit "$junit")
echo "== packages"
bash "$root/scripts/package.sh"
status=0
bash "$root/scripts/test_packages.sh" "$build/docbase" || status=$?
if [ "$status" -eq 77 ]; then
  echo "installing the .deb (packages)" >"$packages_skipped"
elif [ "$status" -ne 0 ]; then
  exit "$status"
fi
echo "== browser tests"
DOCBASE_BUILD_DIR="$build" bash "$root/scripts/test_browser.sh"
echo "== sanitizers"
SANITIZE_BUILD_DIR="$sanitize_build" bash "$root/scripts/test_sanitize.sh"
echo "== Windows build under Wine"
# The Windows package is checked here, where Wine is set up.
bash "$root/scripts/test_windows.sh" "$root"/dist/docbase-*-windows-x86_64.zip
