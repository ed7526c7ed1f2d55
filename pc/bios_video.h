// BIOS video service (INT 10h) over the modelled VGA, for the text modes
// 0 to 3 and 7. Positions are 0-based here, as the BIOS takes them.
#pragma once

#include <cstdint>

#include "pc/address_space.h"

namespace pc {

inline constexpr std::uint8_t DefaultCursorStart = 0x06;
inline constexpr std::uint8_t DefaultCursorEnd = 0x07;
inline constexpr std::uint8_t MonoCursorStart = 0x0B;
inline constexpr std::uint8_t MonoCursorEnd = 0x0C;
inline constexpr std::uint8_t CursorOffBit = 0x20;
inline constexpr std::uint8_t BlankCharacter = 0x20;
inline constexpr std::uint8_t DefaultAttribute = 0x07;
inline constexpr int ScanLinesPerScreen = 400;  // every VGA text mode here
inline constexpr std::uint8_t MonochromeTextMode = 7;

// The text modes the BIOS here sets: 0 to 3 (colour) and 7 (monochrome).
constexpr bool IsTextMode(std::uint8_t mode) { return mode <= 3 || mode == MonochromeTextMode; }
// The segment a mode keeps its screen in: B000h for monochrome, B800h otherwise.
constexpr std::uint16_t SegmentOfMode(std::uint8_t mode) {
    return mode == MonochromeTextMode ? MonoSegment : ColourSegment;
}

struct CursorState {
    std::uint8_t column;
    std::uint8_t row;
    std::uint8_t start;
    std::uint8_t end;
};

// AH=00h: set a video mode. Any mode but 0 to 3 and 7 is taken as 3 (the
// model has no graphics). Clears the mode's video memory to blanks in 07h,
// homes the cursor in the mode's default shape, reloads the default palette.
void Int10SetMode(std::uint8_t mode);
// AH=11h AL=12h: load the 8x8 font (50 rows), keeping the screen's memory.
void Int10LoadFont8x8();
// AH=01h.
void Int10SetCursorShape(std::uint8_t start, std::uint8_t end);
// AH=02h, page 0. A position off the screen is stored as given, as the BIOS does.
void Int10SetCursorPosition(std::uint8_t column, std::uint8_t row);
// AH=03h, page 0.
CursorState Int10GetCursor();
// AH=06h: scroll the window up by `lines` (0: blank it) filling with blanks in `attribute`.
void Int10ScrollUp(std::uint8_t lines, std::uint8_t attribute, std::uint8_t top, std::uint8_t left,
                   std::uint8_t bottom, std::uint8_t right);
// AH=08h, page 0: character and attribute at the cursor.
std::uint16_t Int10ReadCharAttr();
// AH=09h, page 0: `count` copies of a character and attribute at the cursor; the cursor stays.
void Int10WriteCharAttr(std::uint8_t character, std::uint8_t attribute, std::uint16_t count);
// AH=0Fh: the current mode and its columns.
std::uint8_t Int10GetMode();
std::uint16_t Int10GetColumns();
// AH=11h AL=30h: rows on the screen and the character height.
std::uint8_t Int10GetRows();
std::uint8_t Int10GetCharHeight();

// The segment of the current mode's screen: B000h in mode 7, B800h otherwise.
std::uint16_t ScreenSegment();
// Offset of the cell (column, row), 0-based, on page 0.
std::uint16_t CellOffset(std::uint8_t column, std::uint8_t row);

}  // namespace pc
