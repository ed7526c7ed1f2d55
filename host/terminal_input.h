// The keyboard side of the terminal and the signals that reach the process
// from outside: keys are read through curses and typed into the modelled
// keyboard; signal handlers only note the signal and wake the wait.
#pragma once

// Catches SIGTERM, SIGHUP, SIGINT, SIGQUIT (those not ignored already) and
// SIGWINCH. Called before curses starts, so that curses leaves them to us.
// False if the wake-up pipe fails.
bool InstallSignalHandlers();
// The termination signal that arrived, or 0.
int PendingSignal();
// True once for each batch of size changes.
bool TakeResize();

// Teaches curses the cursor and paging sequences its terminal description
// may lack. After StartTerminalScreen.
void TeachKeySequences();

struct KeysRead {
    int typed;   // keystrokes typed into the modelled keyboard
    bool ended;  // the terminal reports input but gives none: end of input or a dead terminal
};
// Reads every key waiting, without blocking, and types it.
KeysRead TypeWaitingKeys();
// Blocks until the terminal has input or a signal arrives.
void WaitForTerminal();
