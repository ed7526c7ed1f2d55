// The notice of a terminal too small for the 80x25 screen, at widths from
// the screen's own down to a single column.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/terminal/notice.h"

namespace {

using Lines = std::vector<std::string>;

constexpr int NeededColumns = 80, NeededRows = 25;

struct NoticeCase {
    int columns, rows;
    Lines lines;
};

const NoticeCase NoticeCases[] = {
    {80, 24, {"Please enlarge the terminal to at least 80x25 (it is 80x24)"}},
    {59, 20, {"Please enlarge the terminal to at least 80x25 (it is 59x20)"}},
    {58, 20, {"Please enlarge the terminal to 80x25 (it is 58x20)"}},
    {40, 20, {"Enlarge to 80x25 (now 40x20)"}},
    {30, 20, {"Enlarge to 80x25 (now 30x20)"}},
    {10, 20, {"Enlarge to", "80x25 (now", "10x20)"}},
    {10, 2, {"80x25 (now", "10x2)"}},  // too few rows for three lines: a shorter wording
    {5, 20, {"80x25", "(now", "5x20)"}},
    {4, 20, {"80x2", "5", "now", "4x20"}},  // only here may "80x25" break
    {3, 3, {"80x", "25", "now"}},
    {1, 20, {"8", "0", "x", "2", "5", "n", "o", "w", "1", "x", "2", "0"}},
    {1, 1, {"8"}},
};

TEST(SizeNotice, NamesBothSizesAtEveryWidth) {
    for (const NoticeCase& c : NoticeCases)
        EXPECT_EQ(host::NoticeLines(c.columns, c.rows, NeededColumns, NeededRows), c.lines)
            << c.columns << "x" << c.rows;
}

// Wherever five columns exist, "80x25" stands whole on one line, and so does
// the terminal's size where it fits; no line is wider than the terminal and
// there are no more lines than rows.
TEST(SizeNotice, KeepsTheSizesWholeWhereverTheyFit) {
    for (const int columns : {80, 79, 59, 58, 41, 40, 30, 12, 10, 9, 7, 6, 5, 4, 2, 1})
        for (const int rows : {1, 2, 3, 4, 6, 12, 24, 25, 100}) {
            if (columns >= NeededColumns && rows >= NeededRows) continue;
            const Lines lines = host::NoticeLines(columns, rows, NeededColumns, NeededRows);
            const std::string current = std::to_string(columns) + "x" + std::to_string(rows);
            ASSERT_FALSE(lines.empty()) << columns << "x" << rows;
            EXPECT_LE(static_cast<int>(lines.size()), rows) << columns << "x" << rows;
            bool neededWhole = false, currentWhole = false;
            for (const std::string& line : lines) {
                EXPECT_LE(static_cast<int>(line.size()), columns) << columns << "x" << rows;
                neededWhole |= line.find("80x25") != std::string::npos;
                currentWhole |= line.find(current) != std::string::npos;
            }
            if (columns >= 5) {
                EXPECT_TRUE(neededWhole) << columns << "x" << rows;
            }
            // Three lines of five columns hold both sizes and the word between them.
            if (columns >= 5 && columns > static_cast<int>(current.size()) && rows >= 3) {
                EXPECT_TRUE(currentWhole) << columns << "x" << rows;
            }
        }
}

}  // namespace
