// The modelled screen's cells sent to the terminal in as few bytes as its
// description allows, one write a frame. Curses keeps the terminal (its
// description, keys, modes, the notice), but its own drawing costs a frame
// about half again: it sends both colours at every change of either, resets
// the attributes at the end of every refresh (so the next one sets them
// again), and has no setting that stops either. The painter sends only the
// colour that changes, keeps the pen between frames, moves the window's rows
// with the scrolling region, and takes the shortest of the terminal's cursor
// moves. It knows the terminal only through terminfo.
#pragma once

#include <curses.h>

#include <array>
#include <cstdint>
#include <string>

namespace host {

// The modelled text screen: 80x25 cells. (Curses declares a global `struct
// screen`, which the screen layer's namespace cannot share a file with, so
// not from viewer/.)
inline constexpr int PaintedColumns = 80;
inline constexpr int PaintedRows = 25;

struct PaintedCell {
    std::uint32_t glyph = ' ';  // a Unicode code point, or with A_ALTCHARSET a line-drawing letter
    attr_t attributes = 0;      // of A_BOLD, A_DIM, A_UNDERLINE, A_BLINK, A_REVERSE, A_ALTCHARSET
    int foreground = -1;        // colour numbers as setaf takes them; -1 the terminal's own
    int background = -1;
    bool operator==(const PaintedCell&) const = default;
};

using PaintedScreen = std::array<std::array<PaintedCell, PaintedColumns>, PaintedRows>;

// Reads the terminal's strings (terminfo must be set up). `unicode`: glyphs
// go out as UTF-8, else as single bytes (line-drawing letters through the
// terminal's line-drawing set).
void StartPainter(bool colours, bool unicode);

// The terminal has just been cleared: every cell is `blank` (the colour
// around the screen), the pen is the normal one and the cursor unknown. The
// screen's top left corner is at terminal row `top`, column `left`, of a
// terminal `terminalRows` by `terminalColumns`.
void ForgetPainted(int top, int left, int terminalRows, int terminalColumns, const PaintedCell& blank);

// The bytes that clear the terminal to the blank ForgetPainted was given,
// or none where the terminal cannot erase in that colour (then curses clears).
std::string ClearScreenBytes();

// The bytes that turn what the terminal shows into `wanted`, with the cursor
// left at `cursorRow`, `cursorColumn` of the screen when `placeCursor`. The
// painter takes them as sent.
std::string PaintBytes(const PaintedScreen& wanted, bool placeCursor, int cursorRow, int cursorColumn);

// The normal pen and the whole terminal (`terminalRows` as it is now, after
// a resize too) as the scrolling region again, before curses writes (it
// takes both for so) and before the terminal is given back.
std::string ResetPenBytes(int terminalRows);

// Writes all of `bytes` to the terminal (standard output) in one call where
// the terminal takes them; waits while its output is blocked.
void SendToTerminal(const std::string& bytes);

}  // namespace host
