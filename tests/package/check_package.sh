#!/bin/sh
# tests/package/check_package.sh [check]: the Debian package as Debian's
# tools see it.
# - Built twice by dpkg-buildpackage from clean copies of the tree, apart
#   in time, in folders of different names and depths, with different
#   umasks, locales, time zones and job counts: every .deb byte for byte
#   the same (cmp). The tests run in the first build only with "check".
# - Its fields, and the unpacked program runs.
# - lintian --pedantic with every tag shown (-I -E) names no tag that
#   debian/ does not override with its reason.
# - The autopkgtest tests pass against the built package (null runner: the
#   package is installed on this machine, and removed after if it was not
#   installed before).
set -eu
source=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
first=$scratch/a second=$scratch/elsewhere/deeper/build-two
check=${1:-nocheck}

build() {  # build FOLDER CHECK UMASK LOCALE TZ JOBS
  mkdir -p "$1"
  if ! (umask "$3" && LC_ALL=$4 TZ=$5 JOBS=$6 "$source/tools/build-package" "$1" "$2") >"$1.log" 2>&1; then
    tail -40 "$1.log"
    echo "dpkg-buildpackage failed in $1"
    exit 1
  fi
}
build "$first" "$check" 022 C.UTF-8 UTC 4
sleep 2  # a later time on every file the second build writes
build "$second" nocheck 002 C JST-9 2

status=0
for deb in "$first"/*.deb; do
  name=$(basename "$deb")
  if cmp "$deb" "$second/$name"; then
    sha256sum "$deb" | sed "s|  .*/|  |"
  else
    echo "not reproducible: $name"
    status=1
  fi
done

version=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
deb="$first/korvandel_${version}_$(dpkg --print-architecture).deb"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = korvandel ] || { echo "Package: $(field Package)"; status=1; }
[ "$(field Version)" = "$version" ] || { echo "Version: $(field Version)"; status=1; }
field Maintainer | grep -q '^[^<]* <[^@>]*@[^>]*>$' || { echo "Maintainer: $(field Maintainer)"; status=1; }
field Depends | grep -q 'libtinfo6' || { echo "Depends: $(field Depends)"; status=1; }
if dpkg-deb -c "$deb" | grep -q 'korvandel-sim'; then echo "the package holds korvandel-sim"; status=1; fi
dpkg-deb -x "$deb" "$scratch/root"
got=$("$scratch/root/usr/bin/korvandel" --version)
[ "$got" = "korvandel $version" ] || { echo "unpacked korvandel --version: $got"; status=1; }
grep -q '^License: CC-BY-SA-4.0$' "$scratch/root/usr/share/doc/korvandel/copyright" ||
  { echo "the copyright file has no licence for the font"; status=1; }
# Packed relocations (DT_RELR) need a loader that reads them, glibc's from
# 2.36 on: the package must ask for it, since dpkg-shlibdeps sees only symbols.
if readelf -V "$scratch/root/usr/bin/korvandel" | grep -q 'GLIBC_ABI_DT_RELR'; then
  field Depends | grep -Eq 'libc6 \(>= 2\.(3[6-9]|[4-9][0-9])' ||
    { echo "Depends: $(field Depends): the packed relocations need libc6 (>= 2.36)"; status=1; }
fi

# lintian warns on stderr when run as root; its tags go to standard output.
lintian --pedantic -I -E "$first"/korvandel_*.changes >"$scratch/lintian.txt" 2>"$scratch/lintian.err" ||
  { cat "$scratch/lintian.err"; status=1; }
if [ -s "$scratch/lintian.txt" ]; then
  echo "lintian:"; cat "$scratch/lintian.txt"; status=1
else
  echo "lintian --pedantic -I -E: no tag"
fi

installed=$(dpkg-query -W -f='${Status}' korvandel 2>/dev/null || true)
if autopkgtest "$deb" "$first/korvandel" -- null >"$scratch/autopkgtest.log" 2>&1; then
  sed -n '/@@@@ summary/,$p' "$scratch/autopkgtest.log" | grep -E '^[a-z0-9-]+ +(PASS|FAIL|SKIP|FLAKY)' | sed 's/^/autopkgtest: /'
else
  cat "$scratch/autopkgtest.log"; status=1
fi
case $installed in
  *"install ok installed"*) ;;
  *) dpkg --purge korvandel >/dev/null 2>&1 || true ;;
esac
exit $status
