// BIOS keyboard service (INT 16h) and the keyboard's side of it: keystrokes
// are words, scan code in the high byte, character in the low byte; an
// extended key has character 0.
#pragma once

#include <cstdint>
#include <optional>

namespace pc {

inline constexpr std::uint16_t CtrlBreakWord = 0x0000;  // what Ctrl-Break leaves in the buffer
inline constexpr std::uint16_t CtrlCKeystroke = 0x2E03;

constexpr std::uint16_t Keystroke(std::uint8_t scan, std::uint8_t character) {
    return static_cast<std::uint16_t>(scan << 8 | character);
}

// AH=00h: wait for a keystroke and take it.
std::uint16_t Int16ReadKey();
// AH=01h: the keystroke at the head of the buffer, if any, left in place.
std::optional<std::uint16_t> Int16KeyStatus();

// A key pressed: its word is stored at the tail; a full buffer drops it, as the BIOS does.
void TypeKeystroke(std::uint16_t keystroke);
// Ctrl-Break pressed: the buffer is emptied, a 0000h word stored, INT 1Bh called.
void TypeCtrlBreak();
// The keystroke at the head, without calling any hook (for DOS's Ctrl-C check).
std::optional<std::uint16_t> PeekKeystroke();
// Take the keystroke at the head, if any, without calling any hook.
std::optional<std::uint16_t> TakeKeystroke();
void FlushKeyboard();
int QueuedKeystrokes();

}  // namespace pc
