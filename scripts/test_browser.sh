#!/usr/bin/env bash
# Runs the browser tests: builds docbase (Release), makes document bases from
# copies of the bundled sample in a temporary folder (as it is, in page groups
# of 2, in page groups of 2 with the large pages cut into blocks, and with
# --group-size auto at a budget small enough for groups of 2 and an all-words
# index in parts, which has the word finder; one with a chosen highlight
# colour and size and no occurrence blocks), and from generated texts of a
# vocabulary large enough for several words files with --word-finder, and
# clicks through each, opened from disk, in headless Chromium and headless
# Firefox ESR: every test file runs its cases in both. Installs nothing: it
# needs /usr/bin/chromium and /usr/bin/firefox-esr (Debian's packages chromium
# and firefox-esr) and tests/browser/node_modules (npm ci there), and fails
# when one is missing.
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
  "finder_words|--word-finder --block-lines 1000|finder.test.js"
  "chosen_look|--group-size 2 --highlight-color forestgreen --highlight-size 200% --find-word no|look.test.js"
)
status=0
for entry in "${bases[@]}"; do
  name=${entry%%|*}
  rest=${entry#*|}
  read -r -a opts <<<"${rest%%|*}"
  read -r -a files <<<"${rest#*|}"
  mkdir "$work/$name"
  if [ "$name" = finder_words ]; then
    # 24,000 distinct words of four letters or more, some capitalised, some
    # with a letter beyond ASCII, in three texts.
    python3 - "$work/$name/txt_in" <<'EOF'
import os, sys
folder = sys.argv[1]
os.makedirs(folder)
def word(i):
    n, s = (i * 7919) % 456976, ''
    for _ in range(4):
        s, n = chr(97 + n % 26) + s, n // 26
    if i % 7 == 0: s = s.capitalize()
    if i % 11 == 0: s += '\u010d'
    return s
for t in range(3):
    ws = [word(i) for i in range(t * 8000, (t + 1) * 8000)]
    with open(os.path.join(folder, 'words_%d.txt' % t), 'w', encoding='utf-8') as f:
        for at in range(0, len(ws), 10):
            f.write(' '.join(ws[at:at + 10]) + '\n')
EOF
  else
    cp -r "$root/examples/sample/txt_in" "$work/$name/"
  fi
  if ! "$build/docbase" -C "$work/$name" --yes --address "" "${opts[@]}" </dev/null >"$work/$name.log" 2>&1; then
    cat "$work/$name.log" >&2
    echo "browser tests: docbase failed on the sample ($name)" >&2
    exit 1
  fi
  echo "== document base: $name ${opts[*]}"
  blocks=0
  finder=0
  case "$name" in *blocks*) blocks=1 ;; auto*) blocks=some finder=1 ;; finder*) finder=1 ;; esac
  if ! (cd "$root/tests/browser" &&
        DOCBASE_HTM_OUT="$work/$name/htm_out" DOCBASE_EXPECT_BLOCKS=$blocks \
        DOCBASE_EXPECT_FINDER=$finder node --test "${files[@]}"); then
    status=1
  fi
done
exit $status
