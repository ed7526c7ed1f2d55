#include "host/terminal/row_match.h"

#include <cstring>

namespace host {

namespace {

constexpr int RowBytes = FitColumns * FitCellBytes;
// Where a shown row's bytes are looked for in the screen before: at its
// place first (most rows stay), then a row below (the window moved down
// through the text), then a row above.
constexpr int Offsets[] = {0, 1, -1};

}  // namespace

SameRows FindSameRows(ScreenView before, ScreenView now, const ScreenRowSet& leftOut) {
    std::array<int, FitRows> screenRow{};
    int shown = 0;
    for (int row = 0; row < FitRows; ++row)
        if (!leftOut[row]) screenRow[shown++] = row;
    SameRows same;
    same.fill(NoSameRow);
    bool fromBelow = false;
    for (int row = 0; row < shown; ++row)
        for (const int offset : Offsets) {
            const int from = row + offset;
            if (from < 0 || from >= shown) continue;
            if (std::memcmp(&now[static_cast<std::size_t>(screenRow[row] * RowBytes)],
                            &before[static_cast<std::size_t>(screenRow[from] * RowBytes)], RowBytes) != 0)
                continue;
            same[row] = from;
            fromBelow = fromBelow || from > row;
            break;
        }
    if (fromBelow)
        for (int row = 0; row < shown; ++row)
            if (same[row] != NoSameRow && same[row] < row) same[row] = NoSameRow;
    return same;
}

}  // namespace host
