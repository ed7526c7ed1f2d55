// The attribute byte of a text-mode cell, as the VGA's attribute controller
// reads it: bits 0-3 the foreground colour (bit 3 its intensity), bits 4-6
// the background colour, bit 7 blink (or, with blinking disabled, the
// background's intensity). A colour's three bits are blue, green, red from
// bit 0 up.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

inline constexpr std::uint8_t ColourBits = 0x07;     // blue, green, red
inline constexpr std::uint8_t IntensityBit = 0x08;   // of the foreground
inline constexpr std::uint8_t ColourIndexBits = 0x0F;  // a colour with its intensity, 0..15
inline constexpr std::uint8_t ForegroundBits = ColourIndexBits;
inline constexpr int BackgroundShift = 4;
inline constexpr std::uint8_t BackgroundBits = ColourBits << BackgroundShift;  // 70h
inline constexpr std::uint8_t BlinkBit = 0x80;

// The eight colours in ANSI order (black, red, green, yellow, blue, magenta,
// cyan, white) as VGA colour numbers, which have red and blue (bits 0 and 2)
// swapped.
inline constexpr int AnsiBaseColours = 8;
inline constexpr std::array<std::uint8_t, AnsiBaseColours> AnsiToVgaColour = {0, 4, 2, 6, 1, 5, 3, 7};

// And back: the ANSI number of each VGA colour.
constexpr std::array<std::uint8_t, AnsiBaseColours> MakeVgaToAnsiColour() {
    std::array<std::uint8_t, AnsiBaseColours> table{};
    for (int ansi = 0; ansi < AnsiBaseColours; ++ansi) table[AnsiToVgaColour[ansi]] = static_cast<std::uint8_t>(ansi);
    return table;
}
inline constexpr std::array<std::uint8_t, AnsiBaseColours> VgaToAnsiColour = MakeVgaToAnsiColour();

}  // namespace pc
