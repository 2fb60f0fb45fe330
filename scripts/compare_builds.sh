#!/usr/bin/env bash
# Shows that two builds of docbase do the same thing for a user: runs both on
# each collection of texts and compares what a user sees of a run.
#
#   scripts/compare_builds.sh [--opts "OPTIONS"] REF_EXE NEW_EXE COLLECTION...
#   scripts/compare_builds.sh [--opts "OPTIONS"] --record DIR EXE COLLECTION...
#   scripts/compare_builds.sh [--opts "OPTIONS"] --check DIR EXE COLLECTION...
#
# A COLLECTION is a folder of texts; it becomes txt_in of a fresh program
# folder for each run (under a temporary folder, removed unless KEEP=1; TMPDIR
# chooses where). Each run is `EXE -C PROG --yes --address "" OPTIONS
# </dev/null`. Compared, per collection:
#   - the exit status, standard output and standard error (the paths of the
#     executable and of the program folder masked);
#   - htm_out: the same names, every file byte for byte once the date and
#     time lines are masked (cmp, streamed: no file is read into memory);
#   - the end state of the program folder: the names of every entry left
#     outside htm_out and txt_in, and the content of the marker .docbase;
#     txt_in byte for byte the collection;
#   - dir_01.txt there in both runs or in neither (part of the end state); a
#     difference in its content is only a note (it lists a working folder).
# One line per collection: `same  NAME (N files, B bytes)` (the files and
# bytes of htm_out) or `DIFF  NAME: what differs` and a few lines of detail.
# The status is 1 when anything differs, 2 on a usage error.
#
# --record DIR writes the masked results of EXE into DIR/NAME/ (NAME is the
# collection's folder name, followed by "@" and the options when there are
# any): the options, the exit status, both transcripts, the collection's and
# txt_in's file hashes, a manifest of htm_out (size and sha256 of each masked
# file) and the end state; no page is kept whole. --check DIR compares a run
# of EXE with what was recorded there, in the same terms.
set -uo pipefail
export LC_ALL=C

usage() {
  sed -n '2,7p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

opts=""
mode=compare
record_dir=""
while [ $# -gt 0 ]; do
  case "$1" in
    --opts) [ $# -ge 2 ] || usage; opts=$2; shift 2 ;;
    --record|--check) [ $# -ge 2 ] || usage; mode=${1#--}; record_dir=$2; shift 2 ;;
    -h|--help) usage ;;
    --) shift; break ;;
    -*) echo "compare_builds.sh: unknown option $1" >&2; usage ;;
    *) break ;;
  esac
