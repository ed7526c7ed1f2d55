// The program's own accesses to video memory, as the bus carries them: each
// costs the card's time for every byte. (VideoByte is the memory itself, for
// the model's set-up and for the monitor that shows it, and costs nothing.)
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc {

std::uint8_t ReadVideo(std::uint16_t segment, std::uint16_t offset);
void WriteVideo(std::uint16_t segment, std::uint16_t offset, std::uint8_t value);

// The CPU's block move (REP MOVSB): `count` bytes from `from` to `to`, which
// may overlap. The bytes read from or written to video memory are charged;
// conventional memory keeps pace with the CPU and is free.
void MoveBytes(const std::uint8_t* from, std::uint8_t* to, std::size_t count);

}  // namespace pc
