#!/bin/sh
# The manual pages render without a warning, and each documents every
# option its program takes.
set -eu
pages=$1 korvandel=$2 sim=$3
status=0
for page in "$pages/korvandel.1" "$pages/korvandel-sim.1"; do
  mandoc -Tlint -W warning "$page" || { echo "mandoc: $page"; status=1; }
  if command -v groff >/dev/null; then
    report=$(groff -ww -z -mandoc "$page" 2>&1) || status=1
    [ -z "$report" ] || { echo "groff: $report"; status=1; }
  fi
done
# Options as --help lists them; each is an item of OPTIONS, written with
# its hyphens escaped (".It Fl \-export\-plain Ar file").
documented() {
  item=".It Fl $(printf '%s' "${2#-}" | sed 's/-/\\-/g')"
  awk -v item="$item" 'index($0, item " ") == 1 || $0 == item { found = 1 } END { exit !found }' "$1" ||
    { echo "$(basename "$1") lacks $2"; status=1; }
}
# ("  -h, --help" lists the short form first.)
for option in $("$korvandel" --help | grep -o -- '^  \(-[a-zA-Z], \)\{0,1\}--[a-z0-9-]*' | grep -o -- '--[a-z0-9-]*'); do
  documented "$pages/korvandel.1" "$option"
done
for option in $("$sim" --help | grep -o -- '--[a-z0-9-]*' | sort -u); do documented "$pages/korvandel-sim.1" "$option"; done
# ENVIRONMENT names every variable korvandel reads, and the page says where
# to report a bug.
environment=$(sed -n '/^\.Sh ENVIRONMENT/,/^\.Sh /p' "$pages/korvandel.1" | grep '^\.It Ev ')
for variable in TERM COLORTERM NO_COLOR LINES COLUMNS LANG LC_ALL LC_CTYPE ESCDELAY; do
  printf '%s\n' "$environment" | tr -d ',' | grep -qw -- "$variable" ||
    { echo "korvandel.1: ENVIRONMENT lacks $variable"; status=1; }
done
grep -q '^\.Sh BUGS' "$pages/korvandel.1" || { echo "korvandel.1 has no BUGS section"; status=1; }
exit $status
