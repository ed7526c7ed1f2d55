// The front end's pure mappings: DAC colours to terminal colours, attribute
// bytes to colour indices, character bytes to fallback pictures, and typed
// bytes to PC keystrokes.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <optional>

#include "host/colour.h"
#include "host/terminal/glyphs.h"
#include "host/key_tables.h"
#include "pc/bios_keyboard.h"
#include "pc/keyboard_layout.h"
#include "pc/machine.h"
#include "pc/vga.h"

namespace {
using namespace pc;
using namespace host;
}  // namespace

namespace {

constexpr int PcColours = 16;
constexpr std::uint8_t TextMode = 3;

// The PC numbers its colours with blue in bit 0, ANSI with red in bit 0.
int AnsiOfPcColour(int colour) { return (colour & 0b1010) | (colour & 1) << 2 | (colour & 4) >> 2; }

Rgb DefaultColour(int colour) {
    LoadDefaultPalette(TextMode);
    return RgbOfDacEntry(Pc.vga.dac[Pc.vga.palette[colour]]);
}

TEST(DacLevels, SixBitLevelsSpanTheEightBitScale) {
    struct Case {
        std::uint8_t level;
        std::uint8_t channel;
    };
    constexpr Case cases[] = {{0x00, 0x00}, {0x15, 0x55}, {0x2A, 0xAA}, {0x3F, 0xFF}, {0x01, 0x04}, {0x20, 0x82}};
    for (const Case& c : cases) EXPECT_EQ(ChannelOfDacLevel(c.level), c.channel) << int{c.level};
    // Only the low six bits are a level.
    EXPECT_EQ(ChannelOfDacLevel(0xFF), ChannelOfDacLevel(0x3F));
}

TEST(ColourMapping, DefaultPaletteMapsOntoTheSixteenAnsiColoursOneForOne) {
    for (int colour = 0; colour < PcColours; ++colour) {
        const Rgb rgb = DefaultColour(colour);
        EXPECT_EQ(MapColour(rgb, ColourDepth::Palette16, true), (TerminalColour{AnsiOfPcColour(colour), false}))
            << colour;
        EXPECT_EQ(MapColour(rgb, ColourDepth::Palette16, false), (TerminalColour{AnsiOfPcColour(colour), false}))
            << colour;
    }
}

TEST(ColourMapping, EightColourTerminalsBrightenForegroundsByBoldOnly) {
    for (int colour = 0; colour < PcColours; ++colour) {
        const Rgb rgb = DefaultColour(colour);
        const int ansi = AnsiOfPcColour(colour);
        EXPECT_EQ(MapColour(rgb, ColourDepth::Palette8, true), (TerminalColour{ansi % 8, colour >= 8})) << colour;
        const TerminalColour background = MapColour(rgb, ColourDepth::Palette8, false);
        EXPECT_FALSE(background.bold) << colour;
        EXPECT_LT(background.number, 8) << colour;
        if (colour < 8) {
            EXPECT_EQ(background.number, ansi) << colour;
        }
    }
}

TEST(ColourMapping, PaletteOf256PicksTheNearestFixedEntry) {
    struct Case {
        Rgb colour;
        int entry;
    };
    constexpr Case cases[] = {
        {{0x00, 0x00, 0x00}, 16},   // cube black, not the themable entry 0
        {{0xFF, 0xFF, 0xFF}, 231},  // cube white
        {{0xAA, 0xAA, 0xAA}, 248},  // grey ramp 168 beats cube 175 on all three channels
        {{0x55, 0x55, 0x55}, 240},  // grey ramp 88
        {{0xAA, 0x00, 0x00}, 124},  // cube 175,0,0
        {{0xAA, 0x55, 0x00}, 130},  // brown: cube 175,95,0
        {{0x00, 0x00, 0xAA}, 19},   // cube 0,0,175
        {{0xFF, 0x55, 0x55}, 203},  // cube 255,95,95
        {{0x5F, 0x87, 0xAF}, 67},   // exactly a cube entry
        {{0x80, 0x80, 0x80}, 244},  // exactly a grey
    };
    for (const Case& c : cases)
        EXPECT_EQ(MapColour(c.colour, ColourDepth::Palette256, true).number, c.entry)
            << int{c.colour.red} << "," << int{c.colour.green} << "," << int{c.colour.blue};
}

// Every colour a DAC can hold (64 levels a channel) maps to what a search of
// all 240 fixed entries finds, ties to the lowest index.
TEST(ColourMapping, PaletteOf256AgreesWithASearchOfEveryEntry) {
    const auto search = [](Rgb colour) {
        int best = CubeFirstIndex;
        for (int index = CubeFirstIndex + 1; index < PaletteColours; ++index)
            if (DistanceSquared(colour, RgbOfPaletteEntry(index)) < DistanceSquared(colour, RgbOfPaletteEntry(best)))
                best = index;
        return best;
    };
    int mismatches = 0;
    for (int red = 0; red <= DacLevelMax; ++red)
        for (int green = 0; green <= DacLevelMax; ++green)
            for (int blue = 0; blue <= DacLevelMax; ++blue) {
                const Rgb colour = RgbOfDacEntry(
                    {static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green), static_cast<std::uint8_t>(blue)});
                if (NearestPaletteEntry(colour) != search(colour) && ++mismatches <= 5)
                    ADD_FAILURE() << red << "," << green << "," << blue;
            }
    EXPECT_EQ(mismatches, 0);
}

