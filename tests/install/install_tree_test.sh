#!/bin/sh
# cmake --install into a scratch prefix holds every file named, and the
# installed programs run from there.
set -eu
build=$1 version=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cmake --install "$build" --prefix "$scratch/usr" >/dev/null

status=0
for file in bin/korvandel bin/korvandel-sim \
    share/man/man1/korvandel.1.gz share/man/man1/korvandel-sim.1.gz \
    share/doc/korvandel/README.md share/doc/korvandel/LICENSE share/doc/korvandel/ARCHITECTURE.md \
    share/doc/korvandel/copyright share/doc/korvandel/changelog.gz; do
  [ -f "$scratch/usr/$file" ] || { echo "missing: $file"; status=1; }
done
[ -x "$scratch/usr/bin/korvandel" ] || { echo "korvandel is not executable"; status=1; }

got=$("$scratch/usr/bin/korvandel" --version)
[ "$got" = "korvandel $version" ] || { echo "korvandel --version: $got"; status=1; }
got=$("$scratch/usr/bin/korvandel-sim" --version)
[ "$got" = "korvandel-sim $version" ] || { echo "korvandel-sim --version: $got"; status=1; }
got=$("$scratch/usr/bin/korvandel" --print --plain </dev/null | sed -n 2p)
[ "$got" = "  About the artist:" ] || { echo "korvandel --print --plain, line 2: $got"; status=1; }
# --png from the install tree, where the program finds nothing of the build.
"$scratch/usr/bin/korvandel" --png "$scratch/first.png" --frame && [ -s "$scratch/first.png" ] ||
  { echo "korvandel --png from the install tree wrote no picture"; status=1; }
# The page a user's man reads: the compressed file, whole.
gzip -dc "$scratch/usr/share/man/man1/korvandel.1.gz" | grep -q '^\.Sh EXIT STATUS' ||
  { echo "korvandel.1.gz is not the manual page"; status=1; }
# A staged install, as make install DESTDIR=... PREFIX=/usr does it: the
# files under the stage.
DESTDIR="$scratch/stage" cmake --install "$build" --prefix /usr >/dev/null
[ -f "$scratch/stage/usr/bin/korvandel" ] && [ -f "$scratch/stage/usr/share/man/man1/korvandel.1.gz" ] ||
  { echo "DESTDIR: not staged under $scratch/stage/usr"; status=1; }
exit $status
