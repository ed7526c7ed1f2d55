// The keyboard side of the terminal: keys are read through curses and typed
// into the modelled keyboard.
#pragma once

namespace host {

// Teaches curses the cursor and paging sequences its terminal description
// may lack. After StartTerminalScreen.
void TeachKeySequences();

struct KeysRead {
    int typed;   // keystrokes typed into the modelled keyboard
    bool ended;  // the terminal reports input but gives none: end of input or a dead terminal
};
// Reads every key waiting, without blocking, and types it.
KeysRead TypeWaitingKeys();
// Blocks until the terminal has input or a signal arrives (see terminal_signals.h).
void WaitForTerminal();

}  // namespace host
