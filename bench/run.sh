#!/usr/bin/env bash
# Benchmark: builds docbase (Release), makes the collections and runs docbase
# --yes on each, three times, printing one table: words, pages, median wall
# time, peak memory, bytes written, peak working files, wall time over the
# `cp -r htm_out` time of the same run, the indexing phases (extraction to
# keyed occurrences) over `LC_ALL=C sort` of the same records as text, and
# the files opened and deleted per text (strace -f -c of one more run, when
# strace is there). EXE=PATH measures another build of docbase instead.
#
#   bench/run.sh [brown] [brown10] [syn1] [syn10] [syn100] [tiny20k]   (default: brown)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
data="$root/bench/data"
work="$root/bench/work"
build="$root/build/release"
runs=${RUNS:-3}
mkdir -p "$data" "$work"
command -v /usr/bin/time >/dev/null || { apt-get install -y -q time >/dev/null; }

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDOCBASE_TESTS=OFF -DDOCBASE_BENCH=ON >/dev/null
cmake --build "$build" -j2 --target docbase dump_records >/dev/null
exe=${EXE:-$build/docbase}

. "$root/bench/collections.sh"

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
now() { date +%s.%N; }

printf '%-8s %-8s %10s %6s %9s %9s %12s %9s %8s %9s %9s %8s %8s %8s\n' collection sort words pages wall_s peak_MiB written_MB work_MB x_cp_r index_s x_sort ptx_s open_pt del_pt
for name in "${@:-brown}"; do
  collection "$name"
  for mode in default; do
    opts=()
    dir="$work/$name-$mode"
    # One run that keeps its working files gives the numbered pages, whose
    # word records are written as text to time LC_ALL=C sort on them.
    rm -rf "$dir"; mkdir -p "$dir"; cp -r "$data/$name" "$dir/txt_in"
    "$exe" -C "$dir" --yes --address "" --keep-work "${opts[@]}" </dev/null >/dev/null 2>&1
    # (A build before the page store leaves no wrd_24/pages.idx: no records.)
    "$build/bench/dump_records" "$dir" "$work/records.txt" || : >"$work/records.txt"
    words=$(wc -l < "$work/records.txt")
    pages=$(ls "$dir/htm_out" | grep -c '^page_')
    s0=$(now); LC_ALL=C sort "$work/records.txt" -o "$work/sorted.txt"; s1=$(now)
    sort_s=$(echo "$s1 - $s0" | bc -l)
    rm -f "$work/records.txt"
    # GNU ptx (a permuted-index concordance of the same texts) as a reference.
    p0=$(now); LC_ALL=C ptx -A -S '' "$data/$name"/* >/dev/null 2>&1 || true; p1=$(now)
    ptx_s=$(echo "$p1 - $p0" | bc -l)
    rm -f "$work/sorted.txt"
    # Files opened and deleted per text, counted by the system.
    open_pt=-1 del_pt=-1
    if command -v strace >/dev/null; then
      rm -rf "$dir"; mkdir -p "$dir"; cp -r "$data/$name" "$dir/txt_in"
      strace -f -c -o "$work/strace.txt" -e trace=open,openat,unlink,unlinkat \
        "$exe" -C "$dir" --yes --address "" "${opts[@]}" </dev/null >/dev/null 2>&1
      texts=$(ls "$data/$name" | wc -l)
      open_pt=$(awk -v n="$texts" '$NF ~ /^open/ {s+=$4} END {printf "%.2f", s/n}' "$work/strace.txt")
      del_pt=$(awk -v n="$texts" '$NF ~ /^unlink/ {s+=$4} END {printf "%.2f", s/n}' "$work/strace.txt")
    fi
    walls=(); mems=(); ratios=(); idx=(); written=0; work_mb=0
    for r in $(seq "$runs"); do
      rm -rf "$dir"; mkdir -p "$dir"; cp -r "$data/$name" "$dir/txt_in"
      sync
      t0=$(now)
      /usr/bin/time -v -o "$work/time.txt" "$exe" -C "$dir" --yes --address "" --stats "${opts[@]}" </dev/null >/dev/null 2>"$work/stats.txt"
      t1=$(now)
      wall=$(echo "$t1 - $t0" | bc -l)
      mem=$(awk '/Maximum resident/ {print int($6/1024)}' "$work/time.txt")
      written=$(awk '$1=="total" {print int($4/1000000)}' "$work/stats.txt")
      work_mb=$(awk '$1=="total" {print int($5/1000000)}' "$work/stats.txt")
      index=$(awk '$1=="word" && ($2=="extraction" || $2=="sort") {s+=$3} $1=="keying" {s+=$2} END {print s}' "$work/stats.txt")
      rm -rf "$work/copy"
      c0=$(now); cp -r "$dir/htm_out" "$work/copy"; c1=$(now)
      cp_s=$(echo "$c1 - $c0" | bc -l)
      rm -rf "$work/copy"
      walls+=("$wall"); mems+=("$mem"); idx+=("$index")
      ratios+=("$(echo "$wall / $cp_s" | bc -l)")
    done
    wall=$(printf '%s\n' "${walls[@]}" | median)
    mem=$(printf '%s\n' "${mems[@]}" | sort -n | tail -1)
    ratio=$(printf '%s\n' "${ratios[@]}" | median)
    index=$(printf '%s\n' "${idx[@]}" | median)
    printf '%-8s %-8s %10d %6d %9.2f %9d %12d %9d %8.1f %9.2f %9.1f %8.2f %8s %8s\n' "$name" "$mode" "$words" "$pages" "$wall" "$mem" "$written" "$work_mb" "$ratio" "$index" "$(echo "$index / $sort_s" | bc -l)" "$ptx_s" "$open_pt" "$del_pt"
    rm -rf "$dir"
  done
done
