// Which shown rows are, byte for byte, shown rows of the screen before:
// at their place or one row off, never mixing rows from below and from
// above, and counting only the rows the terminal shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/terminal/row_match.h"

namespace {

using namespace host;

constexpr int RowBytes = FitColumns * FitCellBytes;

// A screen whose row r holds the text `rows[r]` (shorter lists: blank rows after).
ScreenBytes ScreenOf(const std::vector<std::string>& rows) {
    ScreenBytes screen{};
    for (int row = 0; row < FitRows; ++row)
        for (int column = 0; column < FitColumns; ++column) {
            const std::string& text = row < static_cast<int>(rows.size()) ? rows[row] : std::string();
            screen[static_cast<std::size_t>(row * RowBytes + column * FitCellBytes)] =
                static_cast<std::uint8_t>(column < static_cast<int>(text.size()) ? text[column] : ' ');
            screen[static_cast<std::size_t>(row * RowBytes + column * FitCellBytes + 1)] = 0x07;
        }
    return screen;
}

// The first rows' sources as text: "0 1 - 3" (- for none).
std::string Sources(const SameRows& same, int rows) {
    std::string text;
    for (int row = 0; row < rows; ++row)
        text += (row > 0 ? " " : "") + (same[row] == NoSameRow ? std::string("-") : std::to_string(same[row]));
    return text;
}

struct MatchCase {
    const char* name;
    std::vector<std::string> before, now;
    std::vector<int> leftOut;  // 0-based screen rows
    const char* sources;       // of the first six shown rows
};

void PrintTo(const MatchCase& c, std::ostream* out) { *out << c.name; }

class RowMatch : public ::testing::TestWithParam<MatchCase> {};

TEST_P(RowMatch, FindsTheRowsOfTheScreenBefore) {
    const MatchCase& c = GetParam();
    ScreenRowSet leftOut;
    for (const int row : c.leftOut) leftOut[row] = true;
    const SameRows same = FindSameRows(ScreenOf(c.before), ScreenOf(c.now), leftOut);
    EXPECT_EQ(Sources(same, 6), c.sources);
    // Rows past those shown have none.
    for (int row = FitRows - static_cast<int>(c.leftOut.size()); row < FitRows; ++row) EXPECT_EQ(same[row], NoSameRow);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, RowMatch,
    ::testing::Values(
        MatchCase{"Unchanged", {"a", "b", "c", "d", "e", "f"}, {"a", "b", "c", "d", "e", "f"}, {}, "0 1 2 3 4 5"},
        MatchCase{"MovedUpARow", {"t", "a", "b", "c", "d", "e", "f"}, {"t", "b", "c", "d", "e", "f", "g"}, {}, "0 2 3 4 5 6"},
        MatchCase{"MovedDownARow", {"t", "b", "c", "d", "e", "f"}, {"t", "a", "b", "c", "d", "e"}, {}, "0 - 1 2 3 4"},
        MatchCase{"TwoRowsAwayIsNotLookedFor", {"a", "b", "c", "d"}, {"c", "d", "e", "f"}, {}, "- - - - 4 5"},
        MatchCase{"ChangedInPlace", {"a", "b", "c", "d", "e", "f"}, {"a", "B", "c", "d", "E", "f"}, {}, "0 - 2 3 - 5"},
        // Row 2 is found a row below, row 5 only a row above: it is made again.
        MatchCase{"FromBelowAndAboveAreNotMixed", {"a", "b", "c", "d", "e", "f"}, {"a", "c", "x", "y", "z", "e"}, {},
                  "0 2 - - - -"},
        // Screen rows 1 and 3 left out: shown rows are screen rows 0, 2, 4, 5, ...
        MatchCase{"RowsLeftOutAreNotCounted", {"a", "L", "b", "L", "c", "d"}, {"a", "b", "b", "c", "c", "d"}, {1, 3},
                  "0 1 2 3 4 5"},
        MatchCase{"ARowLeftOutIsNoSource", {"a", "x", "b", "c", "d", "e"}, {"a", "x", "x", "c", "d", "e"}, {1},
                  "0 - 2 3 4 5"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
