// Which of the screen's 25 rows a terminal of fewer rows shows. A row that
// shows nothing (every cell a blank on one background colour) can be left
// out without losing anything: the frame's rows 2 and 24 are such rows, so
// a terminal of 24 or 23 rows (most open at 80x24, and a tmux pane loses a
// row to the status line) still shows the title, the bar, the 21-row window
// and the credits. The rows left out stay the same while they stay blank,
// so that the picture does not jump. No curses and no machine here: the
// screen comes in as the card's bytes.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <span>
#include <tuple>

namespace host {

inline constexpr int FitColumns = 80;
inline constexpr int FitRows = 25;
inline constexpr int FitCellBytes = 2;  // the character, then its attribute

// The characters that show as nothing on the card: the space, 00h and FFh.
inline constexpr std::uint8_t SpaceCharacter = 0x20;
inline constexpr std::uint8_t NulCharacter = 0x00;
inline constexpr std::uint8_t NoBreakSpaceCharacter = 0xFF;

constexpr bool IsBlankCharacter(std::uint8_t character) {
    return character == SpaceCharacter || character == NulCharacter || character == NoBreakSpaceCharacter;
}

// The text screen as video memory holds it: row after row, each cell its
// character and its attribute.
using ScreenBytes = std::array<std::uint8_t, FitRows * FitColumns * FitCellBytes>;
// Such a screen where it lies: in video memory itself, or in a copy.
using ScreenView = std::span<const std::uint8_t, std::tuple_size_v<ScreenBytes>>;
// A set of the screen's rows, row 1 as bit 0.
using ScreenRowSet = std::bitset<FitRows>;

inline constexpr int NoCursorRow = -1;
// At most two rows are left out (the frame's two empty rows): a third would
// be a line of the text, which does not stay blank as the window scrolls.
inline constexpr int MaxLeftOutRows = 2;

// The rows that show nothing: every cell 20h, 00h or FFh, all on the same
// background colour (bits 4-6 of the attribute, and bit 7 with blinking
// off). `cursorRow` (0-based, or NoCursorRow) holds the cursor where it
// shows, which is something.
ScreenRowSet BlankRows(ScreenView cells, bool blinkEnabled, int cursorRow);

// The rows to leave out for a terminal of `terminalRows` rows: none from 25
// rows on, else as many as it lacks (MaxLeftOutRows at most), all of them
// blank. The rows of `previous` that are still blank are kept; the others
// come from the edges inwards, the bottom first. Nothing when the terminal
// lacks more rows or too few are blank: the screen does not fit.
std::optional<ScreenRowSet> ChooseLeftOutRows(const ScreenRowSet& blank, int terminalRows,
                                              const ScreenRowSet& previous);

}  // namespace host
