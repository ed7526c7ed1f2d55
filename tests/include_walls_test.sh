#!/bin/sh
# The walls between the layers and between host/'s rooms, as the includes
# draw them: calls go viewer -> screen -> pc, the viewer never sees the
# machine (pc/machine.h), host/'s own files serve every front end and include
# none of their folders, a front end includes no other but picture/ (the VGA
# picture the terminal's --png and the web page draw with), and only the
# terminal's sources include curses. Each broken rule names its files.
#   include_walls_test.sh SOURCE_DIR
set -u
cd "$1" || exit 2
failed=0

# breaks RULE PATTERN FILES...: the files with an #include matching PATTERN.
breaks() {
    rule=$1 pattern=$2
    shift 2
    found=$(grep -lE "^#include [\"<]($pattern)" "$@" 2>/dev/null)
    if [ -n "$found" ]; then
        echo "$rule:"
        echo "$found" | sed 's/^/  /'
        failed=1
    fi
}
sources() { find "$@" -type f \( -name '*.cpp' -o -name '*.h' \); }
shared() { find host -maxdepth 1 -type f \( -name '*.cpp' -o -name '*.h' \); }

breaks "pc/ includes a layer above it" '(screen|viewer|content|host)/' $(sources pc)
breaks "screen/ includes a layer above it" '(viewer|host)/' $(sources screen)
breaks "viewer/ includes the host or the machine" 'host/|pc/machine\.h' $(sources viewer)
breaks "content/ includes the viewer or the host" '(viewer|host)/' $(sources content)
breaks "host/'s shared files include a front end's folder" 'host/(terminal|sim|picture|web)/' $(shared)
breaks "host/sim/ includes another front end" 'host/(terminal|picture|web)/' $(sources host/sim)
breaks "host/picture/ includes another front end" 'host/(terminal|sim|web)/' $(sources host/picture)
breaks "host/terminal/ includes a front end but picture/" 'host/(sim|web)/' $(sources host/terminal)
breaks "host/web/ includes a front end but picture/" 'host/(terminal|sim)/' $(sources host/web)
breaks "curses outside the terminal's sources" '(n?curses|term)\.h' \
    $(sources pc screen viewer content host/sim host/picture host/web) $(shared) $(find host/terminal -name '*.h')

[ "$failed" = 0 ] && echo "every include keeps to its wall"
exit "$failed"
