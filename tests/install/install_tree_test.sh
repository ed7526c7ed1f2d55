#!/bin/sh
# cmake --install into a scratch prefix holds every file named, and the
# installed program runs from there; tools/uninstall takes it all away again.
set -eu
build=$1 version=$2 source=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cmake --install "$build" --prefix "$scratch/usr" >/dev/null

status=0
files="bin/korvandel share/man/man1/korvandel.1.gz
  share/doc/korvandel/README.md share/doc/korvandel/LICENSE share/doc/korvandel/ARCHITECTURE.md
  share/doc/korvandel/PxIBMVGA8-CC-BY-SA-4.0.txt"
for file in $files; do
  [ -f "$scratch/usr/$file" ] || { echo "missing: $file"; status=1; }
done
[ -x "$scratch/usr/bin/korvandel" ] || { echo "korvandel is not executable"; status=1; }
# The developers' driver is no part of an install.
[ ! -e "$scratch/usr/bin/korvandel-sim" ] || { echo "korvandel-sim was installed"; status=1; }

got=$("$scratch/usr/bin/korvandel" --version)
[ "$got" = "korvandel $version" ] || { echo "korvandel --version: $got"; status=1; }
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

# make uninstall: every file gone, and share/doc/korvandel with them; a
# file of someone else's in the same folders stays, and so do the folders.
touch "$scratch/usr/bin/other-program"
"$source/tools/uninstall" "$build" "$scratch/usr" >/dev/null
left=$(cd "$scratch/usr" && find . ! -type d | sort | tr '\n' ' ')
[ "$left" = "./bin/other-program " ] || { echo "left after uninstall: $left"; status=1; }
[ ! -e "$scratch/usr/share/doc/korvandel" ] || { echo "share/doc/korvandel stayed"; status=1; }
[ -d "$scratch/usr/share/man/man1" ] || { echo "uninstall removed share/man/man1"; status=1; }
DESTDIR="$scratch/stage" "$source/tools/uninstall" "$build" /usr >/dev/null
left=$(cd "$scratch/stage" && find . ! -type d | tr '\n' ' ')
[ -z "$left" ] || { echo "left after a staged uninstall: $left"; status=1; }
exit $status
