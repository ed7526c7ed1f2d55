// The capture: the document rendered through standard output with a black
// palette, copied out page by page into the page buffer.
#include <regex>

#include "pc/bios_video.h"
#include "pc/vga.h"
#include "viewer_fixture.h"

namespace {

bool RowIsBlank(const std::vector<std::uint8_t>& pages, int row) {
    for (int column = 0; column < ScreenColumns; ++column)
        if (pages[row * RowBytes + column * 2] != ' ') return false;
    return true;
}

// A run whose DOS write number `failAt` on standard output fails: the
// capture stops there, right after the line before it.
SimRun RunFailingAt(std::uint32_t failAt) {
    SimSetup setup;
    setup.failWriteAt = failAt;
    return RunSimulation(setup);
}

}  // namespace

TEST(Capture, EightPagesTake223LineSteps) {
    const SimRun run = RunKeys("Esc");
    EXPECT_EQ(run.consoleWritesAtFirstKey, 223u);
    const std::string out(Pc.dos.standardOutputBytes.begin(), Pc.dos.standardOutputBytes.end());
    std::size_t lineEnds = 0;
    for (std::size_t at = out.find("\r\n"); at != std::string::npos; at = out.find("\r\n", at + 2)) ++lineEnds;
    EXPECT_EQ(lineEnds, 223u);
}

TEST(Capture, PagesEndAfterTheEntriesTheLayoutPlans) {
    // A page has ended after line N exactly when the screen was cleared and
    // the cursor homed before line N+1 was written. The failing write's
    // report then goes on the console where that line would have gone.
    for (std::uint32_t last : {20u, 47u, 76u, 107u, 140u, 172u, 199u}) {
        RunFailingAt(last + 1);
        EXPECT_EQ(VideoByte(ColourSegment, 0), 'R') << last;  // the report, on row 1
        EXPECT_EQ(Int10GetCursor().row, 1) << last;
        EXPECT_EQ(VideoByte(ColourSegment, 2 * RowBytes), ' ') << last;  // the rest was cleared
        RunFailingAt(last);  // one line earlier the page was still open, its cursor on row 24
        EXPECT_EQ(VideoByte(ColourSegment, 23 * RowBytes), 'R') << last;
        EXPECT_EQ(Int10GetCursor().row, 24) << last;
    }
}

TEST(Capture, DocumentFillsBufferRows3To162) {
    const SimRun run = RunKeys("Esc");
    for (int row = 0; row < 192; ++row) {
        const bool inside = row >= 3 && row <= 162;
        if (!inside) {
            EXPECT_TRUE(RowIsBlank(run.pages, row)) << row;
        }
    }
    EXPECT_FALSE(RowIsBlank(run.pages, 3));    // the top rule
    EXPECT_FALSE(RowIsBlank(run.pages, 162));  // the last row
    for (std::size_t i = 192 * RowBytes; i < run.pages.size(); ++i) ASSERT_EQ(run.pages[i], 0) << i;
    for (int row = 0; row < 192; ++row) EXPECT_EQ(run.pages[row * RowBytes + 79 * 2], ' ') << row;  // column 80
}

TEST(Capture, BlankCellsOfLaterPagesTakeTheStartAttribute) {
    StartState start;
    start.attribute = 0x1F;
    const SimRun run = RunKeys("Esc", start);
    EXPECT_EQ(run.pages[1], 0x07);  // page 1: the mode switch's blanks
    for (int row : {24, 100, 168, 191}) {  // pages 2..8
        EXPECT_EQ(run.pages[row * RowBytes + 79 * 2], ' ') << row;
        EXPECT_EQ(run.pages[row * RowBytes + 79 * 2 + 1], 0x1F) << row;
    }
}

TEST(Capture, FailingWriteEndsWithTheReportWhileThePaletteIsBlack) {
    const SimRun run = RunFailingAt(5);
    EXPECT_EQ(run.status, 29);
    const std::string report(Pc.dos.standardErrorBytes.begin(), Pc.dos.standardErrorBytes.end());
    EXPECT_TRUE(std::regex_match(report, std::regex("Runtime error 029 at 0001:[0-9A-F]{4}\\.\r\n"))) << report;
    EXPECT_EQ(ClassifyDac(), DacLook::Black);
    EXPECT_TRUE(run.pages.empty());
    EXPECT_EQ(Pc.dos.consoleWrites, 5u);
}

TEST(Capture, TheScreenStaysDarkWhileTheDocumentIsDrawn) {
    RunFailingAt(100);
    EXPECT_EQ(ClassifyDac(), DacLook::Black);
    bool drawn = false;  // the document is on the screen, but every colour shows black
    for (int i = 0; i < 4000; i += 2) drawn |= VideoByte(ColourSegment, static_cast<std::uint16_t>(i)) != ' ';
    EXPECT_TRUE(drawn);
}

TEST(Capture, TheLastLineLeavesTheConsoleInLightGrey) {
    const SimRun run = RunKeys("");  // stops at the first key wait, right after the capture
    EXPECT_TRUE(run.scriptExhausted);
    EXPECT_EQ(Pc.ansi.attribute, 0x07);  // the document's text before it is white (0Fh)
    EXPECT_EQ(run.consoleWritesAtFirstKey, 223u);
}
