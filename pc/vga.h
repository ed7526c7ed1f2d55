// The VGA's DAC colour registers and attribute palette as the model keeps
// them, reached through I/O ports as on the card.
#pragma once

#include <cstdint>

namespace pc {

inline constexpr std::uint16_t DacReadIndexPort = 0x3C7;
inline constexpr std::uint16_t DacWriteIndexPort = 0x3C8;
inline constexpr std::uint16_t DacDataPort = 0x3C9;
inline constexpr std::uint8_t DacIntensityMask = 0x3F;  // 6 bits per colour

void PortOut(std::uint16_t port, std::uint8_t value);
std::uint8_t PortIn(std::uint16_t port);

// What a text-mode set loads: the 64 colours of the EGA set in entries 0..63,
// the rest black, and the attribute palette of the mode.
void LoadDefaultPalette(std::uint8_t mode);

// The DAC holds its text-mode defaults, all black, or neither.
enum class DacLook { Default, Black, Other };
DacLook ClassifyDac();

}  // namespace pc