TEST(ColourMapping, DirectColourIsExactAndNeverAnAnsiNumber) {
    EXPECT_EQ(MapColour({0xAA, 0x55, 0x00}, ColourDepth::Direct, true).number, 0xAA5500);
    EXPECT_EQ(MapColour({0x12, 0x34, 0x56}, ColourDepth::Direct, false).number, 0x123456);
    // Every colour a DAC can hold with red and green off stays RGB: numbers
    // below 8 would be taken as ANSI colours.
    for (int level = 0; level <= DacLevelMax; ++level) {
        const Rgb blue = RgbOfDacEntry({0, 0, static_cast<std::uint8_t>(level)});
        const int number = MapColour(blue, ColourDepth::Direct, true).number;
        EXPECT_GE(number, 8) << level;
        EXPECT_EQ(number & 0xFF, blue.blue) << level;
        EXPECT_LE(number >> 16, 1) << level;
    }
}

// Black is exact where every number is RGB; where a description keeps 16 or
// 256 palette numbers, every colour below them is nudged out of their way.
TEST(ColourMapping, DirectColourReachesBlackWhereTheDescriptionAllows) {
    struct Case {
        Rgb colour;
        int paletteNumbers;
        int number;
    };
    constexpr Case cases[] = {
        {{0x00, 0x00, 0x00}, 0, 0x000000},   {{0x00, 0x00, 0x00}, 8, 0x010000},
        {{0x00, 0x00, 0x07}, 8, 0x010007},   {{0x00, 0x00, 0x08}, 8, 0x000008},
        {{0x00, 0x00, 0xAA}, 16, 0x0000AA},  {{0x00, 0x00, 0x0F}, 16, 0x01000F},
        {{0x00, 0x00, 0xAA}, 256, 0x0100AA}, {{0x00, 0x01, 0x00}, 256, 0x000100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MapColour(c.colour, ColourDepth::Direct, false, c.paletteNumbers).number, c.number)
            << c.paletteNumbers << " " << int{c.colour.blue};
}

TEST(ColourMapping, MonochromeTellsLightFromDark) {
    EXPECT_EQ(MapColour(DefaultColour(0), ColourDepth::Monochrome, false).number, 0);
    EXPECT_EQ(MapColour(DefaultColour(8), ColourDepth::Monochrome, false).number, 0);
    EXPECT_EQ(MapColour(DefaultColour(7), ColourDepth::Monochrome, false).number, 1);
    EXPECT_FALSE(MapColour(DefaultColour(8), ColourDepth::Monochrome, true).bold);
    EXPECT_TRUE(MapColour(DefaultColour(15), ColourDepth::Monochrome, true).bold);
    EXPECT_FALSE(MapColour(DefaultColour(7), ColourDepth::Monochrome, true).bold);
}

TEST(Attributes, SplitAsColourTextModeReadsThem) {
    struct Case {
        std::uint8_t attribute;
        bool blinkEnabled;
        std::uint8_t foreground, background;
        bool blink;
    };
    constexpr Case cases[] = {
        {0x07, true, 0x7, 0x0, false}, {0x1F, true, 0xF, 0x1, false}, {0x9E, true, 0xE, 0x1, true},
        {0x9E, false, 0xE, 0x9, false}, {0xF0, false, 0x0, 0xF, false}, {0xF0, true, 0x0, 0x7, true},
    };
    for (const Case& c : cases) {
        const AttributeColours split = SplitAttribute(c.attribute, c.blinkEnabled);
        EXPECT_EQ(split.foreground, c.foreground) << int{c.attribute};
        EXPECT_EQ(split.background, c.background) << int{c.attribute};
        EXPECT_EQ(split.blink, c.blink) << int{c.attribute};
    }
}

TEST(FallbackGlyphs, AreAsciiOrLineDrawingLettersOnly) {
    for (int code = 0; code < CodePage437Size; ++code) {
        const FallbackGlyph glyph = FallbackGlyphs[code];
        EXPECT_GE(glyph.character, ' ') << code;
        EXPECT_LT(glyph.character, 0x7F) << code;
        if (glyph.lineDrawing) {
            EXPECT_NE(LineDrawingLetters.find(glyph.character), std::string_view::npos) << code;
        }
    }
}

TEST(FallbackGlyphs, KeepTextReadableAndFramesDrawn) {
    for (int code = '!'; code < 0x7F; ++code)
        EXPECT_EQ(FallbackGlyphs[code].character, static_cast<char>(code)) << code;
    for (int code : {0x00, 0x20, 0xFF}) {
        EXPECT_EQ(FallbackGlyphs[code].character, ' ') << code;
        EXPECT_FALSE(FallbackGlyphs[code].lineDrawing) << code;
    }
    constexpr int FirstBoxPiece = 0xB3, LastBoxPiece = 0xDA;
    for (int code = FirstBoxPiece; code <= LastBoxPiece; ++code) EXPECT_TRUE(FallbackGlyphs[code].lineDrawing) << code;
    // Accented letters become their letters.
    constexpr int FirstAccented = 0x80, LastAccented = 0x9A, FirstAcute = 0xA0, LastAcute = 0xA5;
    for (int code = FirstAccented; code <= LastAccented; ++code)
        EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(FallbackGlyphs[code].character))) << code;
    for (int code = FirstAcute; code <= LastAcute; ++code)
        EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(FallbackGlyphs[code].character))) << code;
}

