// How a colour of the VGA's DAC (6 bits per component) becomes a colour the
// terminal can show: the exact 24-bit colour on a direct-colour terminal, the
// nearest entry of the 256-colour palette, or the nearest of the 16 (8 plus
// bold) ANSI colours. Plain constexpr procedures, free of curses, so the
// front end and its tests share them.
#pragma once

#include <array>
#include <cstdint>

#include "pc/attribute.h"

namespace host {

struct Rgb {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
    constexpr bool operator==(const Rgb&) const = default;
};

// What the terminal can show, from its description.
enum class ColourDepth { Direct, Palette256, Palette16, Palette8, Monochrome };

// NO_COLOR, the convention by which a user asks every program for no
// colours: set and not empty, korvandel draws as on a terminal without
// colours and --print writes no SGR. COLORTERM's hint does not override it.
constexpr bool AsksForNoColour(const char* noColor) { return noColor != nullptr && noColor[0] != '\0'; }

// A colour as the front end asks the terminal for it: a colour number (an RGB
// value on a direct-colour terminal, an index otherwise) and, for 8-colour
// foregrounds, the bold that brightens it.
struct TerminalColour {
    int number;
    bool bold;
    constexpr bool operator==(const TerminalColour&) const = default;
};

inline constexpr int DacLevelMax = 63;
inline constexpr int ChannelMax = 255;

// A 6-bit DAC level on the 8-bit scale, rounded (2Ah gives AAh, 3Fh gives FFh).
constexpr std::uint8_t ChannelOfDacLevel(std::uint8_t level) {
    return static_cast<std::uint8_t>(((level & DacLevelMax) * ChannelMax + DacLevelMax / 2) / DacLevelMax);
}

constexpr Rgb RgbOfDacEntry(const std::array<std::uint8_t, 3>& entry) {
    return {ChannelOfDacLevel(entry[0]), ChannelOfDacLevel(entry[1]), ChannelOfDacLevel(entry[2])};
}

constexpr int DistanceSquared(Rgb a, Rgb b) {
    const int red = a.red - b.red, green = a.green - b.green, blue = a.blue - b.blue;
    return red * red + green * green + blue * blue;
}

// The 16 ANSI colours in ANSI order (red is bit 0), given the VGA's own
// text-mode values so that the default palette maps onto them one for one;
// entry 3 is the VGA's brown rather than a dark yellow.
inline constexpr int TerminalAnsiColours = 16;  // pc::AnsiBaseColours and their bright forms
inline constexpr std::array<Rgb, TerminalAnsiColours> AnsiReference = {{
    {0x00, 0x00, 0x00}, {0xAA, 0x00, 0x00}, {0x00, 0xAA, 0x00}, {0xAA, 0x55, 0x00},
    {0x00, 0x00, 0xAA}, {0xAA, 0x00, 0xAA}, {0x00, 0xAA, 0xAA}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0xFF, 0x55, 0x55}, {0x55, 0xFF, 0x55}, {0xFF, 0xFF, 0x55},
    {0x55, 0x55, 0xFF}, {0xFF, 0x55, 0xFF}, {0x55, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF},
}};

constexpr int NearestAnsi(Rgb colour, int candidates) {
    int best = 0;
    for (int index = 1; index < candidates; ++index)
        if (DistanceSquared(colour, AnsiReference[index]) < DistanceSquared(colour, AnsiReference[best]))
            best = index;
    return best;
}

// The fixed part of the 256-colour palette: a 6x6x6 cube from index 16 and a
// ramp of 24 greys from 232. Entries 0..15 are left out because terminals
// let themes redefine them; the fixed entries look the same everywhere.
inline constexpr int CubeFirstIndex = 16;
inline constexpr int CubeSide = 6;
inline constexpr std::array<std::uint8_t, CubeSide> CubeLevels = {0x00, 0x5F, 0x87, 0xAF, 0xD7, 0xFF};
inline constexpr int GreyFirstIndex = 232;
inline constexpr int GreySteps = 24;
inline constexpr int GreyFirstLevel = 8;
inline constexpr int GreyStep = 10;
inline constexpr int PaletteColours = 256;

