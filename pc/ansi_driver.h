// The console device's ANSI driver: interprets escape sequences in what is
// written to CON and draws at the BIOS cursor through the BIOS video service.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace pc {

// Parameters of one sequence that are kept; later ones are dropped.
inline constexpr int AnsiMaxParameters = 16;
inline constexpr std::uint8_t AnsiStartAttribute = 0x07;  // light grey on black

enum class AnsiParserState : std::uint8_t {
    Ground,    // drawing text and obeying controls
    Escape,    // an ESC has come; '[' opens a control sequence
    Sequence,  // inside ESC '[': parameters until the final byte
};

// Everything the driver keeps between bytes, and so between writes. Plain
// data: a value-initialised AnsiState is the driver as the machine starts it.
struct AnsiState {
    AnsiParserState parser = AnsiParserState::Ground;
    std::array<std::uint8_t, AnsiMaxParameters> parameters{};  // modulo 256, 0 when missing
    std::uint8_t parameterIndex = 0;  // parameter the digits go to; AnsiMaxParameters: dropped
    std::uint8_t attribute = AnsiStartAttribute;  // the current attribute (SGR)
    std::uint8_t savedColumn = 0;  // ESC[s, 0-based like the BIOS cursor
    std::uint8_t savedRow = 0;
    bool wrap = true;  // ESC[7h: a glyph in the last column takes the cursor to the next row

    bool operator==(const AnsiState&) const = default;
};

// One byte written to the console device.
void AnsiOutput(std::uint8_t byte);
// Bytes written to the console device: the same as AnsiOutput on each in
// turn (cells, cursor, driver state and the machine's time), but a run of
// printable bytes in Ground is drawn straight into the screen at once.
void AnsiWrite(std::span<const std::uint8_t> bytes);

}  // namespace pc
