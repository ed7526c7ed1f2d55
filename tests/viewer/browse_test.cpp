// The browse phase seen from the screen: where each key leaves the window,
// how often it redraws, and what the bar and the frame show meanwhile.
#include "screen/runtime.h"
#include "viewer_fixture.h"

namespace {
using namespace pc;
using namespace screen;
using namespace viewer;
using namespace host;
using namespace content;
}  // namespace

namespace {

// What one key did from a start position: where the window stood when the
// next key was read, and how many redraws it took.
struct KeyOutcome {
    int top;
    int redraws;
    int keyboardChecks;
};

int CursorCallsPerRedraw() {
    static const int calls = [] {
        const SimRun run = RunKeys("Down Esc");  // exactly one redraw
        return static_cast<int>(run.cursorCalls[1] - run.cursorCalls[0]);
    }();
    return calls;
}

KeyOutcome PressAt(int start, const std::string& keys) {
    const SimRun run = RunKeys(ScrollTo(start) + keys + " Esc");
    EXPECT_EQ(run.status, 255);
    const std::size_t esc = run.frames.size() - 2;  // the screen as the Esc was read
    const int calls = static_cast<int>(run.cursorCalls[esc] - run.cursorCalls[esc - 1]);
    EXPECT_EQ(calls % CursorCallsPerRedraw(), 0);
    return {WindowTop(run.frames[esc], run.pages), calls / CursorCallsPerRedraw(), run.keyboardChecks[esc]};
}

}  // namespace

TEST(Browse, FirstScreenShowsTheDocumentTopAndOneFullBarCell) {
    const SimRun run = RunKeys("Esc");
    ASSERT_EQ(run.pages.size(), PageBufferBytes);
    const Frame& first = run.frames.front();
    EXPECT_EQ(WindowTop(first, run.pages), 1);
    EXPECT_TRUE(std::equal(first.begin() + WindowStart, first.begin() + WindowEnd,
                           run.pages.begin() + 3 * RowBytes));  // buffer rows 3..23
    const Bar bar = ReadBar(first);
    EXPECT_TRUE(bar.wellFormed);
    EXPECT_EQ(bar.full, 1);
    EXPECT_FALSE(bar.half);
    EXPECT_TRUE(KeepsFrameCells(first));
    EXPECT_TRUE(run.paletteDefaultAtFirstKey);  // the capture's black-out is over
    EXPECT_TRUE(run.cursorOffAtFirstKey);
}

TEST(Browse, EachKeyLandsWhereItShould) {
    struct Case {
        const char* key;
        int start, top;
    };
    const Case cases[] = {
        {"End", 1, 140},    {"End", 70, 140},    {"End", 140, 140},    {"Home", 140, 1},     {"Home", 70, 1},
        {"Home", 1, 1},     {"PgDn", 1, 22},     {"PgDn", 116, 137},   {"PgDn", 117, 137},   {"PgDn", 136, 137},
        {"PgDn", 137, 137}, {"PgDn", 138, 138},  {"PgDn", 139, 140},   {"PgDn", 140, 140},   {"PgUp", 140, 119},
        {"PgUp", 22, 1},    {"PgUp", 21, 1},     {"PgUp", 2, 1},       {"PgUp", 1, 1},       {"Down", 1, 2},
        {"Down", 139, 140}, {"Down", 140, 140},  {"Up", 140, 139},     {"Up", 2, 1},         {"Up", 1, 1},
        {"O", 1, 140},      {"G", 140, 1},       {"Q", 1, 22},         {"I", 140, 119},      {"P", 1, 2},
        {"H", 2, 1},        {"q", 1, 1},         {"o", 1, 1},          {"p", 1, 1},          {"x", 5, 5},
    };
    for (const Case& c : cases) EXPECT_EQ(PressAt(c.start, c.key).top, c.top) << c.key << " from " << c.start;
}

