// Text-screen and keyboard services the viewer calls. Positions are 1-based
// (column, row) within the window, which here is always the whole screen.
#pragma once

#include <cstdint>
#include <span>

#include "pc/address_space.h"

namespace screen {

inline constexpr std::uint16_t MoreThan25Rows = 256;  // recorded mode flag: the 8x8 font was loaded
inline constexpr std::uint8_t CtrlBreakCharacter = 3;
inline constexpr std::uint16_t ColourTextSegment = pc::ColourSegment;  // the colour text screen's video memory

// The segment a text mode (as Program.recordedMode holds it) keeps its screen in:
// B000h for monochrome mode 7, B800h otherwise.
std::uint16_t SegmentOfTextMode(std::uint16_t mode);

// Start-up, before the main procedure: a graphics mode becomes mode 3, the
// mode and attributes are recorded, the window is the whole screen, the
// Ctrl-Break hook goes in, the screen channel is bound to the screen.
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

// Characters written on Program.screenOut: straight into video memory at the
// cursor with Program.currentAttribute; CR, LF, BS and BEL act; the cursor advances.
void WriteToScreen(std::span<const std::uint8_t> bytes);

// The screen's memory as the program addresses it: segment B800h (colour)
// or B000h (monochrome), 32 KiB each.
std::span<std::uint8_t> VideoSegment(std::uint16_t segment);

}  // namespace screen
