/*
 * Turns character and attribute pairs into RGBA pixels, looking each colour up in a table of 16
 * taken from the palette and DAC. DrawMachineScreen copies video memory, has DrawTextRows paint
 * the whole picture and then DrawCursor overwrite the cursor's lines; in the other order the text
 * would cover the cursor. The drawing functions keep no state and write into a buffer the caller
 * has already sized with RasterBytes.
 */
#include "host/picture/vga_raster.h"

#include <algorithm>

#include "host/picture/vga_font_glyphs.h"  // generated from the VGA font
#include "pc/attribute.h"
#include "pc/bios_video.h"
#include "pc/machine.h"

namespace host {

namespace {

constexpr std::uint8_t LeftmostPixel = 0x80;
constexpr std::uint8_t EighthPixel = 0x01;
constexpr std::uint8_t Opaque = 0xFF;
constexpr int LastScanLine = CellHeight - 1;
constexpr std::uint8_t ScanLineMask = 0x1F;  // the cursor registers' line fields

void PutPixel(std::span<std::uint8_t> pixels, std::size_t at, Rgb colour) {
    pixels[at] = colour.red;
    pixels[at + 1] = colour.green;
    pixels[at + 2] = colour.blue;
    pixels[at + 3] = Opaque;
}

struct CellColours {
    Rgb foreground;
    Rgb background;
};

// The attribute split as the terminal's colours split it (SplitAttribute):
// with blinking enabled bit 7 blinks rather than brightening the background.
CellColours ColoursOfCell(std::uint8_t attribute, const TextLook& look) {
    const auto split = SplitAttribute(attribute, look.blinkEnabled);
    const Rgb background = look.colours[split.background];
    // A hidden character still has its cell painted, with both colours equal, so no pixels of an
    // earlier picture show through.
    const bool hidden = split.blink && !look.phase.textOn;
    return {hidden ? background : look.colours[split.foreground], background};
}

bool RunsIntoNinthColumn(std::uint8_t character) {
    return character >= LineGraphicsFirst && character <= LineGraphicsLast;
}

}  // namespace

TextColours TextColoursOf(const pc::VgaState& vga) {
    TextColours colours{};
    // Two lookups: if palette[6] holds 14h, colour 6 is taken from DAC entry 20, not from entry 6.
    for (int colour = 0; colour < AttributeColourCount; ++colour) colours[colour] = RgbOfDacEntry(vga.dac[vga.palette[colour]]);
    return colours;
}

CursorShape CursorOf(const pc::BiosVideoState& bios) {
    CursorShape cursor;
    cursor.column = bios.cursorColumn;
    cursor.row = bios.cursorRow;
    cursor.startLine = bios.cursorStart & ScanLineMask;
    cursor.endLine = bios.cursorEnd & ScanLineMask;
    // The column and row tests keep DrawCursor's indexes inside the cells and pixels. A start line
    // past 15 hides the cursor, but an end line past 15 does not, as DrawCursor cuts it off.
    cursor.shown = (bios.cursorStart & pc::CursorOffBit) == 0 && cursor.startLine <= cursor.endLine &&
                   cursor.startLine <= LastScanLine && cursor.column < TextColumns && cursor.row < TextRows;
    return cursor;
}

const GlyphTable& VgaFont() { return FontGlyphs; }

void DrawTextRows(std::span<const std::uint8_t> cells, const TextLook& look, std::span<std::uint8_t> pixels,
                  const GlyphTable& font) {
    // Rounds down, so a trailing part of a row is not drawn and empty input leaves the pixels
    // untouched.
    const int rows = static_cast<int>(cells.size() / TextRowBytes);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < TextColumns; ++column) {
            const std::size_t cell = static_cast<std::size_t>(row) * TextRowBytes + column * CellBytes;
            const std::uint8_t character = cells[cell];
            const CellColours colours = ColoursOfCell(cells[cell + 1], look);
            const auto& glyph = font[character];
            for (int line = 0; line < CellHeight; ++line) {
                const std::uint8_t bits = glyph[line];
                std::size_t at = (static_cast<std::size_t>(row) * CellHeight + line) * RasterRowBytes +
                                 static_cast<std::size_t>(column) * CellWidth * PixelBytes;
                // Tests the bits from the left, 80h down to 01h, and leaves `at` on the ninth
                // pixel, which the code below relies on.
                for (int x = 0; x < GlyphWidth; ++x, at += PixelBytes)
                    PutPixel(pixels, at, (bits & (LeftmostPixel >> x)) ? colours.foreground : colours.background);
                // The ninth pixel repeats the eighth for line graphics, so that a horizontal line
                // such as C4h joins its neighbour; other characters get background there.
                const bool ninthLit = RunsIntoNinthColumn(character) && (bits & EighthPixel) != 0;
                PutPixel(pixels, at, ninthLit ? colours.foreground : colours.background);
            }
        }
    }
}

void DrawCursor(const CursorShape& cursor, std::span<const std::uint8_t> cells, const TextLook& look,
                std::span<std::uint8_t> pixels) {
    if (!cursor.shown || !look.phase.cursorOn) return;
    const std::size_t cell = static_cast<std::size_t>(cursor.row) * TextRowBytes + cursor.column * CellBytes;
    // Taken straight from the attribute rather than through ColoursOfCell, so the cursor keeps its
    // colour while blinking text is hidden.
    const Rgb colour = look.colours[cells[cell + 1] & pc::ForegroundBits];
    for (int line = cursor.startLine; line <= std::min(cursor.endLine, LastScanLine); ++line) {
        std::size_t at = (static_cast<std::size_t>(cursor.row) * CellHeight + line) * RasterRowBytes +
                         static_cast<std::size_t>(cursor.column) * CellWidth * PixelBytes;
        for (int x = 0; x < CellWidth; ++x, at += PixelBytes) PutPixel(pixels, at, colour);
    }
}

std::vector<std::uint8_t> DrawMachineScreen(BlinkPhase phase) {
    std::array<std::uint8_t, TextScreenBytes> cells;
    for (int i = 0; i < TextScreenBytes; ++i) cells[i] = pc::VideoByte(pc::ColourSegment, static_cast<std::uint16_t>(i));
    const TextLook look{TextColoursOf(pc::Pc.vga), pc::Pc.vga.blinkEnabled, phase};
    std::vector<std::uint8_t> pixels(RasterBytes(TextRows));
    DrawTextRows(cells, look, pixels);
    DrawCursor(CursorOf(pc::Pc.bios), cells, look, pixels);
    return pixels;
}

}  // namespace host
