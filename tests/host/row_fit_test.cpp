// Which rows a terminal of fewer than 25 shows: the blank rows found in the
// card's bytes, and the rows left out for each size, kept while they stay blank.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "content/frame.h"
#include "host/terminal/row_fit.h"

namespace {

using namespace host;

// Rows are numbered from 1 here, as on the screen.
ScreenRowSet RowsNumbered(std::initializer_list<int> rows) {
    ScreenRowSet set;
    for (const int row : rows) set[row - 1] = true;
    return set;
}

std::string Numbers(const ScreenRowSet& set) {
    std::string text;
    for (int row = 0; row < FitRows; ++row)
        if (set[row]) text += (text.empty() ? "" : " ") + std::to_string(row + 1);
    return text;
}

// A screen of spaces in light grey on black, with `row` (from 1) set to `fill`.
using Cells = std::vector<std::pair<std::uint8_t, std::uint8_t>>;  // character, attribute

ScreenBytes ScreenWithRow(int row, const Cells& fill) {
    ScreenBytes cells{};
    for (std::size_t cell = 0; cell < cells.size(); cell += FitCellBytes) {
        cells[cell] = 0x20;
        cells[cell + 1] = 0x07;
    }
    if (row > 0) {
        std::size_t column = 0;
        // The cells given, repeated along the row.
        while (column < FitColumns)
            for (const auto& [character, attribute] : fill) {
                if (column == FitColumns) break;
                const std::size_t at = ((row - 1) * FitColumns + column) * FitCellBytes;
                cells[at] = character;
                cells[at + 1] = attribute;
                ++column;
            }
    }
    return cells;
}

struct BlankCase {
    const char* name;
    Cells row5;  // row 5's cells, repeated along it
    bool blinkEnabled;
    bool blank;
};

void PrintTo(const BlankCase& c, std::ostream* out) { *out << c.name; }

class BlankRowCases : public ::testing::TestWithParam<BlankCase> {};

TEST_P(BlankRowCases, AreThoseThatShowNothing) {
    const BlankCase& c = GetParam();
    const ScreenRowSet blank = BlankRows(ScreenWithRow(5, c.row5), c.blinkEnabled, NoCursorRow);
    EXPECT_EQ(blank[4], c.blank);
    // The other rows are spaces on black.
    EXPECT_EQ(blank.count(), c.blank ? 25u : 24u);
}

INSTANTIATE_TEST_SUITE_P(
    Cells, BlankRowCases,
    ::testing::Values(
        BlankCase{"SpacesNulsAndNoBreakSpaces", {{0x20, 0x1F}, {0x00, 0x1F}, {0xFF, 0x1F}}, true, true},
        BlankCase{"ForegroundsDiffer", {{0x20, 0x17}, {0x20, 0x1E}, {0x00, 0x10}}, true, true},
        BlankCase{"OneLetter", {{0x20, 0x07}, {0x20, 0x07}, {'a', 0x07}}, true, false},
        BlankCase{"LineGlyph", {{0xC4, 0x08}}, true, false},
        BlankCase{"NoBreakSpaceIsNotAnEmptyBlock", {{0xDB, 0x00}}, true, false},
        BlankCase{"TwoBackgrounds", {{0x20, 0x10}, {0x20, 0x20}}, true, false},
        // With blinking on, bit 7 blinks a foreground a blank does not show;
        // with it off, it is the background's intensity.
        BlankCase{"BlinkOnBlanks", {{0x20, 0x17}, {0x20, 0x97}}, true, true},
        BlankCase{"BrightBackgroundBesideDark", {{0x20, 0x17}, {0x20, 0x97}}, false, false},
        BlankCase{"OneBrightBackground", {{0x20, 0x97}, {0x00, 0x90}}, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BlankRows, TheCursorsRowShowsTheCursor) {
    const ScreenRowSet blank = BlankRows(ScreenWithRow(0, {}), true, 9);
    EXPECT_EQ(blank.count(), 24u);
    EXPECT_FALSE(blank[9]);
}

// The frame behind the window: the title and bar on row 1, the credits on
// row 25; rows 2 to 24 show nothing until the text is drawn into the
// window's rows 3 to 23.
TEST(BlankRows, OfTheFrameScreen) {
    ScreenBytes cells{};
    std::copy(content::FrameScreen.cells.begin(), content::FrameScreen.cells.end(), cells.begin());
    EXPECT_EQ(Numbers(BlankRows(cells, true, NoCursorRow)),
              "2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24");
}

struct ChoiceCase {
    const char* name;
    ScreenRowSet blank;
    int terminalRows;
    ScreenRowSet previous;
    std::optional<std::string> leftOut;  // the rows, or nothing for "does not fit"
};

void PrintTo(const ChoiceCase& c, std::ostream* out) { *out << c.name; }

class LeftOutRows : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(LeftOutRows, AreBlankAndStayWhileTheyCan) {
    const ChoiceCase& c = GetParam();
    const std::optional<ScreenRowSet> chosen = ChooseLeftOutRows(c.blank, c.terminalRows, c.previous);
    ASSERT_EQ(chosen.has_value(), c.leftOut.has_value()) << (chosen ? Numbers(*chosen) : "");
    if (chosen) {
        EXPECT_EQ(Numbers(*chosen), *c.leftOut);
    }
}

// The first screen: the frame, the text in the window with its blank lines.
const ScreenRowSet FirstScreenBlanks = RowsNumbered({2, 13, 14, 15, 18, 23, 24});
const ScreenRowSet AllRows = ScreenRowSet().set();

INSTANTIATE_TEST_SUITE_P(
    Sizes, LeftOutRows,
    ::testing::Values(
        ChoiceCase{"TwentyFiveRowsLeaveNone", FirstScreenBlanks, 25, {}, ""},
        ChoiceCase{"MoreRowsLeaveNone", FirstScreenBlanks, 60, RowsNumbered({24}), ""},
        ChoiceCase{"TwentyFourLeaveTheFramesBottomGap", FirstScreenBlanks, 24, {}, "24"},
        ChoiceCase{"TwentyThreeLeaveBothGaps", FirstScreenBlanks, 23, {}, "2 24"},
        // Fewer rows would leave out a line of the text, which scrolls.
        ChoiceCase{"TwentyTwoDoNotFit", FirstScreenBlanks, 22, {}, std::nullopt},
        ChoiceCase{"TooFewBlankRows", RowsNumbered({2, 24}), 22, {}, std::nullopt},
        ChoiceCase{"NoBlankRow", {}, 24, {}, std::nullopt},
        ChoiceCase{"NoRowsAtAll", AllRows, 0, {}, std::nullopt},
        ChoiceCase{"NegativeRows", RowsNumbered({2, 24}), -3, {}, std::nullopt},
        // Stable: rows left out before stay out while they are blank, even
        // where a fresh choice would take others.
        ChoiceCase{"KeptWhileBlank", FirstScreenBlanks, 24, RowsNumbered({2}), "2"},
        ChoiceCase{"KeptWindowRow", FirstScreenBlanks, 23, RowsNumbered({14, 24}), "14 24"},
        ChoiceCase{"OneKeptOneAdded", FirstScreenBlanks, 23, RowsNumbered({2}), "2 24"},
        ChoiceCase{"NoLongerBlankIsReplaced", FirstScreenBlanks, 24, RowsNumbered({25}), "24"},
        ChoiceCase{"GrowingKeepsTheBottomOne", FirstScreenBlanks, 24, RowsNumbered({2, 24}), "24"},
        ChoiceCase{"GrowingKeepsTheOuterOne", FirstScreenBlanks, 24, RowsNumbered({2, 14}), "2"},
        // A screen that shows nothing: the edges go first, bottom then top.
        ChoiceCase{"EmptyScreen", AllRows, 23, {}, "1 25"},
        ChoiceCase{"EmptyScreenAtTwentyTwo", AllRows, 22, {}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Shrinking and growing again: the rows that come back are the last ones left out.
TEST(LeftOutRows, ShrinkingAndGrowingComeBackTheSameWay) {
    ScreenRowSet previous;
    std::string sequence;
    for (const int rows : {25, 24, 23, 22, 23, 24, 25, 23}) {
        const auto chosen = ChooseLeftOutRows(RowsNumbered({2, 24}), rows, previous);
        sequence += std::to_string(rows) + ":" + (chosen ? Numbers(*chosen) : "none") + ";";
        if (chosen) previous = *chosen;
    }
    EXPECT_EQ(sequence, "25:;24:24;23:2 24;22:none;23:2 24;24:24;25:;23:2 24;");
}

}  // namespace
