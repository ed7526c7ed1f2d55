#include "host/terminal/description.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

namespace host {

int DescribedColours(const char* type) {
    int status = 0;
    TERMINAL* const before = cur_term;
    if (setupterm(type, STDOUT_FILENO, &status) != OK) return 0;
    const int colours = tigetnum("colors");
    del_curterm(set_curterm(before));
    return colours > 0 ? colours : 0;
}

}  // namespace host
