#!/usr/bin/env bash
# Runs the browser tests: builds docbase (Release), makes a document base from
# a copy of the bundled sample in a temporary folder and clicks through it in
# headless Chromium. Installs nothing: it needs /usr/bin/chromium (Debian's
# package chromium) and tests/browser/node_modules (npm ci there), and fails
# when either is missing.
#   DOCBASE_HTM_OUT=DIR   test that document base instead of making one
#   DOCBASE_BUILD_DIR=DIR build docbase there (default build/release)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

if [ ! -x /usr/bin/chromium ]; then
  echo "browser tests: /usr/bin/chromium is missing (apt-get install -y chromium)" >&2
  exit 1
fi
if [ ! -d "$root/tests/browser/node_modules/playwright-core" ]; then
  echo "browser tests: playwright-core is missing (cd tests/browser && npm ci)" >&2
  exit 1
fi

if [ -z "${DOCBASE_HTM_OUT:-}" ]; then
  build="${DOCBASE_BUILD_DIR:-$root/build/release}"
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDOCBASE_TESTS=OFF >/dev/null
  fi
  cmake --build "$build" -j2 --target docbase
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  mkdir "$work/base"
  cp -r "$root/examples/sample/txt_in" "$work/base/"
  if ! "$build/docbase" -C "$work/base" --yes --address "" </dev/null >"$work/run.log" 2>&1; then
    cat "$work/run.log" >&2
    echo "browser tests: docbase failed on the sample" >&2
    exit 1
  fi
  export DOCBASE_HTM_OUT="$work/base/htm_out"
fi

cd "$root/tests/browser"
node --test
