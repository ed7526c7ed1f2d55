// The PC's address space as a program knows it: segment:offset addresses,
// the video memory's segments and the interrupt vectors. Facts of the
// platform, with none of the machine's state: the program and the screen
// services may know them without seeing the machine.
#pragma once

#include <cstdint>

namespace pc {

// Linear address of segment:offset, as the 8086 forms it.
constexpr std::uint32_t Linear(std::uint16_t segment, std::uint16_t offset) {
    return (std::uint32_t{segment} << 4) + offset;
}

inline constexpr std::uint16_t MonoSegment = 0xB000;
inline constexpr std::uint16_t ColourSegment = 0xB800;
inline constexpr std::uint32_t VideoBase = Linear(MonoSegment, 0);  // B000:0000
inline constexpr std::uint32_t VideoWindowBytes = 0x8000;            // 32 KiB per segment
inline constexpr std::uint32_t VideoMemoryBytes = 2 * VideoWindowBytes;

inline constexpr int InterruptVectors = 256;
inline constexpr std::uint8_t CtrlBreakVector = 0x1B;
inline constexpr std::uint8_t CtrlCVector = 0x23;

using InterruptHandler = void (*)();

}  // namespace pc
