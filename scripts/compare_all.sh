#!/usr/bin/env bash
# Compares two builds of docbase on the whole comparison set
# (scripts/compare_builds.sh for each part):
#   - the sample (examples/sample) and the input of every golden fixture
#     (tests/e2e/golden/*/txt_in);
#   - every collection of the bad-input test (written by scripts/bad_inputs.py);
#   - the name cases of the text road (scripts/name_cases.py) and the sample
#     under a refused program name;
#   - 20 generated collections (scripts/gen_collections.py, seed $SEED, 1 by
#     default);
#   - the sample and two generated collections with --group-size auto, 2, 3
#     and 5 and with --block-lines 7;
#   - with BIG=1 also Brown (with those options too), ten times Brown and the
#     synthetic 10 MB collection, from $DATA (default bench/data; made there
#     by bench/collections.sh; syn10 is made in the temporary folder when
#     missing). Ten times Brown takes minutes and 11 GB of disk.
#
#   scripts/compare_all.sh REF_EXE NEW_EXE
#
# Status 0 when everything is the same, 1 when anything differs.
set -uo pipefail
[ $# -eq 2 ] || { sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
ref=$1 new=$2
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
data=${DATA:-$root/bench/data}
seed=${SEED:-1}

work=$(mktemp -d "${TMPDIR:-/tmp}/compare_all.XXXXXX") || exit 2
trap '[ "${KEEP:-0}" = 1 ] && echo "kept: $work" >&2 || rm -rf -- "$work"' EXIT
trap 'exit 130' INT TERM

status=0
started=$SECONDS
part() {
  local title=$1 t0=$SECONDS
  shift
  echo "== $title"
  "$here/compare_builds.sh" "$@" || status=1
  echo "   ($((SECONDS - t0)) s)"
}

python3 "$here/bad_inputs.py" "$work/bad" || exit 2
python3 "$here/gen_collections.py" "$work/gen" 20 "$seed" || exit 2

part "sample and golden fixtures" "$ref" "$new" "$root/examples/sample/txt_in" "$root"/tests/e2e/golden/*/txt_in
part "bad inputs" "$ref" "$new" "$work/bad"/*
python3 "$here/name_cases.py" "$work/names" || exit 2
part "name cases" "$ref" "$new" "$work/names"/*
part "refused program name" --opts "--program-name plain.exe" "$ref" "$new" "$root/examples/sample/txt_in"
part "generated collections (seed $seed)" "$ref" "$new" "$work/gen"/c*

small=("$root/examples/sample/txt_in" "$work/gen/c01" "$work/gen/c03")
big=()
if [ "${BIG:-0}" = 1 ]; then
  if [ -d "$data/brown" ]; then
    big=("$data/brown")
  else
    echo "== no $data/brown (bench/collections.sh makes it): skipped"
  fi
fi
for o in "--group-size auto" "--group-size 2" "--group-size 3" "--group-size 5" "--block-lines 7"; do
  part "options $o" --opts "$o" "$ref" "$new" "${small[@]}" "${big[@]}"
done

if [ "${BIG:-0}" = 1 ]; then
  large=()
  for c in brown brown10 syn10; do
    if [ -d "$data/$c" ]; then
      large+=("$data/$c")
    elif [ "$c" = syn10 ]; then
      python3 "$root/bench/collections.py" synthetic "$work/syn10" 10 200 && large+=("$work/syn10")
    else
      echo "== no $data/$c (bench/collections.sh makes it): skipped"
    fi
  done
  [ ${#large[@]} -eq 0 ] || part "large collections" "$ref" "$new" "${large[@]}"
fi

echo "== all done in $((SECONDS - started)) s: $([ "$status" = 0 ] && echo same || echo DIFFERENCES)"
exit "$status"
