#!/usr/bin/env bash
# Pages in the browser: how long headless Chromium and Firefox ESR take to
# open the key-word index pages (i_N.htm), search pages (s_N.htm), all-words
# index pages (index*.htm) and the contents page of a document base, beside a
# reference page loaded in the same run, and to follow a link of the
# all-words index to its entry (bench/browser_load.js prints the tables).
#
#   bench/browser_load.sh [OPTIONS] HTM_OUT
#       measures the pages of an existing document base
#   bench/browser_load.sh [OPTIONS] COLLECTION [DOCBASE_OPTION...]
#       builds docbase (Release), makes the collection (brown, brown10,
#       syn1, syn10, syn100; see bench/collections.sh), runs docbase on it
#       RUNS times without and, when given, with DOCBASE_OPTIONs (e.g.
#       --group-size auto), reports the median whole-run wall time of each
#       and measures the pages of the last run of each
#   OPTIONS: --top N (only the N largest pages of each kind), --timeout S
#       (per page, default 60), --repeat N (loads per page, median), --no-follow,
#       --engine chromium|firefox|both (default both)
#   RUNS=5 by default.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
data="$root/bench/data"
work="$root/bench/work"
build="$root/build/release"
runs=${RUNS:-5}

measure_opts=()
while [ $# -gt 0 ]; do
  case "$1" in
    --top|--timeout|--repeat|--engine) measure_opts+=("$1" "$2"); shift 2 ;;
    --no-follow) measure_opts+=("$1"); shift ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] || { sed -n '2,19p' "$0" >&2; exit 2; }
target=$1
shift

measure() { node "$root/bench/browser_load.js" "${measure_opts[@]}" "$1"; }

if [ -f "$target/index.htm" ]; then
  measure "$target"
  exit
fi

mkdir -p "$data" "$work"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDOCBASE_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target docbase >/dev/null
exe="$build/docbase"
. "$root/bench/collections.sh"
collection "$target"

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
now() { date +%s.%N; }

# Runs docbase $runs times with the given options; prints the median wall
# time and leaves the last run's document base in $dir.
whole_runs() {
  local walls=() t0 t1
  for r in $(seq "$runs"); do
    rm -rf "$dir"; mkdir -p "$dir"; cp -r "$data/$target" "$dir/txt_in"
    sync
    t0=$(now)
    "$exe" -C "$dir" --yes --address "" "$@" </dev/null >/dev/null 2>&1
    t1=$(now)
    walls+=("$(echo "$t1 - $t0" | bc -l)")
  done
  printf '%s\n' "${walls[@]}" | median
}

modes=(default)
[ $# -gt 0 ] && modes+=(options)
declare -A wall size
for mode in "${modes[@]}"; do
  dir="$work/browser-$target-$mode"
  if [ "$mode" = default ]; then wall[$mode]=$(whole_runs); else wall[$mode]=$(whole_runs "$@"); fi
  size[$mode]=$(du -sm "$dir/htm_out" | cut -f1)
done

echo "## $target: whole run (median of $runs)"
echo
echo "| options | wall s | htm_out MB |"
echo "|---|---:|---:|"
echo "| (none) | $(printf '%.2f' "${wall[default]}") | ${size[default]} |"
[ $# -gt 0 ] && echo "| $* | $(printf '%.2f' "${wall[options]}") | ${size[options]} |"
for mode in "${modes[@]}"; do
  echo
  if [ "$mode" = default ]; then echo "## $target: pages, no options"; else echo "## $target: pages, $*"; fi
  echo
  measure "$work/browser-$target-$mode/htm_out"
done
