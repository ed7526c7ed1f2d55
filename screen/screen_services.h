// Text-screen and keyboard services the viewer calls. Positions are 1-based
// (column, row) within the window, which here is always the whole screen.
#pragma once

#include <cstdint>
#include <span>

#include "pc/machine.h"

namespace screen {

inline constexpr std::uint16_t MoreThan25Rows = 256;  // RecordedMode flag: the 8x8 font was loaded
inline constexpr std::uint8_t ColourText80x25 = 3;
inline constexpr std::uint8_t CtrlBreakCharacter = 3;
inline constexpr std::uint16_t ColourTextSegment = pc::ColourSegment;  // the colour text screen's video memory

extern std::uint8_t CurrentAttribute;  // used by ClearWindow and ScreenOut
extern std::uint8_t StartAttribute;    // the attribute under the cursor at start, bit 7 clear
extern std::uint16_t RecordedMode;     // mode in the low byte, plus MoreThan25Rows
extern bool BreakExits;                // Ctrl-Break ends the program at the next key read or screen write

// The segment a text mode (as RecordedMode holds it) keeps its screen in:
// B000h for monochrome mode 7, B800h otherwise.
std::uint16_t SegmentOfTextMode(std::uint16_t mode);

// Start-up, before the main procedure: a graphics mode becomes mode 3, the
// mode and attributes are recorded, the window is the whole screen, the
// Ctrl-Break hook goes in, ScreenOut is bound to the screen.
void StartScreenServices();

void SetTextMode(std::uint16_t mode);
void MoveCursor(std::uint8_t column, std::uint8_t row);
std::uint8_t CursorColumn();
std::uint8_t CursorRow();
void ClearWindow();
void SetForeground(std::uint8_t colour);
void SetBackground(std::uint8_t colour);
std::uint8_t WaitKey();
bool KeyWaiting();

// Characters written on ScreenOut: straight into video memory at the cursor
// with CurrentAttribute; CR, LF, BS and BEL act; the cursor advances.
void WriteToScreen(std::span<const std::uint8_t> bytes);

// The screen's memory as the program addresses it: segment B800h (colour)
// or B000h (monochrome), 32 KiB each.
std::span<std::uint8_t> VideoSegment(std::uint16_t segment);

}  // namespace screen
