// The modelled screen's cells sent to the terminal in as few bytes as its
// description allows, one write a frame. The painter sends only the colour
// that changes, keeps the pen between frames, moves the window's rows with
// the scrolling region, and takes the shortest of the terminal's cursor
// moves. It knows the terminal only through its terminfo description
// (host/terminal/description.h), and draws the notice of a terminal too
// small for the screen as well.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "viewer/viewer.h"

namespace host {

// The modelled text screen: the viewer's 80x25 cells.
inline constexpr int PaintedColumns = viewer::ScreenColumns;
inline constexpr int PaintedRows = viewer::ScreenRows;

// How a cell's glyph is drawn besides its colours.
using PaintAttributes = unsigned;
inline constexpr PaintAttributes PaintBold = 1U << 0;
inline constexpr PaintAttributes PaintDim = 1U << 1;
inline constexpr PaintAttributes PaintUnderline = 1U << 2;
inline constexpr PaintAttributes PaintBlink = 1U << 3;
inline constexpr PaintAttributes PaintReverse = 1U << 4;
inline constexpr PaintAttributes PaintLineDrawing = 1U << 5;  // the glyph is a letter of the line-drawing set

struct PaintedCell {
    std::uint32_t glyph = ' ';  // a Unicode code point, or with PaintLineDrawing a line-drawing letter
    PaintAttributes attributes = 0;
    int foreground = -1;        // colour numbers as setaf takes them; -1 the terminal's own
    int background = -1;
    bool operator==(const PaintedCell&) const = default;
};

using PaintedScreen = std::array<std::array<PaintedCell, PaintedColumns>, PaintedRows>;

// Reads the terminal's strings (the description must be read). `unicode`:
// glyphs go out as UTF-8, else as single bytes (line-drawing letters
// through the terminal's line-drawing set).
void StartPainter(bool colours, bool unicode);

// Whether the terminal's line-drawing set has the glyph of the VT100
// line-drawing letter `letter` (its acsc names it, and smacs switches to it).
bool DrawsLineDrawing(char letter);

// The terminal has just been cleared: every cell is `blank` (the colour
// around the screen), the pen is the normal one and the cursor unknown. The
// screen's top left corner is at terminal row `top`, column `left`, of a
// terminal `terminalRows` by `terminalColumns`; it shows `rows` rows (25,
// or fewer when blank ones are left out): the first `rows` of what
// PaintBytes is given, and the cursor's row counts in them.
void ForgetPainted(int top, int left, int rows, int terminalRows, int terminalColumns, const PaintedCell& blank);

// The bytes that clear the terminal to the blank ForgetPainted was given:
// the terminal's clear, where it erases in that colour, else blanks
// written over every cell; with `screenFollows`, over every cell around
// the screen, whose cells the next PaintBytes then paints whole.
std::string ClearScreenBytes(bool screenFollows = true);

// The bytes that show `noticeLines` centred on the terminal ForgetPainted was
// given, in `look`'s colours, once it is cleared. Leaves the pen normal.
// Cold: only a terminal too small for the screen shows it.
[[gnu::cold]] std::string NoticeBytes(const std::vector<std::string>& noticeLines, const PaintedCell& look);

// The bytes that move the cursor to `terminalRow`, `terminalColumn` of the terminal (0-based).
std::string PlaceCursorBytes(int terminalRow, int terminalColumn);

// For each row of a screen, the row of the screen the painter was given
// the time before that it is cell for cell, or NoSameRow.
inline constexpr int NoSameRow = -1;
using SameRows = std::array<int, PaintedRows>;

// The bytes that turn what the terminal shows into `wanted`, with the cursor
// left at `cursorRow`, `cursorColumn` of the screen when `placeCursor`. The
// painter takes them as sent. `sameRows`, where given, names the rows of
// `wanted` that are rows of the screen the last PaintBytes was given: their
// keys are taken from there instead of being worked out again.
std::string PaintBytes(const PaintedScreen& wanted, bool placeCursor, int cursorRow, int cursorColumn,
                       const SameRows* sameRows = nullptr);

// The normal pen and the whole terminal (`terminalRows` as it is now, after
// a resize too) as the scrolling region again, before the terminal is
// given back or cleared.
std::string ResetPenBytes(int terminalRows);

// Writes all of `bytes` to the terminal (standard output) in one call where
// the terminal takes them; waits while its output is blocked.
void SendToTerminal(const std::string& bytes);

}  // namespace host