TEST(Browse, RedrawCounts) {
    struct Case {
        const char* key;
        int start, redraws;
    };
    const Case cases[] = {
        {"Up", 1, 0},      {"PgUp", 1, 0},    {"Home", 1, 1},    {"End", 140, 1},  {"Down", 140, 0},
        {"PgDn", 140, 0},  {"Down", 139, 1},  {"PgDn", 116, 22}, {"PgDn", 117, 21}, {"PgDn", 138, 1},
        {"PgDn", 139, 1},  {"PgUp", 22, 22},  {"PgUp", 21, 21},  {"End", 1, 140},   {"Home", 140, 140},
        {"q", 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PressAt(c.start, c.key).redraws, c.redraws) << c.key << " from " << c.start;
}

TEST(Browse, PageDownFromTheTopVisitsItsStopsAndPageUpComesBack) {
    const SimRun down = RunKeys(Repeat("PgDn", 8) + "Esc");
    std::vector<int> tops;
    for (std::size_t i = 1; i + 1 < down.frames.size(); ++i) tops.push_back(WindowTop(down.frames[i], down.pages));
    EXPECT_EQ(tops, (std::vector<int>{22, 43, 64, 85, 106, 127, 137, 137}));

    const SimRun up = RunKeys("End " + Repeat("PgUp", 7) + "Esc");
    tops.clear();
    for (std::size_t i = 2; i + 1 < up.frames.size(); ++i) tops.push_back(WindowTop(up.frames[i], up.pages));
    EXPECT_EQ(tops, (std::vector<int>{119, 98, 77, 56, 35, 14, 1}));
}

TEST(Browse, KeyWaitingWhenAnAnimationBeginsStopsItAtOnce) {
    // A key that arrives before the first poll: Page Down makes no step, Page Up exactly one.
    const SimRun pageDown = RunKeys("PgDn Down@1 Esc");
    EXPECT_EQ(WindowTop(pageDown.frames[1], pageDown.pages), 1);  // as the waiting Down is read
    EXPECT_EQ((pageDown.cursorCalls[1] - pageDown.cursorCalls[0]) / CursorCallsPerRedraw(), 1u);
    EXPECT_EQ(WindowTop(pageDown.frames[2], pageDown.pages), 2);  // then Down acts

    const SimRun up = RunKeys(ScrollTo(30) + "PgUp Down@1 Esc");
    const std::size_t down = up.frames.size() - 3;  // the screen as the waiting Down is read
    EXPECT_EQ(WindowTop(up.frames[down], up.pages), 29);
    EXPECT_EQ((up.cursorCalls[down] - up.cursorCalls[down - 1]) / CursorCallsPerRedraw(), 2u);
    EXPECT_EQ(WindowTop(up.frames[down + 1], up.pages), 30);
}

TEST(Browse, EscDuringAnAnimationStopsItAndLeaves) {
    const SimRun run = RunKeys("End Esc@5");
    EXPECT_EQ(run.status, 255);
    ASSERT_EQ(run.frames.size(), 3u);  // End, Esc, and the end
    EXPECT_EQ(WindowTop(run.frames[1], run.pages), 5);  // four steps, then the closing redraw
    EXPECT_EQ(run.keyboardChecks[1], 5);
}

TEST(Browse, TypeAheadIsHandledNotDiscarded) {
    const SimRun run = RunKeys("Down@0 Down@0 PgDn@0 Esc");
    EXPECT_EQ(run.status, 255);
    EXPECT_FALSE(run.scriptExhausted);
    EXPECT_EQ(WindowTop(run.frames[3], run.pages), 24);
}

TEST(Browse, BarFollowsTheWindow) {
    struct Case {
        int top, full;
        bool half;
    };
    const Case cases[] = {{1, 1, false},    {2, 1, true},     {5, 1, true},     {6, 2, false},
                          {131, 14, true},  {132, 15, false}, {137, 15, false}, {138, 15, false},
                          {139, 15, false}, {140, 15, false}};
    for (const Case& c : cases) {
        const SimRun run = RunKeys(ScrollTo(c.top) + "Esc");
        const Frame& shown = run.frames[run.frames.size() - 2];
        const Bar bar = ReadBar(shown);
        EXPECT_TRUE(bar.wellFormed) << c.top;
        EXPECT_EQ(bar.full, c.full) << c.top;
        EXPECT_EQ(bar.half, c.half) << c.top;
        EXPECT_EQ(shown[(BarColumn + BarCells - 1) * 2], FrameScreen.cells[(BarColumn + BarCells - 1) * 2]);
    }
}

TEST(Browse, ShorterBarAfterALongerOneLeavesNoStaleGlyphs) {
    const SimRun run = RunKeys("End Home Esc");
    const Bar bar = ReadBar(run.frames[2]);
    EXPECT_TRUE(bar.wellFormed);
    EXPECT_EQ(bar.full, 1);
    EXPECT_FALSE(bar.half);
}

TEST(Browse, FrameCellsOutsideTheWindowAndBarStayAfterAnyMoves) {
    const SimRun run = RunKeys("Down PgDn End Up PgUp Home Q I Esc");
    for (std::size_t i = 0; i + 1 < run.frames.size(); ++i) EXPECT_TRUE(KeepsFrameCells(run.frames[i])) << i;
}

TEST(Browse, FailingWriteWhenLeavingEndsWithTheReportAndTheCursorStillHidden) {
    SimSetup setup;
    setup.keys = *ParseScript("Esc");
    setup.failWriteAt = 224;  // the 223 line writes of the capture, then the rendition reset
    const SimRun run = RunSimulation(setup);
    EXPECT_EQ(run.status, 29);
    const std::string report(Pc.dos.standardErrorBytes.begin(), Pc.dos.standardErrorBytes.end());
    EXPECT_EQ(report.rfind("Runtime error 029 at 0002:", 0), 0u) << report;
    EXPECT_NE(Pc.bios.cursorStart & 0x20, 0);
    EXPECT_EQ(WindowTop(run.frames.back(), run.pages), 1);  // the browse screen stays up
}

TEST(Browse, LeavingResetsTheRenditionOnStandardOutput) {
    const SimRun run = RunKeys("Esc");
    const auto& out = Pc.dos.standardOutputBytes;
    ASSERT_GE(out.size(), 4u);
    EXPECT_EQ(std::string(out.end() - 4, out.end()), "\x1B[0m");
    EXPECT_EQ(run.consoleWritesAtFirstKey + 1, Pc.dos.consoleWrites);
    EXPECT_EQ(HeapBlocksInUse(), 0);  // the page buffer was given back
}