// Unicode's ambiguous East Asian width, for a few pictures of each kind.
TEST(AmbiguousWidth, MarksTheLinesBlocksAndGreekButNotAscii) {
    for (const int code : {0xC4, 0xB3, 0xC9, 0xDB, 0xDD, 0xB1, 0xE0, 0xE3, 0xF8, 0x82, 0x18})
        EXPECT_TRUE(HasAmbiguousWidth(static_cast<std::uint8_t>(code))) << code;
    for (const int code : {0x20, 0x41, 0x7E, 0x01, 0x80, 0x9C, 0xFF})
        EXPECT_FALSE(HasAmbiguousWidth(static_cast<std::uint8_t>(code))) << code;
}

// Where those are drawn wide, each must come out as one printable ASCII
// byte, the lines as lines and the blocks as blocks.
TEST(AmbiguousWidth, FallsBackToOneAsciiByteEach) {
    const auto asciiOf = [](int code) {
        const FallbackGlyph glyph = FallbackGlyphs[code];
        return glyph.lineDrawing ? AsciiOfLineDrawing(glyph.character) : glyph.character;
    };
    for (int code = 0; code < CodePage437Size; ++code)
        if (HasAmbiguousWidth(static_cast<std::uint8_t>(code))) {
            EXPECT_GE(asciiOf(code), ' ') << code;
            EXPECT_LT(asciiOf(code), 0x7F) << code;
        }
    constexpr int FirstBoxPiece = 0xB3, LastBoxPiece = 0xDA;
    for (int code = FirstBoxPiece; code <= LastBoxPiece; ++code)
        EXPECT_NE(std::string_view("-|+").find(asciiOf(code)), std::string_view::npos) << code;
    EXPECT_EQ(asciiOf(0xC4), '-');
    EXPECT_EQ(asciiOf(0xBA), '|');
    EXPECT_EQ(asciiOf(0xDB), '#');
}

TEST(TypedBytes, BecomeTheKeystrokesOfTheirPcKeys) {
    struct Case {
        int byte;
        std::optional<std::uint16_t> keystroke;
    };
    const Case cases[] = {
        {'Q', Keystroke(0x10, 'Q')},  // the Q key, shifted
        {'q', Keystroke(0x10, 'q')},
        {'1', Keystroke(0x02, '1')},
        {' ', Keystroke(ScanSpace, ' ')},
        {'\r', Keystroke(ScanEnter, '\r')},
        {0x1B, Keystroke(ScanEsc, 0x1B)},
        {0x03, CtrlCKeystroke},
        {0x01, Keystroke(0x1E, 0x01)},  // Ctrl-A: the A key
        {0x7F, Keystroke(ScanBackspace, '\b')},
        {'\t', Keystroke(ScanTab, '\t')},
        {0x1C, std::nullopt},  // no key of the layout gives it
        {0x80, std::nullopt},
        {-1, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(KeystrokeOfByte(c.byte), c.keystroke) << c.byte;
}

}  // namespace
