// The terminal's size, asked of the terminal, the environment or the description.
#pragma once

#include <optional>

namespace host {

struct TerminalSize {
    int rows;
    int columns;
    bool operator==(const TerminalSize&) const = default;
};

// No size is taken as more than this, whoever names it: a larger terminal
// shows the screen centred in this part of it, and what a clear or the
// notice fills stays bounded. Far beyond what a monitor shows at a
// readable font.
inline constexpr TerminalSize MaxTerminalSize = {500, 1000};

// The size the terminal reports (TIOCGWINSZ), or nothing if it cannot be
// asked or does not know (0 rows or columns).
std::optional<TerminalSize> AskTerminalSize();
// `size` within 1x1 and MaxTerminalSize.
TerminalSize CappedSize(TerminalSize size);

struct FoundSize {
    TerminalSize size;
    // Whether the terminal or the user (LINES and COLUMNS) named it; false
    // when it is only the description's lines# and cols#, or `assumed`.
    bool reported;
};
// The size to lay the screen out for, capped: the terminal's own when it
// can be asked, else what LINES and COLUMNS say, else the description's
// lines# and cols# (the description must be read), else `assumed`.
FoundSize FindTerminalSize(TerminalSize assumed);

}  // namespace host