constexpr Rgb RgbOfPaletteEntry(int index) {
    if (index >= GreyFirstIndex) {
        const auto level = static_cast<std::uint8_t>(GreyFirstLevel + GreyStep * (index - GreyFirstIndex));
        return {level, level, level};
    }
    const int cube = index - CubeFirstIndex;
    return {CubeLevels[cube / (CubeSide * CubeSide)], CubeLevels[cube / CubeSide % CubeSide],
            CubeLevels[cube % CubeSide]};
}

// The nearest of the cube's levels to one channel, the lower on a tie.
constexpr int NearestCubeLevel(int value) {
    int best = 0;
    for (int level = 1; level < CubeSide; ++level) {
        const int distance = value - CubeLevels[level], bestDistance = value - CubeLevels[best];
        if (distance * distance < bestDistance * bestDistance) best = level;
    }
    return best;
}

// The cube is the product of its levels, so its nearest entry has the
// nearest level in each channel (the lower on a tie: the lowest index, as a
// search of all 216 would find); a grey replaces it only when nearer.
constexpr int NearestPaletteEntry(Rgb colour) {
    int best = CubeFirstIndex + (NearestCubeLevel(colour.red) * CubeSide + NearestCubeLevel(colour.green)) * CubeSide +
               NearestCubeLevel(colour.blue);
    int bestDistance = DistanceSquared(colour, RgbOfPaletteEntry(best));
    for (int index = GreyFirstIndex; index < PaletteColours; ++index) {
        const int distance = DistanceSquared(colour, RgbOfPaletteEntry(index));
        if (distance < bestDistance) {
            best = index;
            bestDistance = distance;
        }
    }
    return best;
}

// A direct-colour description may take the lowest colour numbers as palette
// indices: xterm-direct's setaf picks 30..37 for numbers below 8, others keep
// 16 or 256. Those RGB values are nudged by one step of red, which no eye
// sees, to stay RGB; a description that sends every number as RGB gets them
// exact (black as 000000).
inline constexpr int DirectAnsiNumbers = 8;
inline constexpr int DirectRedStep = 0x010000;

constexpr int DirectColourNumber(Rgb colour, int paletteNumbers = DirectAnsiNumbers) {
    const int number = colour.red << 16 | colour.green << 8 | colour.blue;
    return number < paletteNumbers ? number | DirectRedStep : number;
}

// The terminal colour for `colour` used as a foreground or as a background
// (an 8-colour terminal brightens only foregrounds, through bold).
constexpr TerminalColour MapColour(Rgb colour, ColourDepth depth, bool foreground,
                                   int directPaletteNumbers = DirectAnsiNumbers) {
    switch (depth) {
        case ColourDepth::Direct: return {DirectColourNumber(colour, directPaletteNumbers), false};
        case ColourDepth::Palette256: return {NearestPaletteEntry(colour), false};
        case ColourDepth::Palette16: return {NearestAnsi(colour, TerminalAnsiColours), false};
        case ColourDepth::Palette8:
            if (foreground) {
                const int ansi = NearestAnsi(colour, TerminalAnsiColours);
                return {ansi % pc::AnsiBaseColours, ansi >= pc::AnsiBaseColours};
            }
            return {NearestAnsi(colour, pc::AnsiBaseColours), false};
        case ColourDepth::Monochrome: break;
    }
    // No colours: light or dark (black and dark grey), told apart by
    // reverse video, and the bright colours in bold.
    const int ansi = NearestAnsi(colour, TerminalAnsiColours);
    return {ansi == 0 || ansi == pc::AnsiBaseColours ? 0 : 1, ansi > pc::AnsiBaseColours};
}

// A text-mode attribute byte (pc/attribute.h) as colour text mode reads it.
struct AttributeColours {
    std::uint8_t foreground;  // colour index 0..15, before the palette registers
    std::uint8_t background;
    bool blink;
};

// With blinking enabled bit 7 blinks the cell; with it disabled bit 7 is the
// background's intensity, as the attribute controller does it.
constexpr AttributeColours SplitAttribute(std::uint8_t attribute, bool blinkEnabled) {
    const auto background = static_cast<std::uint8_t>(
        attribute >> pc::BackgroundShift & (blinkEnabled ? pc::ColourBits : pc::ColourIndexBits));
    return {static_cast<std::uint8_t>(attribute & pc::ForegroundBits), background,
            blinkEnabled && (attribute & pc::BlinkBit) != 0};
}

}  // namespace host
