#!/usr/bin/env bash
# Memory and time of texts that a hostile user could write: peak resident
# memory (/usr/bin/time -v) and wall time of one run each, in one table.
#
#   bench/memory.sh [EXE]     (default: build/release/docbase)
#
# wall_s is the run's wall time, cpu_s its user and system time (steadier on
# a shared machine), awi_s the all-words index phase (--stats). ONLY="a b"
# runs the rows named a and b only.
#
#   keynames       one text of 3,000,000 words "zid99999999" (each holds the
#                  text of a key that does not exist), ten a line
#   keynames-auto  the same under --group-size auto
#   oneword-auto   one text of 3,000,000 times "zzz" under --group-size auto
#   tiny-g2        30,000 texts of one line, --group-size 2
#   naming-g2      20,000 texts, each "aaa" and a line of twenty "xid00000000"
#                  (which names key 0), --group-size 2
#   plain-g2       the same texts with "xid0000000" (names nothing)
#   brown, brown10, syn100   from bench/data, when there ($COLLECTIONS
#                  names others; empty for none)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
exe=${1:-$root/build/release/docbase}
work="$root/bench/work/memory"
data="$root/bench/data"
mkdir -p "$work"

make_collection() {
  local name=$1 dir="$work/in-$1"
  [ -d "$dir" ] && return
  mkdir -p "$dir"
  case $name in
    keynames) python3 -c "
import sys
line = ' '.join(['zid99999999'] * 10) + '\r\n'
sys.stdout.write(line * 300000)" > "$dir/a.txt" ;;
    oneword) python3 -c "
import sys
line = ' '.join(['zzz'] * 10) + '\r\n'
sys.stdout.write(line * 300000)" > "$dir/a.txt" ;;
    tiny) python3 -c "
for i in range(30000):
    open('$dir/t%05d.txt' % i, 'w').write('word%d tiny text\r\n' % (i % 500))" ;;
    naming|plain) python3 -c "
w = 'xid00000000' if '$name' == 'naming' else 'xid0000000'
body = 'aaa\r\n' + ' '.join([w] * 20) + '\r\n'
for i in range(20000):
    open('$dir/t%05d.txt' % i, 'w').write(body)" ;;
  esac
}

# run NAME INPUT OPTIONS...: one run, prints a table row.
run() {
  local name=$1 input=$2
  shift 2
  local dir="$work/run"
  rm -rf "$dir"; mkdir -p "$dir"; cp -r "$input" "$dir/txt_in"
  local t0 t1
  t0=$(date +%s.%N)
  /usr/bin/time -v -o "$work/time.txt" "$exe" -C "$dir" --yes --address "" --stats "$@" \
    </dev/null >/dev/null 2>"$work/stats.txt"
  t1=$(date +%s.%N)
  local mem wall cpu awi
  mem=$(awk '/Maximum resident/ {printf "%.0f", $6/1024}' "$work/time.txt")
  cpu=$(awk '/User time|System time/ {s += $NF} END {printf "%.2f", s}' "$work/time.txt")
  wall=$(echo "$t1 - $t0" | bc -l)
  awi=$(awk '$1=="all-words" {print $3}' "$work/stats.txt")
  printf '%-14s %-22s %9.2f %9s %9s %9s\n' "$name" "$*" "$wall" "$cpu" "$mem" "${awi:--}"
  rm -rf "$dir"
}

printf '%-14s %-22s %9s %9s %9s %9s\n' collection options wall_s cpu_s peak_MiB awi_s
for c in keynames oneword tiny naming plain; do make_collection "$c"; done
want() { [ -z "${ONLY:-}" ] || [[ " $ONLY " == *" $1 "* ]]; }
want keynames && run keynames "$work/in-keynames"
want keynames-auto && run keynames-auto "$work/in-keynames" --group-size auto
want oneword-auto && run oneword-auto "$work/in-oneword" --group-size auto
want tiny-g2 && run tiny-g2 "$work/in-tiny" --group-size 2
want naming-g2 && run naming-g2 "$work/in-naming" --group-size 2
want plain-g2 && run plain-g2 "$work/in-plain" --group-size 2
for c in ${COLLECTIONS-brown brown10 syn100}; do
  if [ -d "$data/$c" ] && want "$c"; then run "$c" "$data/$c"; fi
done
exit 0
