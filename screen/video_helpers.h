// Helpers that reach the display below the screen services: one VGA DAC
// colour register, and the hardware cursor's on/off bit. Neither saves what
// it overwrites; the next text-mode switch brings the defaults back.
#pragma once

#include <cstdint>

namespace screen {

void SetPaletteEntry(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
void HideCursor();

}  // namespace screen
