#!/usr/bin/env bash
# Checks the Linux packages that scripts/package.sh left in dist/ against the
# build tree's docbase REF_EXE:
#
#   scripts/test_packages.sh REF_EXE
#
# The .deb: it holds /usr/bin/docbase, the manual page and
# /usr/share/doc/docbase (README, copyright) and depends on nothing. Run as
# root it is installed with dpkg -i: `docbase --version` and `man -w docbase`
# work from the PATH, the installed docbase makes the same document base of
# the sample as REF_EXE (scripts/compare_builds.sh), and dpkg -r removes every
# file it brought. That part is skipped (status 77 at the end, saying why)
# when not root or when a docbase is installed already, which it would
# replace. The tarball: its docbase is static and, unpacked outside the
# tree, makes the same document base of its own sample as REF_EXE.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -eq 1 ] || { echo "usage: scripts/test_packages.sh REF_EXE" >&2; exit 2; }
ref_exe=$(readlink -f "$1")
dist="$root/dist"
fail() { echo "FAILED: $*" >&2; exit 1; }

version=$("$ref_exe" --version | tr -d '\r')
version=${version#docbase }
deb="$dist/docbase_${version}_amd64.deb"
tarball="$dist/docbase-$version-linux-x86_64.tar.gz"
[ -f "$deb" ] || fail "no $deb (scripts/package.sh makes it)"
[ -f "$tarball" ] || fail "no $tarball (scripts/package.sh makes it)"

work=$(mktemp -d)
installed=0
cleanup() {
  if [ "$installed" -eq 1 ]; then dpkg -r docbase >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

echo "== $(basename "$deb")"
files=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./|/|' | sort)
want=$(printf '%s\n' /usr/bin/docbase /usr/share/doc/docbase/README.md.gz \
         /usr/share/doc/docbase/copyright /usr/share/man/man1/docbase.1.gz | sort)
[ "$files" = "$want" ] || fail "the .deb holds other files than $(echo $want): $(echo $files)"
for field in Package Version Architecture; do
  dpkg-deb --field "$deb" "$field" >/dev/null || fail "the .deb has no $field"
done
[ "$(dpkg-deb --field "$deb" Version)" = "$version" ] || fail "the .deb's version is not $version"
for field in Depends Pre-Depends Recommends; do
  [ -z "$(dpkg-deb --field "$deb" "$field")" ] ||
    fail "the .deb has $field: $(dpkg-deb --field "$deb" "$field")"
done

skipped=""
if [ "$(id -u)" -ne 0 ]; then
  skipped="dpkg -i needs root"
elif dpkg-query -W -f='${Status}' docbase 2>/dev/null | grep -q "installed$" ||
     [ -e /usr/bin/docbase ]; then
  skipped="docbase is installed on this machine already"
else
  # Minimal Debian images leave out manual pages and documents
  # (path-exclude in /etc/dpkg/dpkg.cfg.d); this package's are kept.
  installed=1
  DEBIAN_FRONTEND=noninteractive dpkg -i \
    --path-include='/usr/share/man/man1/docbase.1.gz' \
    --path-include='/usr/share/doc/docbase/*' "$deb" >/dev/null ||
    fail "dpkg -i $deb"
  [ "$(command -v docbase)" = /usr/bin/docbase ] ||
    fail "docbase on the PATH is $(command -v docbase || echo nothing), not /usr/bin/docbase"
  [ "$(cd "$work" && docbase --version | tr -d '\r')" = "docbase $version" ] ||
    fail "docbase --version from the PATH"
  page=$(man -w docbase) || fail "man -w docbase finds no manual page"
  [ "$page" = /usr/share/man/man1/docbase.1.gz ] || fail "man -w docbase gives $page"
  zcat "$page" | grep -q "^\.TH DOCBASE 1 .*\"docbase $version\"" ||
    fail "the installed manual page does not carry the version $version"
  [ -s /usr/share/doc/docbase/copyright ] || fail "no /usr/share/doc/docbase/copyright"
  echo "installed: $(docbase --version | tr -d '\r'), manual page $page"
  bash "$root/scripts/compare_builds.sh" "$ref_exe" /usr/bin/docbase \
    "$root/examples/sample/txt_in" || fail "the installed docbase differs from $ref_exe"
  dpkg -r docbase >/dev/null || fail "dpkg -r docbase"
  installed=0
  ! dpkg-query -W -f='${Status}' docbase 2>/dev/null | grep -q "installed$" ||
    fail "docbase is still installed after dpkg -r"
  for f in $files /usr/share/doc/docbase; do
    [ ! -e "$f" ] || fail "dpkg -r left $f"
  done
  echo "dpkg -r docbase: every file removed"
fi

echo "== $(basename "$tarball")"
mkdir "$work/unpacked"
tar -C "$work/unpacked" -xzf "$tarball"
top="$work/unpacked/docbase-$version-linux-x86_64"
for f in docbase docbase.1 README.md COPYRIGHT sample/txt_in; do
  [ -e "$top/$f" ] || fail "the tarball has no $f"
done
[ -x "$top/docbase" ] || fail "the tarball's docbase is not executable"
if readelf -l "$top/docbase" | grep -q "Requesting program interpreter"; then
  fail "the tarball's docbase is not static: $(ldd "$top/docbase" | tr '\n' ' ')"
fi
diff -r "$root/examples/sample/txt_in" "$top/sample/txt_in" >/dev/null ||
  fail "the tarball's sample differs from examples/sample"
# The unpacked docbase runs in a program folder of its own outside the tree.
(cd "$work" && TMPDIR="$work" bash "$root/scripts/compare_builds.sh" \
   "$ref_exe" "$top/docbase" "$top/sample/txt_in") ||
  fail "the tarball's docbase differs from $ref_exe"

if [ -n "$skipped" ]; then
  echo "SKIPPED: installing the .deb ($skipped)"
  exit 77
fi
