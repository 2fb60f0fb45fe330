#!/usr/bin/env bash
# Runs the browser tests: builds docbase (Release), makes document bases from
# copies of the bundled sample in a temporary folder (as it is, in page groups
# of 2, in page groups of 2 with the large pages cut into blocks, and with
# --group-size auto at a budget small enough for groups of 2 and an all-words
# index in parts; and one with a chosen highlight colour and size and no
# occurrence blocks) and clicks through each, opened from disk, in headless
# Chromium and headless Firefox ESR: every test file runs its cases in both.
# Installs nothing: it needs /usr/bin/chromium and /usr/bin/firefox-esr
# (Debian's packages chromium and firefox-esr) and tests/browser/node_modules
# (npm ci there), and fails when one is missing.
#   DOCBASE_HTM_OUT=DIR   test that document base instead of making them
#                         (DOCBASE_EXPECT_BLOCKS=1 when it has blocks)
#   DOCBASE_BROWSERS=LIST the engines, comma-separated (default
#                         chromium,firefox)
#   DOCBASE_BUILD_DIR=DIR build docbase there (default build/release)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

for browser in chromium:chromium firefox-esr:firefox; do
  exe=/usr/bin/${browser%%:*}
  case ",${DOCBASE_BROWSERS:-chromium,firefox}," in *",${browser#*:},"*) ;; *) continue ;; esac
  if [ ! -x "$exe" ]; then
    echo "browser tests: $exe is missing (apt-get install -y ${browser%%:*})" >&2
    exit 1
  fi
done
if [ ! -d "$root/tests/browser/node_modules/puppeteer-core" ]; then
  echo "browser tests: puppeteer-core is missing (cd tests/browser && npm ci)" >&2
  exit 1
fi

if [ -n "${DOCBASE_HTM_OUT:-}" ]; then
  cd "$root/tests/browser"
  exec node --test
fi

build="${DOCBASE_BUILD_DIR:-$root/build/release}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDOCBASE_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j2 --target docbase
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# name, the options of its run, and the test files (empty: all of them); a
# base made with chosen output parameters is checked for its highlight only
bases=(
  "sample||"
  "groups_of_2|--group-size 2|"
  "groups_of_2_blocks|--group-size 2 --block-lines 5|"
  "auto_parts|--group-size auto --page-bytes 20000|"
  "chosen_look|--group-size 2 --highlight-color forestgreen --highlight-size 200% --find-word no|look.test.js"
)
status=0
for entry in "${bases[@]}"; do
  name=${entry%%|*}
  rest=${entry#*|}
  read -r -a opts <<<"${rest%%|*}"
  read -r -a files <<<"${rest#*|}"
  mkdir "$work/$name"
  cp -r "$root/examples/sample/txt_in" "$work/$name/"
  if ! "$build/docbase" -C "$work/$name" --yes --address "" "${opts[@]}" </dev/null >"$work/$name.log" 2>&1; then
    cat "$work/$name.log" >&2
    echo "browser tests: docbase failed on the sample ($name)" >&2
    exit 1
  fi
  echo "== document base: $name ${opts[*]}"
  blocks=0
  case "$name" in *blocks*) blocks=1 ;; auto*) blocks=some ;; esac
  if ! (cd "$root/tests/browser" &&
        DOCBASE_HTM_OUT="$work/$name/htm_out" DOCBASE_EXPECT_BLOCKS=$blocks node --test "${files[@]}"); then
    status=1
  fi
done
exit $status
