#!/usr/bin/env bash
# Cross-builds docbase.exe and its tests for 64-bit Windows with MinGW-w64
# (scripts/windows_build.sh), runs every test under Wine, then makes the
# document base of the sample folder and of a few hundred texts (Brown from
# bench/data when it is there) with docbase.exe under Wine and with the Linux
# docbase, checks that both hold the same files with the same bytes (the date
# and time lines masked) and shows both wall times.
#
#   scripts/test_windows.sh [ZIP]
#
# Given the Windows package ZIP (scripts/package.sh), it checks that too:
# docbase.exe and no DLL beside it, importing system DLLs only, a README.txt
# with CR LF line ends, and the same document base of its sample under Wine.
#
# Needs (Debian/Ubuntu): g++-mingw-w64-x86-64, wine64, googletest (the
# GoogleTest sources in /usr/src/googletest; DOCBASE_GTEST_SOURCE names
# another tree), cmake, ninja-build, g++, and unzip for a ZIP.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cross="$root/build/windows"
native="$root/build/release"
gtest_src=${DOCBASE_GTEST_SOURCE:-/usr/src/googletest}
zip=${1:+$(readlink -f "$1")}
[ -z "$zip" ] || [ -f "$zip" ] || { echo "test_windows.sh: no package $1" >&2; exit 1; }

find_tool() {
  for t in "$@"; do
    if [ -x "$t" ]; then echo "$t"; return 0; fi
    if command -v "$t" >/dev/null 2>&1; then command -v "$t"; return 0; fi
  done
  return 1
}
wine=$(find_tool /usr/lib/wine/wine64 wine64 wine) ||
  { echo "test_windows.sh: Wine is missing (apt-get install wine64)" >&2; exit 1; }
wineserver=$(find_tool /usr/lib/wine/wineserver64 wineserver) ||
  { echo "test_windows.sh: wineserver is missing (apt-get install wine64)" >&2; exit 1; }
find_tool x86_64-w64-mingw32-g++-posix >/dev/null ||
  { echo "test_windows.sh: MinGW-w64 is missing (apt-get install g++-mingw-w64-x86-64)" >&2; exit 1; }
[ -f "$gtest_src/CMakeLists.txt" ] ||
  { echo "test_windows.sh: no GoogleTest sources in $gtest_src (apt-get install googletest)" >&2; exit 1; }

# A Wine prefix of our own, without dialogs or debug output; its wineserver
# is stopped and everything removed at the end.
work=$(mktemp -d)
export WINEPREFIX="$work/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
  "$wineserver" -k >/dev/null 2>&1 || true
  rm -rf "$work" || true
}
trap cleanup EXIT
timeout 300 "$wine" wineboot --init >/dev/null 2>&1 || true
timeout 120 "$wineserver" -w || true  # the new prefix is complete
# One wineserver for the whole run: CTest starts a Wine process per test
# case, and a server that shuts down as the last client ends can drop the
# next client that connects ("wine client error: recvmsg").
"$wineserver" -p

echo "== cross build (MinGW-w64)"
DOCBASE_GTEST_SOURCE="$gtest_src" bash "$root/scripts/windows_build.sh"

echo "== tests under Wine"
# Wine lets names ignore letter case by reading the whole folder whenever a
# name is not found as written, so the collection of 10 000 texts, which
# looks up many names that do not exist yet, takes most of an hour there
# (the time grows with the square of the texts); it runs on Linux and on
# Windows itself. CTest's results go to ctest-junit.xml in the build folder.
left_out='TenThousandSmallFiles'
(cd "$cross" &&
  echo "left out under Wine: $(ctest -N -R "$left_out" | sed -n 's/^ *Test *#[0-9]*: //p' | paste -sd' ' -)" &&
  timeout 3600 ctest --output-on-failure --timeout 1800 -j2 -E "$left_out" \
    --output-junit ctest-junit.xml)

cmake -S "$root" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDOCBASE_TESTS=OFF >/dev/null
cmake --build "$native" -j2 --target docbase

mask() {
  sed -E 's/^((Date \(mm-dd-yy\)|Time \(h:m:s\)   ) = )[^<]*/\1(masked)/' "$1"
}
now() { date +%s%N; }
# Seconds between two readings of now, with two decimals.
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b - a) / 1e9 }'; }
# Runs the Linux build and the Windows build under Wine on a copy of the
# texts in SRC each and checks that both leave the same document base and
# the same program folder; shows both wall times.
same_on_both() {
  local name=$1 src=$2 side t0 t1
  echo "== $name on Linux and under Wine"
  for side in linux windows; do
    rm -rf "$work/$name/$side"
    mkdir -p "$work/$name/$side/txt_in"
    cp -r "$src/." "$work/$name/$side/txt_in/"
  done
  t0=$(now)
  "$native/docbase" -C "$work/$name/linux" --yes --address "" </dev/null >"$work/$name/linux.log" 2>&1 ||
    { cat "$work/$name/linux.log"; echo "the Linux run failed" >&2; exit 1; }
  t1=$(now)
  local linux_s windows_s
  linux_s=$(seconds "$t0" "$t1")
  # Wine shows the host's root folder as the drive Z:.
  t0=$(now)
  timeout 1200 "$wine" "$cross/docbase.exe" -C "Z:$work/$name/windows" --yes --address "" \
    </dev/null >"$work/$name/windows.log" 2>&1 ||
    { cat "$work/$name/windows.log"; echo "the run under Wine failed" >&2; exit 1; }
  t1=$(now)
  windows_s=$(seconds "$t0" "$t1")

  same_as_linux "$work/$name/linux" "$work/$name/windows"
  printf 'htm_out: %d files, the same bytes on Linux and under Wine (date and time masked); %s s on Linux, %s s under Wine\n' \
    "$(ls -A "$work/$name/linux/htm_out" | wc -l)" "$linux_s" "$windows_s"
}

