// What the terminfo database says of a terminal type, read without starting
// curses (term.h's capability macros stay out of the other sources).
#pragma once

namespace host {

// The colours `type`'s description has; 0 for none, or when there is no such type.
int DescribedColours(const char* type);

}  // namespace host
