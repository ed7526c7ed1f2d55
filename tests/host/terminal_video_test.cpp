// Every cell the frame, the bar and the document use stays readable at every
// colour depth, on terminals that brighten bold and on those that do not:
// the cell's video is put through a small model of how a terminal shows it,
// and the glyph must stand out from its background.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "host/terminal/video.h"
#include "pc/machine.h"
#include "pc/vga.h"

namespace {
using namespace pc;
using namespace host;
}  // namespace

namespace {

using host::CellVideo;
using host::ChooseCellVideo;

constexpr std::uint8_t TextMode = 3;
constexpr std::uint8_t Space = 0x20;
constexpr std::uint8_t HorizontalLine = 0xC4;
constexpr std::uint8_t FullBlock = 0xDB;
constexpr std::uint8_t LeftHalfBlock = 0xDD;
constexpr Rgb Black = {0x00, 0x00, 0x00};
constexpr Rgb LightGrey = {0xAA, 0xAA, 0xAA};
constexpr Rgb White = {0xFF, 0xFF, 0xFF};
// Two colours closer than this on every channel look alike.
constexpr int AlikeDistance = 3 * 0x20 * 0x20;

Rgb ColourOfIndex(int index) {
    LoadDefaultPalette(TextMode);
    return RgbOfDacEntry(Pc.vga.dac[Pc.vga.palette[index]]);
}

// What a terminal shows for a colour number at a depth.
Rgb RgbOfNumber(int number, ColourDepth depth) {
    // A direct-colour terminal reads the numbers below 8 as ANSI colours.
    if (depth == ColourDepth::Direct && number < AnsiBaseColours) return AnsiReference[number];
    if (depth == ColourDepth::Palette16 || number < TerminalAnsiColours) return AnsiReference[number];
    if (depth == ColourDepth::Direct) return {static_cast<std::uint8_t>(number >> 16),
                                              static_cast<std::uint8_t>(number >> 8 & 0xFF),
                                              static_cast<std::uint8_t>(number & 0xFF)};
    return RgbOfPaletteEntry(number);
}

struct ShownCell {
    Rgb glyph;
    Rgb background;
    bool underline;
};

// A terminal's picture of the cell. Without colours it draws light grey on
// black, or black on light grey in reverse video. Bold is brighter only
// where the terminal brightens it; dim is left out, as a terminal may
// ignore it.
ShownCell ShowCell(const CellVideo& video, ColourDepth depth, bool boldBrightens) {
    const bool brighter = video.bold && boldBrightens;
    if (depth == ColourDepth::Monochrome) {
        if (video.reverse) return {Black, LightGrey, video.underline};
        return {brighter ? White : LightGrey, Black, video.underline};
    }
    if (depth == ColourDepth::Palette8) {
        const int foreground = video.foreground + (brighter ? AnsiBaseColours : 0);
        return {AnsiReference[foreground], AnsiReference[video.background], video.underline};
    }
    return {RgbOfNumber(video.foreground, depth), RgbOfNumber(video.background, depth), video.underline};
}

bool Alike(Rgb a, Rgb b) { return DistanceSquared(a, b) < AlikeDistance; }

CellVideo VideoOf(std::uint8_t attribute, std::uint8_t character, ColourDepth depth) {
    const AttributeColours split = SplitAttribute(attribute, true);
    const bool blank = character == Space;
    return ChooseCellVideo(ColourOfIndex(split.foreground), ColourOfIndex(split.background), blank, depth);
}

struct DepthCase {
    const char* name;
    ColourDepth depth;
};
constexpr DepthCase Depths[] = {{"direct", ColourDepth::Direct},
                                {"256", ColourDepth::Palette256},
                                {"16", ColourDepth::Palette16},
                                {"8", ColourDepth::Palette8},
                                {"none", ColourDepth::Monochrome}};

struct CellCase {
    std::uint8_t attribute;
    std::uint8_t character;
    const char* what;
};
// The cells the frame, the bar and the document are made of.
constexpr CellCase Cells[] = {
    {0x07, 'A', "document text"},        {0x08, HorizontalLine, "frame line"},
    {0x08, ':', "dark grey colon"},      {0x0E, 'A', "yellow text"},
    {0x0F, 'A', "white text"},           {0x7F, FullBlock, "bar's filled cell"},
    {0x7F, LeftHalfBlock, "bar's half cell"},
};

TEST(CellVideo, EveryGlyphStandsOutFromItsBackground) {
    for (const DepthCase& depth : Depths)
        for (const bool boldBrightens : {true, false})
            for (const CellCase& cell : Cells) {
                const ShownCell shown = ShowCell(VideoOf(cell.attribute, cell.character, depth.depth), depth.depth,
                                                 boldBrightens);
                EXPECT_FALSE(Alike(shown.glyph, shown.background))
                    << cell.what << " at depth " << depth.name << (boldBrightens ? ", bold brightens" : ", bold does not brighten");
            }
}

// The bar's filled part must read as filled against its empty track (15
// blanks of 7Fh) and, once full, against the black screen around it.
TEST(CellVideo, TheBarsFillStandsOutFromTrackAndSurround) {
    for (const DepthCase& depth : Depths)
        for (const bool boldBrightens : {true, false}) {
            const std::string where = std::string("depth ") + depth.name + (boldBrightens ? ", bold brightens" : "");
            const ShownCell fill = ShowCell(VideoOf(0x7F, FullBlock, depth.depth), depth.depth, boldBrightens);
            const ShownCell track = ShowCell(VideoOf(0x7F, Space, depth.depth), depth.depth, boldBrightens);
            const ShownCell surround = ShowCell(VideoOf(0x07, Space, depth.depth), depth.depth, boldBrightens);
            EXPECT_TRUE(!Alike(fill.glyph, track.background) || fill.underline != track.underline) << where;
            EXPECT_TRUE(!Alike(fill.glyph, surround.background) || fill.underline != surround.underline) << where;
            // The track itself is no hole in the screen.
            EXPECT_TRUE(!Alike(track.background, surround.background) || track.underline != surround.underline)
                << where;
        }
}

// Where a terminal does brighten bold, the bright colours still come out
// brighter than the ordinary ones, and dark grey darker than light grey.
TEST(CellVideo, EightColoursKeepTheOrderOfLightness) {
    const CellVideo text = VideoOf(0x07, 'A', ColourDepth::Palette8);
    const CellVideo frame = VideoOf(0x08, HorizontalLine, ColourDepth::Palette8);
    const CellVideo white = VideoOf(0x0F, 'A', ColourDepth::Palette8);
    const CellVideo yellow = VideoOf(0x0E, 'A', ColourDepth::Palette8);
    EXPECT_EQ(text, (CellVideo{7, 0, false, false, false, false}));
    EXPECT_EQ(frame, (CellVideo{7, 0, false, true, false, false}));  // light grey, dimmed: never black on black
    EXPECT_EQ(white, (CellVideo{7, 0, true, false, false, false}));
    EXPECT_EQ(yellow, (CellVideo{3, 0, true, false, false, false}));
    // White on light grey is no longer colour 7 on colour 7.
    const CellVideo fill = VideoOf(0x7F, FullBlock, ColourDepth::Palette8);
    EXPECT_EQ(fill, (CellVideo{6, 7, true, false, false, false}));
    // A foreground equal to its background is meant to be invisible and stays so.
    EXPECT_EQ(VideoOf(0x77, 'A', ColourDepth::Palette8), (CellVideo{7, 7, false, false, false, false}));
    // Dark grey on another background than black keeps its bold black.
    EXPECT_EQ(VideoOf(0x18, 'A', ColourDepth::Palette8), (CellVideo{0, 4, true, false, false, false}));
}

TEST(CellVideo, WithoutColoursLightnessChoosesTheVideo) {
    struct Case {
        std::uint8_t attribute;
        std::uint8_t character;
        CellVideo video;
    };
    constexpr Case cases[] = {
        {0x07, 'A', {0, 0, false, false, false, false}},
        {0x08, HorizontalLine, {0, 0, false, true, false, false}},
        {0x0F, 'A', {0, 0, true, false, false, false}},
        {0x0E, 'A', {0, 0, true, false, false, false}},
        {0x7F, FullBlock, {0, 0, true, false, true, false}},   // a light block over the track's line
        {0x7F, Space, {0, 0, false, false, true, false}},      // the track: underlined, not reversed
        {0x70, 'A', {0, 0, false, false, false, true}},        // dark on light: reverse video
        {0x70, Space, {0, 0, false, false, false, true}},
        {0x1F, 'A', {0, 0, true, false, false, false}},        // blue is dark: a plain screen
    };
    for (const Case& c : cases)
        EXPECT_EQ(VideoOf(c.attribute, c.character, ColourDepth::Monochrome), c.video)
            << std::hex << int{c.attribute} << " " << int{c.character};
}

}  // namespace