# Fails unless the program folder $1 (after the Linux run) and $2 (after a
# run under Wine) hold the same names and htm_out the same bytes.
same_as_linux() {
  local linux_out="$1/htm_out" windows_out="$2/htm_out"
  if ! diff <(ls -A "$linux_out") <(ls -A "$windows_out") >/dev/null; then
    echo "htm_out holds other files under Wine than on Linux" >&2
    exit 1
  fi
  local different=0 page
  for page in $(ls -A "$linux_out"); do
    if ! cmp -s <(mask "$linux_out/$page") <(mask "$windows_out/$page"); then
      echo "differs: htm_out/$page" >&2
      diff <(mask "$linux_out/$page") <(mask "$windows_out/$page") | head -20 >&2 || true
      different=1
    fi
  done
  [ "$different" -eq 0 ] || exit 1
  # What the run leaves in the program folder is the same too.
  if ! diff <(ls -A "$1") <(ls -A "$2"); then
    echo "the program folder holds other files under Wine than on Linux" >&2
    exit 1
  fi
}

same_on_both sample "$root/examples/sample/txt_in"
# A few hundred texts take the whole text road of the Windows build: the
# Brown corpus when bench/data holds it (BROWN=0 leaves it out), else 300
# generated texts.
if [ "${BROWN:-1}" = 1 ] && [ -d "$root/bench/data/brown" ]; then
  same_on_both brown "$root/bench/data/brown"
else
  # The texts lie beside the run's folders, not in them.
  mkdir -p "$work/few_hundred_texts"
  for i in $(seq 1 300); do
    printf 'Text %d of a few hundred,\r\n  indented <b>bold</b> word%d and "quoted" words\n' \
      "$i" "$((i % 17))" >"$work/few_hundred_texts/text $i.txt"
  done
  same_on_both few_hundred "$work/few_hundred_texts"
fi

if [ -n "$zip" ]; then
  echo "== the package $(basename "$zip")"
  mkdir "$work/zip"
  (cd "$work/zip" && unzip -q "$zip")
  top="$work/zip/$(basename "$zip" .zip)"
  for f in docbase.exe README.txt COPYRIGHT.txt sample/txt_in; do
    [ -e "$top/$f" ] || { echo "the package has no $f" >&2; exit 1; }
  done
  dlls=$(cd "$work/zip" && find . -iname '*.dll')
  [ -z "$dlls" ] || { echo "the package holds DLLs: $dlls" >&2; exit 1; }
  # Only DLLs that every Windows has: the kernel, the C runtime msvcrt and the
  # API sets that stand for them.
  imports=$(objdump -p "$top/docbase.exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | sort -u)
  others=$(grep -viE '^(kernel32|msvcrt|advapi32|user32|shell32|ws2_32|bcrypt|ntdll|api-ms-win-[a-z0-9-]+)\.dll$' \
           <<<"$imports" || true)
  [ -z "$others" ] || { echo "docbase.exe imports other DLLs: $others" >&2; exit 1; }
  echo "docbase.exe imports: $(echo $imports)"
  for f in README.txt COPYRIGHT.txt; do
    if [ "$(grep -c $'\r$' "$top/$f")" != "$(wc -l <"$top/$f")" ] ||
       [ -n "$(tail -c1 "$top/$f" | tr -d '\n')" ]; then
      echo "$f has lines that do not end with CR LF" >&2
      exit 1
    fi
  done
  cp -r "$top/sample" "$work/zip_sample"
  timeout 600 "$wine" "$top/docbase.exe" -C "Z:$work/zip_sample" --yes --address "" \
    </dev/null >"$work/zip.log" 2>&1 ||
    { cat "$work/zip.log"; echo "the package's docbase.exe failed under Wine" >&2; exit 1; }
  same_as_linux "$work/sample/linux" "$work/zip_sample"
  echo "htm_out of the package's sample: the same bytes under Wine as on Linux"
fi

echo "== Ctrl+C and termination at a prompt under Wine"
# Wine turns SIGINT into the console's Ctrl+C event, which the program
# answers by restoring the console and ending with 130 (a program without a
# handler would go on); SIGTERM ends a process under Wine with 143 itself.
interrupt() {
  local sig=$1 want=$2 dir="$work/interrupt_$1"
  mkdir -p "$dir"
  cp -r "$root/examples/sample/txt_in" "$dir/"
  # Standard input stays open and silent, so the terms prompt waits.
  mkfifo "$work/silent_$sig"
  sleep 600 >"$work/silent_$sig" &
  local writer=$!
  "$wine" "$cross/docbase.exe" -C "Z:$dir" <"$work/silent_$sig" >"$dir.log" 2>&1 &
  local pid=$!
  for _ in $(seq 1 600); do
    grep -q "<2> no, end" "$dir.log" 2>/dev/null && break
    sleep 0.2
  done
  kill -"$sig" "$pid"
  local status=0
  wait "$pid" || status=$?
  kill "$writer" 2>/dev/null || true
  wait "$writer" 2>/dev/null || true
  if [ "$status" -ne "$want" ]; then
    cat "$dir.log"
    echo "SIG$sig at the terms prompt gave status $status, not $want" >&2
    exit 1
  fi
  echo "SIG$sig at the terms prompt: status $status"
}
interrupt INT 130
interrupt TERM 143
