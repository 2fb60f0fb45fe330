#!/usr/bin/env bash
# Builds docbase (Release) and runs it on a copy of the bundled sample folder
# under build/, answering every question; prints where the document base is.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDOCBASE_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target docbase
sample="$root/build/sample"
rm -rf "$sample"
mkdir -p "$sample"
cp -r "$root/examples/sample/txt_in" "$sample/"
status=0
"$build/docbase" -C "$sample" --yes --address "" </dev/null || status=$?
if [ "$status" -ne 0 ]; then
  echo "docbase ended with status $status" >&2
  exit "$status"
fi
echo
echo "Document base: $sample/htm_out/index.htm"
