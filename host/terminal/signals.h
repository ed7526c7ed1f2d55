// The signals that reach the process, and the terminal's way back from them.
//
// SIGWINCH and SIGCONT are only noted (and wake the wait); the hooks act on
// them between the model's steps. Every signal that ends the process puts
// the terminal back from inside its handler, with async-signal-safe calls
// only: the saved modes through tcsetattr, and restore bytes prepared
// beforehand, written without blocking. A terminal that has stopped reading
// therefore cannot hold the process: SIGTERM, SIGHUP, SIGINT and SIGQUIT end
// it with 128 + the signal's number at once, wherever it is (even blocked in
// a write), and a crash or any other fatal signal dies by that same signal
// afterwards, so that the status and the core dump stay true.
#pragma once

#include <cstddef>
#include <string_view>

namespace host {

// Catches the signals above (those not ignored already: nohup stays nohup),
// and SIGTSTP, which gives the terminal back before the process stops.
// Called before the terminal is taken. False if the wake-up pipe fails.
bool InstallSignalHandlers();

// True once for each batch of size changes.
bool TakeResize();
// True once after the process was stopped and continued, by whatever signal
// stopped it: the terminal must be taken again and repainted whole.
bool TakeContinued();

// Readable whenever a signal has arrived since the last DrainSignalWakes: a
// wait polls it beside the terminal, so that a signal always ends the wait.
int SignalWakeDescriptor();
void DrainSignalWakes();

// The terminal is being taken: its modes now are the ones to put back.
// Called before anything is changed or written.
void SaveTerminalModes();
// The ordinary way out: `bytes` (the restore with its padding) written and
// the saved modes put back, with the signals held meanwhile, so that the
// terminal is given back once, whole, whenever a signal comes. A terminal
// that does not read is waited for a second at most.
void GiveTerminalBack(std::string_view bytes);
// The bytes that undo what the screen set (attributes, scrolling region,
// cursor, keypad, alternate screen); kept until replaced. At most
// MaxRestoreBytes; a longer sequence is refused (false) and the old one kept.
inline constexpr std::size_t MaxRestoreBytes = 512;
bool PrepareTerminalRestore(std::string_view bytes);
// The terminal has been given back: a signal from now on leaves it alone.
void ForgetTerminalRestore();

}  // namespace host
