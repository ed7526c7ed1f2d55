// The monitor: the modelled PC's 80x25 text screen drawn on the terminal
// through its terminfo description, centred in a larger terminal, with its
// empty rows left out in one of 24 or 23 rows (row_fit.h), with a notice
// instead when the terminal is too small. korvandel sets the
// terminal's modes itself (termios); what takes the terminal goes out at
// the head of the first frame's one write, and the bytes that give it back
// are ready for a signal handler before that write.
#pragma once

#include <string>

namespace host {

// Takes the terminal (alternate screen, raw keys, colours). False, with the
// reason in `error`, when its description cannot drive it.
bool StartTerminalScreen(std::string& error);
// Gives the terminal back as it was. Safe to call when not started, and twice.
void StopTerminalScreen();
// Whether the started terminal is taken to be UTF-8 (its locale's name says so).
bool TerminalIsUtf8();

// Draws video memory, the colours and the cursor as they stand now; only
// cells whose look changed since the last time are sent.
void ShowMachineScreen();
// The terminal reported its cursor at `row`, `column` (1-based). True when
// that answers the width probe with "wide": ambiguous-width glyphs are then
// drawn from the fallback set, and the screen must be shown again.
bool FollowCursorReport(int row, int column);
// The terminal's size changed: take the new size and repaint everything.
void FollowTerminalSize();
// The process was stopped and has been continued: take the terminal again
// (modes, keypad, alternate screen, size) and repaint everything.
void RetakeTerminal();

}  // namespace host
