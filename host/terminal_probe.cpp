/*
 * Loads a terminfo entry as a trial, then frees it.
 */
#include "host/terminal_probe.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

namespace host {

bool TerminalDescribed(const char* type) {
    // Given null instead of this, setupterm would exit the process on failure.
    int found = 0;
    if (setupterm(type, STDOUT_FILENO, &found) != OK) return false;
    del_curterm(cur_term);
    return true;
}

}  // namespace host
