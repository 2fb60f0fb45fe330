#!/usr/bin/env bash
# What a user sees of docbase runs on a fixed set of collections, recorded
# once (hashes of the pages, not the pages) and checked against every build:
# the sample and four generated collections (scripts/gen_collections.py,
# seed 7, made afresh for each check), the sample again with
# --group-size auto --page-bytes 20000, the name cases of the text road
# (scripts/name_cases.py: blanks, letter-case twins, page.txt, f_promote.txt,
# ".txt" twice, a text that cannot be read, empty texts, only a folder, 5,000
# tiny texts), and the sample under a program name that is refused.
#
#   tests/sameness/run.sh record EXE   writes tests/sameness/expected/ anew
#                                      (EXE: the build that is the reference)
#   tests/sameness/run.sh check EXE    compares a run of EXE with it (CTest)
#
# Status 0 when all is the same, 1 when anything differs, 77 (skipped) when
# there is no python3.
set -euo pipefail
[ $# -eq 2 ] && { [ "$1" = record ] || [ "$1" = check ]; } ||
  { sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
mode=$1 exe=$2
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
expected="$here/expected"
command -v python3 >/dev/null || { echo "no python3: skipped"; exit 77; }

gen=$(mktemp -d "${TMPDIR:-/tmp}/sameness.XXXXXX")
trap 'rm -rf -- "$gen"' EXIT
python3 "$root/scripts/gen_collections.py" "$gen" 4 7
python3 "$root/scripts/name_cases.py" "$gen/names"
if [ "$mode" = record ]; then
  rm -rf -- "$expected"
  mkdir -p -- "$expected"
fi

status=0
compare() { bash "$root/scripts/compare_builds.sh" "$@" || status=1; }
compare "--$mode" "$expected" "$exe" "$root/examples/sample/txt_in" "$gen"/c0[1-4]
compare --opts "--group-size auto --page-bytes 20000" "--$mode" "$expected" "$exe" \
  "$root/examples/sample/txt_in"
compare "--$mode" "$expected" "$exe" "$gen"/names/*
compare --opts "--program-name plain.exe" "--$mode" "$expected" "$exe" \
  "$root/examples/sample/txt_in"

# Every recorded collection was checked.
if [ "$mode" = check ]; then
  recorded=$(cd "$expected" && ls | sort | paste -sd' ')
  want=$( (printf '%s\n' c01 c02 c03 c04 sample sample@group-size_auto_page-bytes_20000 \
              sample@program-name_plain.exe; ls "$gen/names") | sort | paste -sd' ')
  if [ "$recorded" != "$want" ]; then
    echo "recorded: $recorded; checked: $want"
    status=1
  fi
fi
exit "$status"
