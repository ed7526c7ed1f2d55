// The VGA raster: where glyphs land in their 9x16 cells, the ninth column,
// the colours through palette and DAC, blinking and the cursor.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "host/picture/vga_raster.h"
#include "pc/bios_video.h"
#include "pc/machine.h"
#include "pc/vga.h"

namespace {
using namespace pc;
using namespace host;
}  // namespace

namespace {

using host::BlinkPhase;
using host::CursorShape;
using host::TextLook;

constexpr int Width = 720;
constexpr int Height = 400;
constexpr int Bytes = 4;
constexpr std::uint8_t TextMode = 3;

constexpr Rgb Black = {0x00, 0x00, 0x00};
constexpr Rgb Blue = {0x00, 0x00, 0xAA};
constexpr Rgb BrightBlue = {0x55, 0x55, 0xFF};
constexpr Rgb Yellow = {0xFF, 0xFF, 0x55};
constexpr Rgb Grey = {0xAA, 0xAA, 0xAA};

using Cells = std::array<std::uint8_t, 4000>;

Cells BlankCells() {
    Cells cells{};
    for (int i = 0; i < 4000; i += 2) cells[i] = ' ', cells[i + 1] = 0x07;
    return cells;
}

void Put(Cells& cells, int column, int row, std::uint8_t character, std::uint8_t attribute) {
    cells[(row * 80 + column) * 2] = character;
    cells[(row * 80 + column) * 2 + 1] = attribute;
}

TextLook DefaultLook(BlinkPhase phase = {}) {
    LoadDefaultPalette(TextMode);
    return {host::TextColoursOf(Pc.vga), true, phase};
}

struct Picture {
    std::vector<std::uint8_t> pixels;
    Rgb At(int x, int y) const {
        const std::size_t at = (static_cast<std::size_t>(y) * Width + x) * Bytes;
        return {pixels[at], pixels[at + 1], pixels[at + 2]};
    }
    // One scan line of a cell as a bit pattern, bit 8 the leftmost of its 9 pixels.
    int Line(int column, int row, int line, Rgb foreground) const {
        int bits = 0;
        for (int x = 0; x < 9; ++x) bits = bits << 1 | (At(column * 9 + x, row * 16 + line) == foreground);
        return bits;
    }
};

Picture Draw(const Cells& cells, const TextLook& look) {
    Picture picture{std::vector<std::uint8_t>(host::RasterBytes(25))};
    host::DrawTextRows(cells, look, picture.pixels);
    return picture;
}

TEST(VgaRaster, PictureIs720By400Opaque) {
    EXPECT_EQ(host::RasterWidth, Width);
    EXPECT_EQ(host::RasterHeight, Height);
    const Picture picture = Draw(BlankCells(), DefaultLook());
    ASSERT_EQ(picture.pixels.size(), std::size_t{Width} * Height * Bytes);
    for (std::size_t at = 3; at < picture.pixels.size(); at += Bytes) ASSERT_EQ(picture.pixels[at], 0xFF) << at;
}

// 'A' of the IBM VGA font at column 3, row 2: its cell starts at x 27, y 32.
TEST(VgaRaster, GlyphLandsInItsNineBySixteenCell) {
    Cells cells = BlankCells();
    Put(cells, 3, 2, 'A', 0x1E);
    const Picture picture = Draw(cells, DefaultLook());
    constexpr int expected[16] = {0, 0, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0xC6, 0, 0, 0, 0};
    for (int line = 0; line < 16; ++line)
        EXPECT_EQ(picture.Line(3, 2, line, Yellow), expected[line] << 1) << "line " << line;
    EXPECT_EQ(picture.At(27, 32), Blue);          // the cell's top-left, background
    EXPECT_EQ(picture.At(27 + 1, 32 + 7), Yellow);  // the bar of the A
    EXPECT_EQ(picture.At(26, 32 + 7), Black);     // last column of the cell before
    EXPECT_EQ(picture.At(36, 32 + 7), Black);     // first column of the cell after
    EXPECT_EQ(picture.At(28, 31), Black);         // the row above
    EXPECT_EQ(picture.At(28, 48), Black);         // the row below
}

// The VGA's own pictures, nine pixels a line with the ninth column: strokes
// two pixels wide, the half blocks meeting at line 7, the light shade's
// pattern, the line graphics running into the next cell.
TEST(VgaRaster, GlyphsAreTheVgaRomFonts) {
    struct Case {
        std::uint8_t character;
        int lines[16];
    };
    constexpr Case cases[] = {
        {'A', {0, 0, 0x020, 0x070, 0x0D8, 0x18C, 0x18C, 0x1FC, 0x18C, 0x18C, 0x18C, 0x18C, 0, 0, 0, 0}},
        {'g', {0, 0, 0, 0, 0, 0x0EC, 0x198, 0x198, 0x198, 0x198, 0x198, 0x0F8, 0x018, 0x198, 0x0F0, 0}},
        {0x01, {0, 0, 0x0FC, 0x102, 0x14A, 0x102, 0x102, 0x17A, 0x132, 0x102, 0x102, 0x0FC, 0, 0, 0, 0}},  // ☺
        {0xB0, {0x022, 0x088, 0x022, 0x088, 0x022, 0x088, 0x022, 0x088,
                0x022, 0x088, 0x022, 0x088, 0x022, 0x088, 0x022, 0x088}},  // ░, not run on
        {0xC4, {0, 0, 0, 0, 0, 0, 0, 0x1FF, 0, 0, 0, 0, 0, 0, 0, 0}},  // ─ into the ninth column
        {0xDC, {0, 0, 0, 0, 0, 0, 0, 0x1FF, 0x1FF, 0x1FF, 0x1FF, 0x1FF, 0x1FF, 0x1FF, 0x1FF, 0x1FF}},  // ▄
        {0xDF, {0x1FF, 0x1FF, 0x1FF, 0x1FF, 0x1FF, 0x1FF, 0x1FF, 0, 0, 0, 0, 0, 0, 0, 0, 0}},  // ▀
    };
    for (const Case& c : cases) {
        Cells cells = BlankCells();
        Put(cells, 40, 12, c.character, 0x07);
        const Picture picture = Draw(cells, DefaultLook());
        for (int line = 0; line < 16; ++line)
            EXPECT_EQ(picture.Line(40, 12, line, Grey), c.lines[line])
                << std::hex << int{c.character} << " line " << std::dec << line;
    }
}

// C0h..DFh repeat their eighth column in the ninth; all others leave it blank.
TEST(VgaRaster, NinthColumnRepeatsTheEighthForLineGraphicsOnly) {
    struct Case {
        std::uint8_t character;
        int line;
        int bits;  // the 9 pixels of that line
    };
    constexpr Case cases[] = {
        {0xC4, 7, 0x1FF},  // ─ runs on into the next cell
        {0xC0, 7, 0x03F},  // └
        {0xDA, 7, 0x03F},  // ┌
        {0xDB, 0, 0x1FF},  // █
        {0xDF, 15, 0x000}, // ▀ bottom half: nothing lit
        {0xDC, 7, 0x1FF},  // ▄ from line 7 down
        {0xBF, 7, 0x1F0},  // ┐ ends at its stroke, two pixels wide
        {0x08, 0, 0x1FE},  // ◘ fills 8 columns, not the ninth
    };
    for (const Case& c : cases) {
        Cells cells = BlankCells();
        Put(cells, 10, 5, c.character, 0x07);
        EXPECT_EQ(Draw(cells, DefaultLook()).Line(10, 5, c.line, Grey), c.bits) << std::hex << int{c.character};
    }
    // Every byte, every line: lit in the ninth column exactly when in C0h..DFh with the eighth lit.
    Cells cells = BlankCells();
    for (int code = 0; code < 256; ++code) Put(cells, code % 80, code / 80, static_cast<std::uint8_t>(code), 0x07);
    const Picture picture = Draw(cells, DefaultLook());
    int ninthLitCount = 0;
    for (int code = 0; code < 256; ++code) {
        const int x = code % 80 * 9, y = code / 80 * 16;
        for (int line = 0; line < 16; ++line) {
            const bool eighthLit = picture.At(x + 7, y + line) == Grey;
            const bool ninthLit = picture.At(x + 8, y + line) == Grey;
            ninthLitCount += ninthLit;
            EXPECT_EQ(ninthLit, code >= 0xC0 && code <= 0xDF && eighthLit) << std::hex << code << " line " << line;
        }
    }
    EXPECT_GT(ninthLitCount, 0);

    // The rule is the card's, whatever the font: with every glyph solid, the
    // ninth column is lit for C0h..DFh alone.
    host::GlyphTable solid;
    for (auto& glyph : solid) glyph.fill(0xFF);
    std::vector<std::uint8_t> pixels(host::RasterBytes(25));
    host::DrawTextRows(cells, DefaultLook(), pixels, solid);
    const Picture solidPicture{pixels};
    for (int code = 0; code < 256; ++code) {
        const bool ninthLit = solidPicture.At(code % 80 * 9 + 8, code / 80 * 16) == Grey;
        EXPECT_EQ(ninthLit, code >= 0xC0 && code <= 0xDF) << std::hex << code;
    }
}

TEST(VgaRaster, ColoursGoThroughThePaletteAndTheSixBitDac) {
    LoadDefaultPalette(TextMode);
    Pc.vga.palette[1] = 0x20;
    Pc.vga.dac[0x20] = {0x2A, 0x15, 0x3F};
    Pc.vga.dac[0x3F] = {0x3F, 0x00, 0x01};  // colour 15's entry
    const host::TextColours colours = host::TextColoursOf(Pc.vga);
    EXPECT_EQ(colours[1], (Rgb{0xAA, 0x55, 0xFF}));
    EXPECT_EQ(colours[15], (Rgb{0xFF, 0x00, 0x04}));
    EXPECT_EQ(colours[6], (Rgb{0xAA, 0x55, 0x00}));  // brown, entry 14h
    EXPECT_EQ(colours[8], (Rgb{0x55, 0x55, 0x55}));  // entry 38h

    Cells cells = BlankCells();
    Put(cells, 0, 0, 0xDB, 0x1F);  // █ in colour 15 on colour 1
    Put(cells, 1, 0, ' ', 0x1F);
    const Picture picture = Draw(cells, {colours, true, {}});
    EXPECT_EQ(picture.At(0, 0), (Rgb{0xFF, 0x00, 0x04}));
    EXPECT_EQ(picture.At(9, 0), (Rgb{0xAA, 0x55, 0xFF}));
}

TEST(VgaRaster, BitSevenBlinksTheCharacterOrBrightensTheBackground) {
    Cells cells = BlankCells();
    Put(cells, 0, 0, 0xDB, 0x9E);  // █ yellow on blue, blinking
    Put(cells, 1, 0, 0xDB, 0x1E);  // the same, steady
    struct Case {
        bool blinkEnabled;
        bool textOn;
        Rgb blinkingGlyph;
        Rgb blinkingBackground;
    };
    constexpr Case cases[] = {
        {true, true, Yellow, Blue},
        {true, false, Blue, Blue},           // hidden: drawn in its background
        {false, true, Yellow, BrightBlue},   // no blink: background colour 9
        {false, false, Yellow, BrightBlue},
    };
    Put(cells, 2, 0, ' ', 0x9E);
    for (const Case& c : cases) {
        TextLook look = DefaultLook({c.textOn, true});
        look.blinkEnabled = c.blinkEnabled;
        const Picture picture = Draw(cells, look);
        EXPECT_EQ(picture.At(4, 8), c.blinkingGlyph) << c.blinkEnabled << c.textOn;
        EXPECT_EQ(picture.At(18 + 4, 8), c.blinkingBackground) << c.blinkEnabled << c.textOn;
        EXPECT_EQ(picture.At(9 + 4, 8), Yellow) << "a steady cell never blinks";
    }
}

TEST(VgaRaster, CursorCoversItsScanLinesInTheCellsForeground) {
    Cells cells = BlankCells();
    Put(cells, 5, 24, ' ', 0x1E);
    struct Case {
        std::uint8_t start;
        std::uint8_t end;
        bool cursorOn;
        int firstLit;  // -1: nothing
        int lastLit;
    };
    constexpr Case cases[] = {
        {0x0E, 0x0F, true, 14, 15},  // underline of 16-line cells
        {0x00, 0x0F, true, 0, 15},   // block
        {0x06, 0x07, true, 6, 7},
        {0x2E, 0x0F, true, -1, -1},  // bit 5: off
        {0x0F, 0x0E, true, -1, -1},  // start below end: none
        {0x0E, 0x0F, false, -1, -1}, // the off phase of its blink
    };
    for (const Case& c : cases) {
        BiosVideoState bios;
        bios.cursorColumn = 5;
        bios.cursorRow = 24;
        bios.cursorStart = c.start;
        bios.cursorEnd = c.end;
        const TextLook look = DefaultLook({true, c.cursorOn});
        Picture picture = Draw(cells, look);
        host::DrawCursor(host::CursorOf(bios), cells, look, picture.pixels);
        for (int line = 0; line < 16; ++line) {
            const bool lit = c.firstLit >= 0 && line >= c.firstLit && line <= c.lastLit;
            EXPECT_EQ(picture.Line(5, 24, line, Yellow), lit ? 0x1FF : 0) << std::hex << int{c.start} << " line " << std::dec << line;
        }
        EXPECT_EQ(picture.At(5 * 9 - 1, 24 * 16 + 15), Black) << "the cell before keeps its pixels";
    }
}

TEST(VgaRaster, MachineScreenIsVideoMemoryAtB800) {
    ResetMachine(StartState{});
    VideoByte(ColourSegment, 0) = 0xDB;
    VideoByte(ColourSegment, 1) = 0x0E;
    Pc.bios.cursorStart |= CursorOffBit;
    const std::vector<std::uint8_t> pixels = host::DrawMachineScreen();
    ASSERT_EQ(pixels.size(), std::size_t{Width} * Height * Bytes);
    EXPECT_EQ((Rgb{pixels[0], pixels[1], pixels[2]}), Yellow);
    const std::size_t nextCell = 9 * Bytes;
    EXPECT_EQ((Rgb{pixels[nextCell], pixels[nextCell + 1], pixels[nextCell + 2]}), Black);
}

}  // namespace
