#include "host/terminal/row_fit.h"

#include <cstddef>

namespace host {

namespace {

// The background's bits of the attribute byte: with blinking on, bit 7 is
// the blink (which a blank does not show); with it off, the background's intensity.
constexpr std::uint8_t BackgroundWithoutBlink = 0x70;
constexpr std::uint8_t BackgroundWithIntensity = 0xF0;

// The rows in the order they are left out: from the edges inwards, as the
// edges of a screen are where its frame keeps its empty rows (a blank line
// of the text in the middle is met last, as it soon scrolls away); the
// bottom row of each pair first.
constexpr std::array<int, FitRows> MakeLeavingOrder() {
    std::array<int, FitRows> order{};
    int next = 0;
    for (int top = 0, bottom = FitRows - 1; top <= bottom; ++top, --bottom) {
        order[next++] = bottom;
        if (top != bottom) order[next++] = top;
    }
    return order;
}
constexpr std::array<int, FitRows> LeavingOrder = MakeLeavingOrder();

}  // namespace

ScreenRowSet BlankRows(ScreenView cells, bool blinkEnabled, int cursorRow) {
    const std::uint8_t backgroundBits = blinkEnabled ? BackgroundWithoutBlink : BackgroundWithIntensity;
    ScreenRowSet blank;
    for (int row = 0; row < FitRows; ++row) {
        const std::size_t start = static_cast<std::size_t>(row) * FitColumns * FitCellBytes;
        const std::uint8_t background = cells[start + 1] & backgroundBits;
        bool showsNothing = row != cursorRow;
        for (int column = 0; column < FitColumns && showsNothing; ++column) {
            const std::size_t cell = start + static_cast<std::size_t>(column) * FitCellBytes;
            showsNothing = IsBlankCharacter(cells[cell]) && (cells[cell + 1] & backgroundBits) == background;
        }
        blank[row] = showsNothing;
    }
    return blank;
}

std::optional<ScreenRowSet> ChooseLeftOutRows(const ScreenRowSet& blank, int terminalRows,
                                              const ScreenRowSet& previous) {
    const int lacking = terminalRows >= FitRows ? 0 : FitRows - (terminalRows > 0 ? terminalRows : 0);
    if (lacking > MaxLeftOutRows || static_cast<int>(blank.count()) < lacking) return std::nullopt;
    const ScreenRowSet kept = previous & blank;
    ScreenRowSet leftOut;
    // First the rows left out before, then the other blank ones.
    for (const bool fromBefore : {true, false})
        for (const int row : LeavingOrder) {
            if (static_cast<int>(leftOut.count()) == lacking) return leftOut;
            if (blank[row] && kept[row] == fromBefore) leftOut[row] = true;
        }
    return leftOut;
}

}  // namespace host
