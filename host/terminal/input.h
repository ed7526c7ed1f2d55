// The keyboard side of the terminal: its bytes are read here, decoded into
// keystrokes (host/terminal/key_decoder.h) and typed into the modelled keyboard.
#pragma once

#include <optional>

#include "host/terminal/key_decoder.h"

namespace host {

// Builds the key table from the terminal's description and opens the
// terminal for reads that never wait. After StartTerminalScreen. `utf8`:
// the 8-bit controls come encoded in UTF-8, as the locale has them.
void StartKeyInput(bool utf8);
void StopKeyInput();

struct KeysRead {
    int typed;   // keystrokes typed into the modelled keyboard
    bool ended;  // the terminal reports input but gives none: end of input or a dead terminal
};
// Reads the input waiting (a batch at most), without blocking, and types the
// keys it completes; a lone ESC whose Esc delay has passed is typed as Esc.
KeysRead TypeWaitingKeys();
// The oldest cursor position report (ESC [ row ; column R) not yet taken:
// reports that come together are each taken, in order.
std::optional<CursorPosition> TakeCursorReport();
// Blocks until the terminal has input, a signal arrives (see
// terminal_signals.h) or the Esc delay of a sequence being read runs out.
void WaitForTerminal();

}  // namespace host
