// What is asked of the terminal description outside curses's screen.
#pragma once

#include <optional>
#include <string>

namespace host {

struct TerminalSize {
    int rows;
    int columns;
    bool operator==(const TerminalSize&) const = default;
};

// Curses is never told of more than this (some 40 MB of its screens); a
// larger terminal shows the screen centred in this part of it. Far beyond
// what a monitor shows at a readable font.
inline constexpr TerminalSize MaxTerminalSize = {500, 1000};

// The size the terminal reports (TIOCGWINSZ), or nothing if it cannot be
// asked or does not know (0 rows or columns).
std::optional<TerminalSize> AskTerminalSize();
// `size` within MaxTerminalSize.
TerminalSize CappedSize(TerminalSize size);
// Before newterm: LINES and COLUMNS become the size curses is to start at,
// the terminal's own when it can be asked, else what LINES and COLUMNS said,
// capped either way; unset when neither is known (curses then takes the
// description's). Curses would otherwise believe LINES and COLUMNS over the
// terminal, and allocate whatever size they name.
void TellCursesTheSize();

// Whether the terminal database describes `type` (nullptr: TERM). Looked up
// on its own because newterm leaks the screen it began when the lookup fails.
bool TerminalDescribed(const char* type);

// What curses's endwin sends to give a screen of `lines` rows back: plain
// attributes and colours, the whole screen as scrolling region, the cursor
// at the bottom left and visible, the keypad local, the alternate screen
// left. For a signal handler to send when curses can no longer be called.
// After newterm.
std::string TerminalRestoreBytes(int lines);

}  // namespace host
