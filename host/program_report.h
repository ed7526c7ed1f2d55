// What the program wrote to DOS standard error (the run-time error report,
// or a refusal before it showed anything), handed on by the terminal front
// end once the run is over. Free of curses, so that tests call it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace host {

// The bytes as a Unix terminal wants them: CR LF becomes LF.
std::string ProgramErrorText(const std::vector<std::uint8_t>& bytes);

// The end of a run on the terminal: `giveTerminalBack` first, so that the
// text lands on the terminal's own screen, under the shell's lines, and not
// on the screen curses is about to take away; then what the program wrote to
// DOS standard error, on `errors`.
void HandBackAndReport(void (*giveTerminalBack)(), std::FILE* errors);

}  // namespace host
