// What is asked of the terminal before curses takes it.
#pragma once

namespace host {

// Whether the terminal database describes `type` (nullptr: TERM). Looked up on its own because
// newterm leaks the screen it began when the lookup fails.
bool TerminalDescribed(const char* type);

}  // namespace host
