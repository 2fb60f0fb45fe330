#!/usr/bin/env bash
# Cross-builds docbase for 64-bit Windows with MinGW-w64
# (cmake/mingw-w64.cmake) in build/windows: RelWithDebInfo (-O2; -O3 makes
# GCC 12 warn wrongly of overlapping copies in the tests), warnings as errors,
# and the tests too when the GoogleTest sources are there
# (DOCBASE_GTEST_SOURCE, default /usr/src/googletest). scripts/test_windows.sh
# and scripts/package.sh both build here with these settings, so docbase.exe
# is built once for both; the package strips its debugging information.
#
#   scripts/windows_build.sh [TARGET...]    (default: everything)
#
# Needs (Debian/Ubuntu): g++-mingw-w64-x86-64, cmake, ninja-build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cross="$root/build/windows"
gtest_src=${DOCBASE_GTEST_SOURCE:-/usr/src/googletest}

command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1 ||
  { echo "windows_build.sh: MinGW-w64 is missing (apt-get install g++-mingw-w64-x86-64)" >&2; exit 1; }
tests=(-DDOCBASE_TESTS=OFF)
if [ -f "$gtest_src/CMakeLists.txt" ]; then
  tests=(-DDOCBASE_TESTS=ON -DDOCBASE_GTEST_SOURCE="$gtest_src")
fi
cmake -S "$root" -B "$cross" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DDOCBASE_WERROR=ON \
  "${tests[@]}" >/dev/null
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build "$cross" -j2 "${targets[@]}"
