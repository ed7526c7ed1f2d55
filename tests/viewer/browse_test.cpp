// The browse phase seen from the screen: where each key leaves the window,
// how often it redraws, and what the bar and the frame show meanwhile.
#include "screen/runtime.h"
#include "viewer_fixture.h"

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

// Each key from each start that matters: where the window stands when the
// next key is read, how many redraws that took, and how many times the
// keyboard was polled meanwhile. The animations check their bounds first and
// poll last, so a key at its bound never polls (End from 140, Page Down from
// 137) and a full run polls once a step but not after the last.
TEST(Browse, EachKeyFromEachStart) {
    struct Case {
        const char* key;
        int start;
        KeyOutcome outcome;
    };
    const Case cases[] = {
        {"End", 1, {140, 140, 139}},  {"End", 70, {140, 71, 70}},   {"End", 139, {140, 2, 1}},
        {"End", 140, {140, 1, 0}},    {"Home", 140, {1, 140, 139}}, {"Home", 70, {1, 70, 69}},
        {"Home", 2, {1, 2, 1}},       {"Home", 1, {1, 1, 0}},       {"PgDn", 1, {22, 22, 21}},
        {"PgDn", 116, {137, 22, 21}}, {"PgDn", 117, {137, 21, 20}}, {"PgDn", 136, {137, 2, 1}},
        {"PgDn", 137, {137, 1, 0}},   {"PgDn", 138, {138, 1, 0}},   {"PgDn", 139, {140, 1, 0}},
        {"PgDn", 140, {140, 0, 0}},   {"PgUp", 140, {119, 22, 20}}, {"PgUp", 22, {1, 22, 20}},
        {"PgUp", 21, {1, 21, 19}},    {"PgUp", 2, {1, 2, 0}},       {"PgUp", 1, {1, 0, 0}},
        {"Down", 1, {2, 1, 0}},       {"Down", 139, {140, 1, 0}},   {"Down", 140, {140, 0, 0}},
        {"Up", 140, {139, 1, 0}},     {"Up", 2, {1, 1, 0}},         {"Up", 1, {1, 0, 0}},
        // The letters that share the keys' codes act alike; their lower case does not.
        {"O", 1, {140, 140, 139}},    {"G", 140, {1, 140, 139}},    {"Q", 1, {22, 22, 21}},
        {"I", 140, {119, 22, 20}},    {"P", 1, {2, 1, 0}},          {"H", 2, {1, 1, 0}},
        {"q", 1, {1, 0, 0}},          {"o", 1, {1, 0, 0}},          {"p", 1, {1, 0, 0}},
        {"x", 5, {5, 0, 0}},
    };
    for (const Case& c : cases) {
        const KeyOutcome outcome = PressAt(c.start, c.key);
        EXPECT_EQ(outcome.top, c.outcome.top) << c.key << " from " << c.start;
        EXPECT_EQ(outcome.redraws, c.outcome.redraws) << c.key << " from " << c.start;
        EXPECT_EQ(outcome.keyboardChecks, c.outcome.keyboardChecks) << c.key << " from " << c.start;
    }
    // Every named key that moves the window from the middle has its cases
    // here (Esc, which leaves, is Lifecycle's).
    constexpr int Middle = 70;
    for (const NamedKey& key : NamedKeys) {
        if (key.keystroke == Keystroke(ScanEsc, 0x1B) || PressAt(Middle, key.name).redraws == 0) continue;
        EXPECT_TRUE(std::any_of(std::begin(cases), std::end(cases),
                                [&](const Case& c) { return std::string(c.key) == key.name; }))
            << key.name << " moves the window but has no case here";
    }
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
