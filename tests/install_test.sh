#!/usr/bin/env bash
# Installs the build in $1 (with the cmake $3, default the one on the PATH)
# into a temporary prefix and checks what lands there: bin/docbase, which
# runs, and share/man/man1/docbase.1, the same as the build's page $2, which
# carries the version that `docbase --version` prints, names every option
# that `docbase --help` lists and which groff renders without a warning.
# Without groff that last check is skipped (status 77), saying so.
set -euo pipefail
build=$1
source_page=$2
cmake=${3:-cmake}
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$prefix" >/dev/null
exe="$prefix/bin/docbase"
page="$prefix/share/man/man1/docbase.1"
[ -x "$exe" ] || fail "no executable $exe"
[ -f "$page" ] || fail "no manual page $page"
cmp -s "$page" "$source_page" || fail "$page differs from $source_page"
version=$("$exe" --version) || fail "the installed docbase does not run"
[[ "$version" == "docbase "[0-9]* ]] || fail "docbase --version printed: $version"
version=${version%$'\r'}
grep -q "^\.TH DOCBASE 1 .* \"$version\" " "$page" ||
  fail "the manual page's title line does not carry \"$version\": $(grep '^\.TH' "$page")"

# Every option of the help text, written in roff as \-C, \-\-dir, ...: a
# whole option, so that \-h inside \-\-help does not count for -h.
help=$("$exe" --help)
options=$(grep -oE '(^|[ ,])--?[a-zA-Z][a-z-]*' <<<"$help" | sed -E 's/^[ ,]//' | sort -u)
[ -n "$options" ] || fail "no options in docbase --help"
for option in $options; do
  pattern="(?<![A-Za-z-])${option//-/\\\\-}(?![A-Za-z]|\\\\-)"
  grep -qP -- "$pattern" "$page" || fail "the manual page does not name $option"
done

if ! command -v groff >/dev/null 2>&1; then
  echo "SKIPPED: groff is missing, so the manual page was not rendered (apt-get install groff-base)"
  exit 77
fi
warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
[ -z "$warnings" ] || fail "groff warns about the manual page: $warnings"
rendered=$(groff -man -Tutf8 -ww -P-cbou "$page" 2>/dev/null)
for section in NAME SYNOPSIS DESCRIPTION OPTIONS "THE PROGRAM FOLDER" "EXIT STATUS" EXAMPLE FILES; do
  grep -qx "$section" <<<"$rendered" || fail "the rendered page has no section $section"
done
echo "installed: bin/docbase ($version), share/man/man1/docbase.1 ($(wc -l <<<"$rendered") lines rendered)"
