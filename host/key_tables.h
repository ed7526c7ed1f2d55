// The keys on the modelled keyboard, as each front end types them: the
// named keys (the scripts' and the web page's names), the escape sequences
// of the cursor and paging keys (normal and application cursor modes, and
// the variants common terminals send) as extended keystrokes with the PC's
// scan codes, and single bytes as the keystroke a PC key gives.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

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

// A press of Ctrl-Break in a key script: the BIOS's break, not a keystroke.
inline constexpr std::uint16_t ScriptCtrlBreak = 0xFFFF;

// Every key typed by name, once. `name` is the key script's (korvandel-sim
// --keys, the tests, the benchmarks); `pageName` the browser's
// (KeyboardEvent.key), by which the web page types it, or none where the
// browser keeps the key for itself; `label` what the README and the manual
// page call it. The terminal reaches the extended keys through KeySequences
// and the key decoder's capabilities, the others through KeystrokeOfByte.
// KeyTables.EveryNamedKeyReachesEveryTable names each table a key is
// missing from.
struct NamedKey {
    const char* name;
    const char* pageName;
    const char* label;
    std::uint16_t keystroke;  // or ScriptCtrlBreak
};
inline constexpr NamedKey NamedKeys[] = {
    {"Esc", "Escape", "Esc", pc::Keystroke(pc::ScanEsc, 0x1B)},
    {"Up", "ArrowUp", "Up", pc::Keystroke(pc::ScanUp, 0)},
    {"Down", "ArrowDown", "Down", pc::Keystroke(pc::ScanDown, 0)},
    {"Left", "ArrowLeft", "Left", pc::Keystroke(pc::ScanLeft, 0)},
    {"Right", "ArrowRight", "Right", pc::Keystroke(pc::ScanRight, 0)},
    {"PgUp", "PageUp", "Page Up", pc::Keystroke(pc::ScanPageUp, 0)},
    {"PgDn", "PageDown", "Page Down", pc::Keystroke(pc::ScanPageDown, 0)},
    {"Home", "Home", "Home", pc::Keystroke(pc::ScanHome, 0)},
    {"End", "End", "End", pc::Keystroke(pc::ScanEnd, 0)},
    {"Enter", "Enter", "Enter", pc::Keystroke(pc::ScanEnter, '\r')},
    {"Tab", "Tab", "Tab", pc::Keystroke(pc::ScanTab, '\t')},
    {"Backspace", "Backspace", "Backspace", pc::Keystroke(pc::ScanBackspace, '\b')},
    {"CtrlC", nullptr, "Ctrl-C", pc::CtrlCKeystroke},  // the browser's copy
    {"CtrlBreak", nullptr, "Ctrl-Break", ScriptCtrlBreak},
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

// The keystroke of a key the web page names (KeyboardEvent.key): a named
// key by its page name, or one ASCII character typed; nothing for the rest.
constexpr std::optional<std::uint16_t> KeystrokeOfPageKey(std::string_view pageName) {
    for (const NamedKey& key : NamedKeys)
        if (key.pageName != nullptr && pageName == key.pageName) return key.keystroke;
    if (pageName.size() != 1) return std::nullopt;
    return KeystrokeOfByte(static_cast<unsigned char>(pageName[0]));
}

}  // namespace host
