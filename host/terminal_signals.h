// The signals that reach the process from outside. Handlers only note the
// signal and wake the wait; the hooks act on it between the model's steps.
#pragma once

namespace host {

// Catches SIGTERM, SIGHUP, SIGINT, SIGQUIT (those not ignored already) and
// SIGWINCH. Called before curses starts, so that curses leaves them to us.
// False if the wake-up pipe fails.
bool InstallSignalHandlers();
// The termination signal that arrived, or 0.
int PendingSignal();
// True once for each batch of size changes.
bool TakeResize();

// Readable whenever a signal has arrived since the last DrainSignalWakes: a
// wait polls it beside the terminal, so that a signal always ends the wait.
int SignalWakeDescriptor();
void DrainSignalWakes();

}  // namespace host
