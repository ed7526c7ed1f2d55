// The BIOS scroll (INT 10h AH=06h): windows as wide as the screen move as one
// block, narrower ones a row at a time; both must leave the same cells.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pc/bios_video.h"
#include "pc/machine.h"

namespace {
using namespace pc;
}  // namespace

namespace {

constexpr int Columns = 80;
constexpr int Rows = 25;
constexpr std::uint8_t Fill = 0x1E;  // yellow on blue: the blanks the scroll leaves

// Every cell tells where it was: the glyph its row ('A' for row 0), the
// attribute its column.
void MarkEveryCell() {
    ResetMachine({});
    for (int row = 0; row < Rows; ++row)
        for (int column = 0; column < Columns; ++column) {
            const auto offset = CellOffset(static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row));
            VideoByte(ColourSegment, offset) = static_cast<std::uint8_t>('A' + row);
            VideoByte(ColourSegment, static_cast<std::uint16_t>(offset + 1)) = static_cast<std::uint8_t>(column);
        }
}

struct Cell {
    int column;  // 0-based, as the BIOS counts
    int row;
    std::uint8_t glyph;
    std::uint8_t attribute;
};

struct Scroll {
    const char* name;
    std::uint8_t lines, top, left, bottom, right;
    std::vector<Cell> cells;
};

TEST(BiosVideo, ScrollUpMovesAndBlanksTheWindowOnly) {
    const Scroll scrolls[] = {
        {"whole screen by one", 1, 0, 0, 24, 79,
         {{0, 0, 'B', 0}, {79, 0, 'B', 79}, {5, 23, 'Y', 5}, {0, 24, ' ', Fill}, {79, 24, ' ', Fill}}},
        {"full-width rows 3 to 10 by two", 2, 3, 0, 10, 79,
         {{0, 2, 'C', 0}, {0, 3, 'F', 0}, {79, 8, 'K', 79}, {0, 9, ' ', Fill}, {79, 10, ' ', Fill},
          {0, 11, 'L', 0}}},
        {"0 lines blanks the window", 0, 20, 0, 24, 79,
         {{0, 19, 'T', 0}, {0, 20, ' ', Fill}, {79, 24, ' ', Fill}}},
        {"more lines than the window blanks it", 30, 0, 0, 1, 79, {{40, 0, ' ', Fill}, {40, 2, 'C', 40}}},
        {"a window past the screen is clipped to it", 1, 23, 0, 200, 200,
         {{79, 23, 'Y', 79}, {79, 24, ' ', Fill}}},
        {"columns 10 to 20 only", 1, 0, 10, 24, 20,
         {{9, 0, 'A', 9}, {10, 0, 'B', 10}, {20, 0, 'B', 20}, {21, 0, 'A', 21}, {15, 24, ' ', Fill},
          {21, 24, 'Y', 21}}},
        {"all but the last column", 1, 0, 0, 24, 78, {{78, 0, 'B', 78}, {79, 0, 'A', 79}, {78, 24, ' ', Fill}}},
    };
    for (const Scroll& s : scrolls) {
        SCOPED_TRACE(s.name);
        MarkEveryCell();
        Int10ScrollUp(s.lines, Fill, s.top, s.left, s.bottom, s.right);
        for (const Cell& cell : s.cells) {
            SCOPED_TRACE(testing::Message() << "cell (" << cell.column << ", " << cell.row << ")");
            const auto offset = CellOffset(static_cast<std::uint8_t>(cell.column), static_cast<std::uint8_t>(cell.row));
            EXPECT_EQ(VideoByte(ColourSegment, offset), cell.glyph);
            EXPECT_EQ(VideoByte(ColourSegment, static_cast<std::uint16_t>(offset + 1)), cell.attribute);
        }
    }
}

}  // namespace
