// The picture a VGA monitor shows of 80x25 colour text mode: 720x400 pixels,
// cells of 9x16 drawn from the character generator's 8x16 glyphs, coloured
// through the attribute palette and the DAC. The terminal shows the screen
// as well as its font allows; this is the screen itself, for the web page
// and the PNG export. Free of host I/O: bytes in, pixels out.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "host/colour.h"

namespace pc {
struct BiosVideoState;
struct VgaState;
}  // namespace pc

namespace host {

inline constexpr int GlyphWidth = 8;
inline constexpr int CellWidth = 9;  // the ninth column is the VGA's gap (or line graphics)
inline constexpr int CellHeight = 16;
inline constexpr int TextColumns = 80;
inline constexpr int TextRows = 25;
inline constexpr int CellBytes = 2;  // character, attribute
inline constexpr int TextRowBytes = TextColumns * CellBytes;
inline constexpr int TextScreenBytes = TextRows * TextRowBytes;
inline constexpr int RasterWidth = TextColumns * CellWidth;
inline constexpr int RasterHeight = TextRows * CellHeight;
inline constexpr int PixelBytes = 4;  // red, green, blue, alpha (opaque)
inline constexpr int RasterRowBytes = RasterWidth * PixelBytes;

// The line-graphics range: its glyphs run on into the ninth column.
inline constexpr std::uint8_t LineGraphicsFirst = 0xC0;
inline constexpr std::uint8_t LineGraphicsLast = 0xDF;
inline constexpr int AttributeColourCount = 16;  // colour indices, before the palette registers

// The attribute colours 0..15 as 8-bit RGB: each through its palette
// register to a DAC entry, whose 6-bit levels are scaled to 8 bits.
using TextColours = std::array<Rgb, AttributeColourCount>;
TextColours TextColoursOf(const pc::VgaState& vga);

// Where blinking stands. With blink enabled, attribute bit 7 hides the
// character (drawn in its background colour) while the text phase is off;
// the cursor is drawn only in its own on phase.
struct BlinkPhase {
    bool textOn = true;
    bool cursorOn = true;
};

// The cursor: a bar over scan lines startLine..endLine of its cell, in the
// cell's foreground colour.
struct CursorShape {
    bool shown = false;
    int column = 0;
    int row = 0;
    int startLine = 0;
    int endLine = 0;
};
// As the BIOS keeps it: off when the start register's bit 5 is set or the
// start line lies below the end line.
CursorShape CursorOf(const pc::BiosVideoState& bios);

struct TextLook {
    TextColours colours;
    bool blinkEnabled = true;
    BlinkPhase phase;
};

// The character generator: one 8x16 bitmap per byte, bit 7 of a row the
// leftmost pixel.
using GlyphTable = std::array<std::array<std::uint8_t, CellHeight>, 256>;
// The IBM VGA 8x16 font's pictures of the 256 bytes of code page 437.
const GlyphTable& VgaFont();

// Bytes of a picture of `rows` text rows.
constexpr std::size_t RasterBytes(int rows) {
    return static_cast<std::size_t>(rows) * CellHeight * RasterRowBytes;
}

// Draws `cells` (whole rows of 80 cells of character and attribute) into
// `pixels`, RasterBytes(rows) long, row after row from the top.
void DrawTextRows(std::span<const std::uint8_t> cells, const TextLook& look, std::span<std::uint8_t> pixels,
                  const GlyphTable& font = VgaFont());
// Draws the cursor over a picture of the 25 rows `cells`.
void DrawCursor(const CursorShape& cursor, std::span<const std::uint8_t> cells, const TextLook& look,
                std::span<std::uint8_t> pixels);

// The machine's screen (B800:0000, its palette, DAC and cursor) as the
// monitor shows it in `phase`: RasterBytes(TextRows) bytes.
std::vector<std::uint8_t> DrawMachineScreen(BlinkPhase phase = {});

}  // namespace host