done
if [ "$mode" = compare ]; then
  [ $# -ge 3 ] || usage
  ref_exe=$1 new_exe=$2
  shift 2
else
  [ $# -ge 2 ] || usage
  ref_exe="" new_exe=$1
  shift
fi
read -r -a opt_words <<<"$opts"

absolute_exe() {
  local p
  p=$(readlink -f -- "$1") || p=""
  if [ -z "$p" ] || [ ! -x "$p" ] || [ -d "$p" ]; then
    echo "compare_builds.sh: no executable $1" >&2
    exit 2
  fi
  printf '%s' "$p"
}
new_exe=$(absolute_exe "$new_exe")
[ -z "$ref_exe" ] || ref_exe=$(absolute_exe "$ref_exe")
for c in "$@"; do
  [ -d "$c" ] || { echo "compare_builds.sh: no collection folder $c" >&2; exit 2; }
done
if [ "$mode" = check ] && [ ! -d "$record_dir" ]; then
  echo "compare_builds.sh: no recorded outputs in $record_dir" >&2
  exit 2
fi

tmp=$(mktemp -d "${TMPDIR:-/tmp}/compare_builds.XXXXXX") || exit 2
tmp=$(readlink -f -- "$tmp")
cleanup() {
  if [ "${KEEP:-0}" = 1 ]; then
    echo "kept: $tmp" >&2
  else
    rm -rf -- "$tmp"
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The helpers that need exact bytes: lists of folders with unambiguous names
# and hashes of masked files, and the masking of transcripts.
tool="$tmp/tool.py"
cat >"$tool" <<'PY'
import hashlib, os, re, stat, sys

DATE = re.compile(rb"^(Date \(mm-dd-yy\) = )[0-9]{2}-[0-9]{2}-[0-9]{4}(<br>\r?\n?)$")
TIME = re.compile(rb"^(Time \(h:m:s\)    = )[0-9]{2}:[0-9]{2}:[0-9]{2}(<br>\r?\n?)$")

def esc(name):
    # Printable ASCII stays, every other byte (blanks too) as \xHH.
    return "".join(chr(b) if 0x21 <= b <= 0x7E and b != 0x5C else "\\x%02x" % b for b in name)

def masked_hash(path, mask):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        if not mask:
            for chunk in iter(lambda: f.read(1 << 20), b""):
                h.update(chunk)
        else:
            for line in f:
                if line.startswith(b"Date (") or line.startswith(b"Time ("):
                    line = DATE.sub(rb"\1mm-dd-yyyy\2", line)
                    line = TIME.sub(rb"\1hh:mm:ss\2", line)
                h.update(line)
    return h.hexdigest()

def entries(top, prune):
    # Every entry below top, links not followed, sorted by their bytes.
    out = []
    def walk(rel):
        full = os.path.join(top, rel) if rel else top
        for name in sorted(os.listdir(full)):
            r = os.path.join(rel, name) if rel else name
            st = os.lstat(os.path.join(top, r))
            out.append((r, st))
            if stat.S_ISDIR(st.st_mode) and r not in prune:
                walk(r)
    walk(b"")
    return out

def manifest(args):
    # manifest DIR [--hash] [--mask] [--sizes] [--prune NAME] [--hash-only NAME]
    top = os.fsencode(args[0])
    flags, prune, only = set(), set(), set()
    i = 1
    while i < len(args):
        if args[i] in ("--prune", "--hash-only"):
            (prune if args[i] == "--prune" else only).add(os.fsencode(args[i + 1]))
            i += 2
        else:
            flags.add(args[i])
            i += 1
    out = sys.stdout
    for rel, st in entries(top, prune):
        if stat.S_ISDIR(st.st_mode):
            out.write("dir %s\n" % esc(rel))
        elif stat.S_ISLNK(st.st_mode):
            out.write("link %s -> %s\n" % (esc(rel), esc(os.readlink(os.path.join(top, rel)))))
        elif stat.S_ISREG(st.st_mode):
            fields = ["file"]
            if "--sizes" in flags:
                fields.append(str(st.st_size))
            if "--hash" in flags or rel in only:
                fields.append(masked_hash(os.path.join(top, rel), "--mask" in flags))
            fields.append(esc(rel))
            out.write(" ".join(fields) + "\n")
        else:
            out.write("other %s\n" % esc(rel))

def differing(args):
    # differing A B: the regular files below A (which B holds too) whose
    # bytes differ, each name ended by a NUL; read in pieces, as cmp does.
    a, b = os.fsencode(args[0]), os.fsencode(args[1])
    out = sys.stdout.buffer
    for rel, st in entries(a, set()):
        if not stat.S_ISREG(st.st_mode):
            continue
        pa, pb = os.path.join(a, rel), os.path.join(b, rel)
        same = os.path.getsize(pb) == st.st_size
        if same:
            with open(pa, "rb") as fa, open(pb, "rb") as fb:
                while True:
                    ca, cb = fa.read(1 << 20), fb.read(1 << 20)
                    if ca != cb:
                        same = False
                        break
                    if not ca:
                        break
        if not same:
            out.write(rel + b"\0")

def transcript(args):
    # transcript IN OUT [OLD NEW]...: the longest OLD first.
    with open(args[0], "rb") as f:
        data = f.read()
    pairs = [(os.fsencode(args[i]), os.fsencode(args[i + 1])) for i in range(2, len(args), 2)]
    for old, new in sorted(pairs, key=lambda p: -len(p[0])):
        if old:
            data = data.replace(old, new)
    with open(args[1], "wb") as f:
        f.write(data)

{"manifest": manifest, "differing": differing, "transcript": transcript}[sys.argv[1]](sys.argv[2:])
PY
# (The interpreter itself, not a version manager's shim: it starts often.)
python=$(python3 -c 'import sys; print(sys.executable)') || exit 2
tool() { "$python" "$tool" "$@"; }

# Masks the date and time lines of a page (same length, so sizes stay).
mask_dates() {
  sed -E 's/^(Date \(mm-dd-yy\) = )[0-9]{2}-[0-9]{2}-[0-9]{4}(<br>\r?)$/\1mm-dd-yyyy\2/; s/^(Time \(h:m:s\)    = )[0-9]{2}:[0-9]{2}:[0-9]{2}(<br>\r?)$/\1hh:mm:ss\2/' "$1"
}

# The name of a collection's results: its folder name, with the options.
result_name() {
  local base
  base=$(basename -- "$1")
  [ "$base" != txt_in ] || base=$(basename -- "$(dirname -- "$1")")
  if [ -n "$opts" ]; then
    base="$base@$(printf '%s' "$opts" | sed -E 's/(^| )--?/\1/g; s/[^A-Za-z0-9.=-]+/_/g')"
  fi
  printf '%s' "$base"
}

# run EXE COLLECTION SIDE: runs EXE on a fresh copy of COLLECTION in the
# program folder $tmp/run/prog (the same path for every run), then moves the
# folder to $tmp/SIDE with the masked transcripts and the status beside it.
run() {
  local exe=$1 coll=$2 side=$3 prog="$tmp/run/prog" status=0
  rm -rf -- "$tmp/run" "$tmp/$side"
  mkdir -p -- "$prog/txt_in" "$tmp/$side"
  cp -R --preserve=mode,timestamps -- "$coll/." "$prog/txt_in/" || return 1
  (cd "$tmp/run" && exec "$exe" -C "$prog" --yes --address "" "${opt_words[@]}" \
     </dev/null >"$tmp/$side.out" 2>"$tmp/$side.err") || status=$?
  echo "$status" >"$tmp/$side/status"
  mv -- "$prog" "$tmp/$side/prog"
  local t
  for t in out err; do
    tool transcript "$tmp/$side.$t" "$tmp/$side/std$t" \
      "$prog" "<DIR>" "$exe" "<EXE>" "$(dirname -- "$exe")" "<EXEDIR>" "$tmp" "<TMP>"
    rm -f -- "$tmp/$side.$t"
  done
}

# Facts about one finished run in $tmp/SIDE, as files beside it.
describe() {
  local d="$tmp/$1" prog="$tmp/$1/prog"
  tool manifest "$prog" --prune htm_out --prune txt_in --hash-only .docbase >"$d/end_state.txt"
  if [ -d "$prog/htm_out" ]; then
    tool manifest "$prog/htm_out" --sizes >"$d/htm_out.list"
  else
    : >"$d/htm_out.list"
  fi
  awk '$1 == "file" {n++; b += $2} END {printf "%d files, %.0f bytes\n", n, b}' "$d/htm_out.list" >"$d/htm_out.size"
}

diffs=()
details=()
notes=()
differs() { diffs+=("$1"); [ $# -lt 2 ] || details+=("$2"); }

# A short unified diff of two small files, shown indented.
short_diff() {
  diff -u --label "$3" --label "$4" -- "$1" "$2" | sed -n '3,14p' | cut -c1-160 | cat -v | sed 's/^/    /'
}

# The first difference of two large files, as the lines around it.
first_difference() {
  local a=$1 b=$2 name=$3 where line from
  where=$(cmp -- <(mask_dates "$a") <(mask_dates "$b") 2>&1 | head -n 1)
  line=$(printf '%s' "$where" | sed -n 's/.*line \([0-9]*\).*/\1/p')
  case "$where" in
    *" differ: "*) where="first difference at ${where#* differ: }" ;;
    *EOF*) where="one file ends first, after ${where#* after }" ;;
  esac
  printf '    %s: %s\n' "$name" "$where"
  [ -n "$line" ] || return 0
  from=$((line > 2 ? line - 2 : 1))
  diff -- <(mask_dates "$a" | sed -n "${from},$((line + 2))p") \
          <(mask_dates "$b" | sed -n "${from},$((line + 2))p") |
    head -n 12 | cut -c1-160 | cat -v | sed 's/^/    /'
}

# Compares two trees file by file: the same listing, every regular file the
# same bytes (after masking the dates when MASK=1). Prints nothing when they
# agree, else what differs. Arguments: A B LABEL MASK [A_IS B_IS].
compare_tree() {
  local a=$1 b=$2 label=$3 mask=$4 la lb first="" count=0 name
  local a_is=${5:-ref} b_is=${6:-new}
  if [ ! -d "$a" ] || [ ! -d "$b" ]; then
    [ ! -d "$a" ] && [ ! -d "$b" ] && return
    echo "  $label: only in $([ -d "$a" ] && echo "$a_is" || echo "$b_is")"
    return
  fi
  la=$(mktemp "$tmp/list.XXXXXX") lb=$(mktemp "$tmp/list.XXXXXX")
  tool manifest "$a" >"$la"
  tool manifest "$b" >"$lb"
  if ! cmp -s "$la" "$lb"; then
    echo "  $label: the files differ"
    short_diff "$la" "$lb" "$label ($a_is)" "$label ($b_is)"
    rm -f -- "$la" "$lb"
    return
  fi
  rm -f -- "$la" "$lb"
  while IFS= read -r -d '' name; do
    if [ "$mask" = 1 ] && cmp -s -- <(mask_dates "$a/$name") <(mask_dates "$b/$name"); then
      continue
    fi
    count=$((count + 1))
    if [ -z "$first" ]; then
      first=$name
      first_difference "$a/$name" "$b/$name" "$(printf '%s' "$name" | cat -v)" >"$tmp/first.txt"
    fi
  done < <(tool differing "$a" "$b")
  if [ "$count" -gt 0 ]; then
    echo "  $label: $count file(s) differ, first $(printf '%s' "$first" | cat -v)"
    cat "$tmp/first.txt"
  fi
}

# The parts of two runs (or of a run and a record) that a user sees.
compare_runs() {
  local want=$1 got=$2 t out
  read -r ws <"$want/status"
  read -r gs <"$got/status"
  [ "$ws" = "$gs" ] || differs "exit status $ws vs $gs"
  for t in stdout stderr; do
    if ! cmp -s "$want/$t" "$got/$t"; then
      differs "$t" "$(short_diff "$want/$t" "$got/$t" "$t (ref)" "$t (new)")"
    fi
  done
  if ! cmp -s "$want/end_state.txt" "$got/end_state.txt"; then
    differs "end state" "$(short_diff "$want/end_state.txt" "$got/end_state.txt" "end state (ref)" "end state (new)")"
  fi
}

total_status=0
report() {
  local name=$1 size=$2 d
  if [ ${#diffs[@]} -eq 0 ]; then
    printf 'same  %s (%s)\n' "$name" "$size"
  else
    total_status=1
    printf 'DIFF  %s: %s\n' "$name" "$(printf '%s; ' "${diffs[@]}" | sed 's/; $//')"
    for d in "${details[@]}"; do [ -z "$d" ] || printf '%s\n' "$d"; done
  fi
  for d in "${notes[@]}"; do printf '  note: %s\n' "$d"; done
  diffs=() details=() notes=()
}

compare_collection() {
  local coll=$1 name out
  name=$(result_name "$coll")
  run "$ref_exe" "$coll" ref
  run "$new_exe" "$coll" new
  describe ref
  describe new
  compare_runs "$tmp/ref" "$tmp/new"
  out=$(compare_tree "$tmp/ref/prog/htm_out" "$tmp/new/prog/htm_out" htm_out 1)
  [ -z "$out" ] || differs "htm_out" "$out"
  for side in ref new; do
    out=$(compare_tree "$coll" "$tmp/$side/prog/txt_in" "txt_in of $side" 0 collection "txt_in of $side")
    [ -z "$out" ] || differs "txt_in changed by $side" "$out"
  done
  if [ -f "$tmp/ref/prog/dir_01.txt" ] && [ -f "$tmp/new/prog/dir_01.txt" ] &&
     ! cmp -s "$tmp/ref/prog/dir_01.txt" "$tmp/new/prog/dir_01.txt"; then
    notes+=("dir_01.txt differs in content")
  fi
  report "$name" "$(cat "$tmp/new/htm_out.size")"
  if [ "${KEEP:-0}" = 1 ]; then
    mkdir -p "$tmp/kept"
    mv -- "$tmp/ref" "$tmp/kept/$name.ref"
    mv -- "$tmp/new" "$tmp/kept/$name.new"
  else
    rm -rf -- "$tmp/ref" "$tmp/new"
  fi
}

# The record of one run in folder $1 (from $tmp/SIDE, collection $3).
write_record() {
  local d=$1 side=$2 coll=$3 prog="$tmp/$2/prog"
  mkdir -p -- "$d"
  printf '%s\n' "$opts" >"$d/opts.txt"
  cp -- "$tmp/$side/status" "$tmp/$side/stdout" "$tmp/$side/stderr" "$tmp/$side/end_state.txt" "$d/"
  tool manifest "$coll" --hash >"$d/input.sha256"
  tool manifest "$prog/txt_in" --hash >"$d/txt_in.sha256"
  if [ -d "$prog/htm_out" ]; then
    tool manifest "$prog/htm_out" --sizes --hash --mask >"$d/htm_out.sha256"
  else
    : >"$d/htm_out.sha256"
  fi
  if [ -f "$prog/dir_01.txt" ]; then
    # It names files by their full paths: those of the program folder masked.
    tool transcript "$prog/dir_01.txt" "$tmp/dir_01.masked" "$tmp/run/prog" "<DIR>"
    sha256sum <"$tmp/dir_01.masked" | cut -d' ' -f1 >"$d/dir_01.sha256"
  else
    : >"$d/dir_01.sha256"
  fi
}

record_collection() {
  local coll=$1 name
  name=$(result_name "$coll")
  run "$new_exe" "$coll" new
  describe new
  rm -rf -- "${record_dir:?}/$name"
  write_record "$record_dir/$name" new "$coll"
  printf 'recorded  %s (%s)\n' "$name" "$(cat "$tmp/new/htm_out.size")"
  rm -rf -- "$tmp/new"
}

check_collection() {
  local coll=$1 name want f first
  name=$(result_name "$coll")
  want="$record_dir/$name"
  if [ ! -f "$want/status" ]; then
    differs "nothing recorded in $want"
    report "$name" "-"
    return
  fi
  if [ "$(cat "$want/opts.txt")" != "$opts" ]; then
    differs "recorded with the options \"$(cat "$want/opts.txt")\""
    report "$name" "-"
    return
  fi
  tool manifest "$coll" --hash >"$tmp/input.sha256"
  if ! cmp -s "$want/input.sha256" "$tmp/input.sha256"; then
    differs "the collection is not the recorded one (record again?)" \
      "$(short_diff "$want/input.sha256" "$tmp/input.sha256" "recorded" "given")"
    report "$name" "-"
    return
  fi
  run "$new_exe" "$coll" new
  describe new
  write_record "$tmp/got" new "$coll"
  compare_runs "$want" "$tmp/got"
  for f in txt_in.sha256 htm_out.sha256; do
    if ! cmp -s "$want/$f" "$tmp/got/$f"; then
      first=$(diff -- "$want/$f" "$tmp/got/$f" | sed -n 's/^[<>] [a-z]* \([0-9]* \)\{0,1\}\([0-9a-f]\{64\} \)\{0,1\}//p' | head -n 1)
      differs "${f%.sha256} (first $first)" "$(short_diff "$want/$f" "$tmp/got/$f" "$f (recorded)" "$f (new)")"
    fi
  done
  if ! cmp -s "$want/dir_01.sha256" "$tmp/got/dir_01.sha256"; then
    notes+=("dir_01.txt differs in content")
  fi
  report "$name" "$(cat "$tmp/new/htm_out.size")"
  rm -rf -- "$tmp/new" "$tmp/got"
}

for coll in "$@"; do
  coll=${coll%/}
  case "$mode" in
    compare) compare_collection "$coll" ;;
    record) record_collection "$coll" ;;
    check) check_collection "$coll" ;;
  esac
done
exit "$total_status"
