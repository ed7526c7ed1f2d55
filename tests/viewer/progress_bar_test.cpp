/*
 * Calls UpdateBar and ShowBar directly on a freshly reset machine and reads the result back from
 * colour text memory, so no key script or capture is involved. The table test needs no machine,
 * since BarGlyphs is constant; the others use the fixture. They follow a scroll position to its
 * table entry, then to the cells, attribute and cursor left on row 1.
 */
#include <gtest/gtest.h>

#include <set>

#include "pc/dos.h"
#include "pc/machine.h"
#include "screen/program_data.h"
#include "screen/runtime.h"
#include "screen/screen_services.h"
#include "viewer/viewer.h"

namespace {
using namespace pc;
using namespace screen;
using namespace viewer;
}  // namespace

namespace {

class ProgressBarTest : public ::testing::Test {
protected:
    // The services start in the order StartProgram uses. A failed load ends SetUp, and the test
    // body is then skipped.
    void SetUp() override {
        ResetMachine({});
        ASSERT_TRUE(LoadProgram(StackBytes, MinHeapBytes, MaxHeapBytes));
        StartRuntime();
        StartScreenServices();
    }
    // Columns count from 1 and a cell is character then attribute, so column 42 is bytes 82 and
    // 83.
    static std::uint8_t Glyph(int column) { return VideoByte(ColourSegment, static_cast<std::uint16_t>((column - 1) * 2)); }
    static std::uint8_t Attribute(int column) {
        return VideoByte(ColourSegment, static_cast<std::uint16_t>((column - 1) * 2 + 1));
    }
    // Half cells lit in row 1, columns 42..56.
    static int HalfCells() {
        int halves = 0;
        for (int column = BarColumn; column < BarColumn + BarCells; ++column)
            halves += Glyph(column) == BarFullCell ? 2 : Glyph(column) == BarHalfCell ? 1 : 0;
        return halves;
    }
};

}  // namespace

// The glyphs themselves: this test, and the README's picture, change with them.
TEST(BarGlyphTable, EntryNIsHalfACellLongerThanTheOneBefore) {
    struct Case {
        int n, length, fullBlocks;
        bool half;
    };
    const Case cases[] = {{1, 1, 0, true}, {2, 1, 1, false}, {29, 15, 14, true}, {30, 15, 15, false}, {40, 20, 20, false}};
    for (const Case& c : cases) {
        const BarGlyph& entry = BarGlyphs[c.n - 1];
        EXPECT_EQ(entry.length, c.length) << c.n;
        // The block codes are written as numbers, so changing BarFullCell or BarHalfCell fails
        // here.
        for (int i = 0; i < c.fullBlocks; ++i) EXPECT_EQ(entry.text[i], 0xDB) << c.n;
        if (c.half) {
            EXPECT_EQ(entry.text[c.fullBlocks], 0xDD) << c.n;
        }
        for (std::size_t i = entry.length; i < entry.text.size(); ++i) ASSERT_EQ(entry.text[i], 0) << c.n;
    }
}

TEST_F(ProgressBarTest, ScrollPositionsMapToHalfCells) {
    struct Case {
        int top, halves;
    };
    // The index is (percentage div 3) - 2, capped at 30, with percentage ((top + 23) * 100) div 161.
    const Case cases[] = {{1, 2},    {2, 3},    {5, 3},    {6, 4},    {10, 4},   {127, 29}, {131, 29},
                          {132, 30}, {136, 30}, {137, 30}, {138, 30}, {139, 30}, {140, 30}};
    // Top 131 gives 15400 div 161 = 95, so 31 - 2 = 29; top 132 gives 96, so 30. From 137 on the
    // index would be 31 and the cap holds it.
    for (const Case& c : cases) {
        UpdateBar(static_cast<std::uint8_t>(c.top), ContentRows);
        EXPECT_EQ(HalfCells(), c.halves) << c.top;
    }
}

TEST_F(ProgressBarTest, EveryShownEntryFrom2To30IsReachableAndNothingSpills) {
    // Column 57 is the first past the bar; a sixteenth character would overwrite this marker.
    VideoByte(ColourSegment, (57 - 1) * 2) = 'x';
    std::set<int> shown;
    int previous = 0;
    for (int top = 1; top <= ContentRows - WindowRows; ++top) {
        UpdateBar(static_cast<std::uint8_t>(top), ContentRows);
        const int halves = HalfCells();
        EXPECT_GE(halves, previous) << top;  // the bar never shrinks going down
        previous = halves;
        shown.insert(halves);
        for (int column = BarColumn; column < BarColumn + BarCells; ++column)
            ASSERT_EQ(Attribute(column), 0x7F) << top;
        ASSERT_EQ(Glyph(57), 'x') << top;
        ASSERT_EQ(screen::Program.currentAttribute, 0x7F);
    }
    // Twenty-nine different whole numbers from 2 to 30 leave no entry out.
    EXPECT_EQ(shown.size(), 29u);
    EXPECT_EQ(*shown.begin(), 2);
    EXPECT_EQ(*shown.rbegin(), 30);
}

TEST_F(ProgressBarTest, ShorterBarBlanksWhatTheLongerOneDrew) {
    UpdateBar(140, ContentRows);
    UpdateBar(2, ContentRows);
    EXPECT_EQ(Glyph(42), BarFullCell);
    EXPECT_EQ(Glyph(43), BarHalfCell);
    for (int column = 44; column <= 56; ++column) EXPECT_EQ(Glyph(column), ' ') << column;
}

TEST_F(ProgressBarTest, ShowBarLeavesTheCursorAfterTheGlyphs) {
    screen::Program.currentAttribute = 0x1E;
    // Entry 5 is three characters long, so the cursor goes from 42 to 45, not to 57 where the
    // blanking ended.
    ShowBar(BarGlyphs[5 - 1]);
    EXPECT_EQ(screen::Program.currentAttribute, 0x7F);
    EXPECT_EQ(CursorColumn(), 45);
    EXPECT_EQ(CursorRow(), 1);
}
