// What the terminal's keys become on the modelled keyboard: the escape
// sequences of the cursor and paging keys (normal and application cursor
// modes, and the variants common terminals send) as extended keystrokes with
// the PC's scan codes, and single bytes as the keystroke a PC key gives.
#pragma once

#include <cstdint>
#include <optional>

#include "pc/bios_keyboard.h"
#include "pc/keyboard_layout.h"

namespace host {

struct KeySequence {
    const char* bytes;
    std::uint8_t scan;  // of the extended key (character 0)
};

// Sequences taught to curses on top of the terminal's description, so that
// a terminal whose description lacks one still reaches the program.
inline constexpr KeySequence KeySequences[] = {
    {"\x1b[A", pc::ScanUp},      {"\x1bOA", pc::ScanUp},      {"\x1b[B", pc::ScanDown},  {"\x1bOB", pc::ScanDown},
    {"\x1b[C", pc::ScanRight},   {"\x1bOC", pc::ScanRight},   {"\x1b[D", pc::ScanLeft},  {"\x1bOD", pc::ScanLeft},
    {"\x1b[H", pc::ScanHome},    {"\x1bOH", pc::ScanHome},    {"\x1b[1~", pc::ScanHome}, {"\x1b[7~", pc::ScanHome},
    {"\x1b[F", pc::ScanEnd},     {"\x1bOF", pc::ScanEnd},     {"\x1b[4~", pc::ScanEnd},  {"\x1b[8~", pc::ScanEnd},
    {"\x1b[5~", pc::ScanPageUp}, {"\x1b[6~", pc::ScanPageDown},
};

inline constexpr std::uint8_t AsciiDelete = 0x7F;
inline constexpr std::uint8_t AsciiCount = 0x80;
inline constexpr std::uint8_t FirstControlLetter = 0x01;  // Ctrl-A
inline constexpr std::uint8_t LastControlLetter = 0x1A;   // Ctrl-Z

// The keystroke of one byte typed on the terminal; nothing for a byte no PC
// key gives. Printable characters keep their scan codes (so "Q" and "q" are
// told apart by the character only); DEL is the Backspace key, as terminals
// send it; Ctrl-letters come with their letter's scan code (Ctrl-C is 2E03h).
constexpr std::optional<std::uint16_t> KeystrokeOfByte(int byte) {
    if (byte < 0 || byte >= AsciiCount) return std::nullopt;
    if (byte == AsciiDelete) return pc::Keystroke(pc::ScanBackspace, '\b');
    const auto character = static_cast<std::uint8_t>(byte);
    std::uint8_t scan = pc::ScanCodeOfCharacter[character];
    if (scan == 0 && character >= FirstControlLetter && character <= LastControlLetter)
        scan = pc::ScanCodeOfCharacter['a' + character - FirstControlLetter];
    if (scan == 0) return std::nullopt;
    return pc::Keystroke(scan, character);
}

}  // namespace host
