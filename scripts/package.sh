#!/usr/bin/env bash
# Builds the packages of docbase into dist/ (which it empties of older ones):
#
#   docbase_VERSION_amd64.deb            Debian and Ubuntu: dpkg -i installs
#                                        /usr/bin/docbase, its manual page and
#                                        /usr/share/doc/docbase
#   docbase-VERSION-linux-x86_64.tar.gz  any x86-64 Linux: docbase, its manual
#                                        page, README.md, COPYRIGHT, sample/
#   docbase-VERSION-windows-x86_64.zip   64-bit Windows: docbase.exe,
#                                        README.txt, COPYRIGHT.txt, sample/
#
# VERSION is the project version of CMakeLists.txt. The Linux docbase is
# linked statically, the C library included (build/package), so it needs no
# shared library and no particular glibc, and the .deb depends on nothing;
# docbase.exe is the static MinGW-w64 build of scripts/windows_build.sh
# (build/windows, shared with scripts/test_windows.sh). Both are stripped.
# File times are those of the last commit (or SOURCE_DATE_EPOCH), so the same
# sources give the same packages.
#
# Needs (Debian/Ubuntu): cmake, ninja-build, g++, g++-mingw-w64-x86-64, zip,
# and dpkg-deb (part of dpkg).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dist="$root/dist"
linux_build="$root/build/package"
windows_build="$root/build/windows"

for tool in cmake ninja g++ zip dpkg-deb x86_64-w64-mingw32-strip; do
  command -v "$tool" >/dev/null 2>&1 ||
    { echo "package.sh: $tool is missing (see scripts/setup.sh)" >&2; exit 1; }
done
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)}
export LC_ALL=C TZ=UTC

echo "== Linux build (static)"
cmake -S "$root" -B "$linux_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DDOCBASE_TESTS=OFF -DDOCBASE_STATIC=ON >/dev/null
cmake --build "$linux_build" -j2 --target docbase
echo "== Windows build (MinGW-w64)"
bash "$root/scripts/windows_build.sh" docbase

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$linux_build/CMakeCache.txt")
[ -n "$version" ] || { echo "package.sh: no project version in $linux_build" >&2; exit 1; }
said=$("$linux_build/docbase" --version | tr -d '\r')
[ "$said" = "docbase $version" ] ||
  { echo "package.sh: docbase --version says \"$said\", not \"docbase $version\"" >&2; exit 1; }
# A static program has no program interpreter (ld.so) to load libraries.
if readelf -l "$linux_build/docbase" | grep -q "Requesting program interpreter"; then
  echo "package.sh: $linux_build/docbase is not linked statically" >&2
  exit 1
fi

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir -p "$dist"
rm -f "$dist"/docbase_*.deb "$dist"/docbase-*.tar.gz "$dist"/docbase-*.zip

# Every file of a package gets the commit's time, mode 644 (755 for
# programs and folders) and no owner.
settle() {
  find "$1" -type d -exec chmod 755 {} +
  find "$1" -type f -exec chmod 644 {} +
  find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}
# The sample program folder: the texts of examples/sample/txt_in.
add_sample() {
  mkdir -p "$1/sample"
  cp -r "$root/examples/sample/txt_in" "$1/sample/"
}
# The text of file $1 with CR LF line ends.
crlf() { sed 's/\r$//; s/$/\r/' "$1"; }

echo "== $dist/docbase_${version}_amd64.deb"
deb="$stage/deb"
mkdir -p "$deb/DEBIAN" "$deb/usr/bin" "$deb/usr/share/man/man1" "$deb/usr/share/doc/docbase"
strip -o "$deb/usr/bin/docbase" "$linux_build/docbase"
gzip -9n <"$linux_build/docbase.1" >"$deb/usr/share/man/man1/docbase.1.gz"
gzip -9n <"$root/README.md" >"$deb/usr/share/doc/docbase/README.md.gz"
cp "$root/packaging/copyright" "$deb/usr/share/doc/docbase/copyright"
settle "$deb"
chmod 755 "$deb/usr/bin/docbase"
(cd "$deb" && find usr -type f | sort | xargs md5sum) >"$deb/DEBIAN/md5sums"
cat >"$deb/DEBIAN/control" <<CONTROL
Package: docbase
Version: $version
Architecture: amd64
Maintainer: docbase developers <docbase@invalid>
Installed-Size: $(du -sk --exclude=DEBIAN "$deb" | cut -f1)
Section: text
Priority: optional
Description: turn a folder of UTF-8 texts into a document base of HTML pages
 docbase reads the texts of the folder txt_in and writes a document base into
 the folder htm_out: every text as a page whose every word is a link, key-word
 index pages of every word with the pages it occurs on, search pages and an
 all-words index, read in a web browser. The program is linked statically.
CONTROL
settle "$deb/DEBIAN"
chmod 755 "$deb/usr/bin/docbase"
dpkg-deb --root-owner-group -Zxz --build "$deb" "$dist/docbase_${version}_amd64.deb" >/dev/null

tarname="docbase-$version-linux-x86_64"
echo "== $dist/$tarname.tar.gz"
tardir="$stage/$tarname"
mkdir -p "$tardir"
strip -o "$tardir/docbase" "$linux_build/docbase"
cp "$linux_build/docbase.1" "$tardir/docbase.1"
cp "$root/README.md" "$tardir/README.md"
cp "$root/packaging/copyright" "$tardir/COPYRIGHT"
add_sample "$tardir"
settle "$tardir"
chmod 755 "$tardir/docbase"
tar -C "$stage" --sort=name --owner=0 --group=0 --numeric-owner -cf - "$tarname" |
  gzip -9n >"$dist/$tarname.tar.gz"

zipname="docbase-$version-windows-x86_64"
echo "== $dist/$zipname.zip"
zipdir="$stage/$zipname"
mkdir -p "$zipdir"
x86_64-w64-mingw32-strip -o "$zipdir/docbase.exe" "$windows_build/docbase.exe"
sed "s/@VERSION@/$version/" "$root/packaging/README-windows.txt" >"$stage/README.txt"
crlf "$stage/README.txt" >"$zipdir/README.txt"
crlf "$root/packaging/copyright" >"$zipdir/COPYRIGHT.txt"
add_sample "$zipdir"
settle "$zipdir"
chmod 755 "$zipdir/docbase.exe"
(cd "$stage" && find "$zipname" | sort | zip -q -X -9 "$dist/$zipname.zip" -@)

echo "== dist"
(cd "$dist" && ls -l docbase_"$version"_amd64.deb "$tarname.tar.gz" "$zipname.zip")
