// FrameScreen: the fixed 80x25 picture behind the browse phase, a header of
// three little-endian words followed by the 4000 bytes of cells. Built from
// content/frame.txt at build time.
#pragma once

#include <array>
#include <cstdint>

namespace content {

inline constexpr int FrameColumns = 80;
inline constexpr int FrameRows = 25;
inline constexpr int FrameCellBytes = FrameColumns * FrameRows * 2;

struct FrameHeader {
    std::uint16_t width;      // cells
    std::uint16_t height;     // rows
    std::uint16_t cellBytes;  // bytes of cells that follow
};

struct FrameObject {
    FrameHeader header;
    std::array<std::uint8_t, FrameCellBytes> cells;
};
static_assert(sizeof(FrameObject) == 6 + FrameCellBytes, "header then cells, no padding");

extern const FrameObject FrameScreen;

}  // namespace content
