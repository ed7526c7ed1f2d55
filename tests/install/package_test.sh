#!/bin/sh
# The Debian package: built by CPack into a scratch folder, its fields,
# its unpacked programs run, and lintian finds no error.
set -eu
build=$1 version=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cpack --config "$build/CPackConfig.cmake" -B "$scratch" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; exit 1; }
deb="$scratch/korvandel_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { echo "no $(basename "$deb")"; ls "$scratch"; exit 1; }

status=0
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = korvandel ] || { echo "Package: $(field Package)"; status=1; }
[ "$(field Version)" = "$version" ] || { echo "Version: $(field Version)"; status=1; }
[ "$(field Section)" = misc ] || { echo "Section: $(field Section)"; status=1; }
field Maintainer | grep -q '^[^<]* <[^@>]*@[^>]*>$' || { echo "Maintainer: $(field Maintainer)"; status=1; }
field Depends | grep -q 'libtinfo6' || { echo "Depends: $(field Depends)"; status=1; }
[ "$(field Description | wc -l)" -gt 3 ] || { echo "Description too short"; status=1; }

dpkg-deb -x "$deb" "$scratch/root"
got=$("$scratch/root/usr/bin/korvandel" --version)
[ "$got" = "korvandel $version" ] || { echo "unpacked korvandel --version: $got"; status=1; }
file "$scratch/root/usr/bin/korvandel" | grep -q ', stripped' || { echo "korvandel is not stripped"; status=1; }

lintian --fail-on error "$deb" 2>/dev/null || { echo "lintian found errors"; status=1; }
exit $status
