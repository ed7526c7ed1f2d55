// The program's start and end: what it finds, what it changes, and what it
// hands back, for the screens a PC could start it from.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "host/headless_run.h"
#include "pc/bios_video.h"
#include "pc/machine.h"
#include "pc/vga.h"
#include "viewer/viewer.h"

namespace {
using namespace pc;
using namespace viewer;
using namespace host;
}  // namespace

namespace {

// A start screen whose every byte tells where it came from.
std::vector<std::uint8_t> PatternScreen() {
    std::vector<std::uint8_t> screen(4000);
    for (int i = 0; i < 4000; ++i) screen[i] = static_cast<std::uint8_t>(i % 2 ? 0x10 + i / 160 % 7 : 'A' + i / 2 % 26);
    return screen;
}

SimRun RunKeys(StartState start, const std::string& keys) {
    SimSetup setup;
    setup.start = std::move(start);
    setup.keys = *ParseScript(keys);
    return RunSimulation(setup);
}

std::string StandardError() { return {Pc.dos.standardErrorBytes.begin(), Pc.dos.standardErrorBytes.end()}; }

std::uint8_t ScreenByte(std::uint16_t segment, int offset) {
    return VideoByte(segment, static_cast<std::uint16_t>(offset));
}

}  // namespace

// Each text mode a PC could start the program in gets back its mode, its
// font, the 4000 bytes of its screen in the segment it shows them from (the
// rest of the page as the mode switch left it), its cursor and the cursor's
// shape, with the palette at its defaults.
TEST(Lifecycle, EachTextStartGetsItsModeScreenAndCursorBack) {
    struct Case {
        const char* what;
        std::uint8_t mode;
        bool font8x8;
        int column, row;
        const char* keys;
        int startMode, columns, rows, charHeight;
        std::uint16_t segment;
        std::uint8_t cursorStart;
    };
    const Case cases[] = {
        {"colour 80x25", 3, false, 12, 7, "Down PgDn End Esc", 3, 80, 25, 16, 0xB800, 0x06},
        {"50 rows", 3, true, 3, 40, "Esc", 3 + 256, 80, 50, 8, 0xB800, 0x06},
        {"40 columns, mode 0", 0, false, 40, 25, "Esc", 0, 40, 25, 16, 0xB800, 0x06},
        {"40 columns, mode 1", 1, false, 40, 25, "Esc", 1, 40, 25, 16, 0xB800, 0x06},
        {"monochrome", 7, false, 20, 12, "Esc", 7, 80, 25, 16, 0xB000, 0x0B},
    };
    for (const Case& c : cases) {
        StartState start;
        start.mode = c.mode;
        start.font8x8 = c.font8x8;
        start.screen = PatternScreen();  // at B800:0000, or B000:0000 in mode 7
        start.cursorColumn = static_cast<std::uint8_t>(c.column);
        start.cursorRow = static_cast<std::uint8_t>(c.row);
        const SimRun run = RunKeys(start, c.keys);
        EXPECT_EQ(run.status, 255) << c.what;
        EXPECT_EQ(viewer::Program.startMode, c.startMode) << c.what;
        EXPECT_EQ(Int10GetMode(), c.mode) << c.what;
        EXPECT_EQ(Int10GetColumns(), c.columns) << c.what;
        EXPECT_EQ(Int10GetRows(), c.rows) << c.what;
        EXPECT_EQ(Int10GetCharHeight(), c.charHeight) << c.what;
        for (int i = 0; i < 4000; ++i) ASSERT_EQ(ScreenByte(c.segment, i), start.screen[i]) << c.what << " byte " << i;
        // The sim's frames show the screen the mode displays.
        EXPECT_EQ(std::vector<std::uint8_t>(run.frames.back().begin(), run.frames.back().end()), start.screen) << c.what;
        for (int i = 4000; i < 8000; i += 2) {
            ASSERT_EQ(ScreenByte(c.segment, i), ' ') << c.what << " byte " << i;
            ASSERT_EQ(ScreenByte(c.segment, i + 1), 0x07) << c.what << " byte " << i;
        }
        EXPECT_EQ(Int10GetCursor().column + 1, c.column) << c.what;
        EXPECT_EQ(Int10GetCursor().row + 1, c.row) << c.what;
        EXPECT_EQ(Int10GetCursor().start, c.cursorStart) << c.what;  // visible again
        EXPECT_EQ(ClassifyDac(), DacLook::Default) << c.what;
    }
}

TEST(Lifecycle, GraphicsStartEndsInColourTextWithTheBlankScreenItSaved) {
    for (std::uint8_t mode : {0x04, 0x12, 0x13}) {
        StartState start;
        start.mode = mode;
        start.screen = PatternScreen();  // whatever was in memory is cleared by the start-up's switch
        const SimRun run = RunKeys(start, "Esc");
        EXPECT_EQ(run.status, 255);
        EXPECT_EQ(viewer::Program.startMode, 3);
        EXPECT_EQ(Int10GetMode(), 3);
        for (int i = 0; i < 4000; i += 2) {
            ASSERT_EQ(ScreenByte(ColourSegment, i), ' ');
            ASSERT_EQ(ScreenByte(ColourSegment, i + 1), 0x07);
        }
    }
}

TEST(Lifecycle, CtrlBreakAndCtrlCWhileBrowsingDoNotEndTheProgram) {
    for (const char* keys : {"CtrlBreak Esc", "CtrlC Esc", "CtrlBreak CtrlBreak Down CtrlC Esc"}) {
        StartState start;
        start.screen = PatternScreen();
        const SimRun run = RunKeys(start, keys);
        EXPECT_EQ(run.status, 255) << keys;
        EXPECT_EQ(std::vector<std::uint8_t>(run.frames.back().begin(), run.frames.back().end()), start.screen)
            << keys;  // ended by Esc, so the screen came back
    }
}

TEST(Lifecycle, EveryWayOutByEscEndsWith255) {
    for (const char* keys : {"Esc", "Esc@0", "Down Up Esc", "End Esc@3", "PgDn PgDn PgUp Home Esc", "q Q x Enter Esc"}) {
        const SimRun run = RunKeys({}, keys);
        EXPECT_EQ(run.status, 255) << keys;
        EXPECT_FALSE(run.scriptExhausted) << keys;
    }
}

TEST(Lifecycle, ScriptWithoutEscEndsTheRunInsteadOfWaitingForever) {
    const SimRun run = RunKeys({}, "Down");
    EXPECT_TRUE(run.scriptExhausted);
    EXPECT_EQ(run.status, ScriptExhaustedStatus);
}

TEST(Lifecycle, CtrlCDuringTheCaptureEndsWith255AndRestoresNothing) {
    StartState start;
    start.screen = PatternScreen();
    const SimRun run = RunKeys(start, "CtrlC@0");
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(ClassifyDac(), DacLook::Black);  // the capture's black-out stays
    EXPECT_TRUE(run.pages.empty());
}

TEST(Lifecycle, FailingConsoleWriteEndsWithTheReportAndTheBlackPaletteStays) {
    SimSetup setup;
    setup.failWriteAt = 3;
    setup.failWriteError = 29;
    const SimRun run = RunSimulation(setup);
    EXPECT_EQ(run.status, 29);
    EXPECT_TRUE(std::regex_match(StandardError(), std::regex("Runtime error 029 at 0001:[0-9A-F]{4}\\.\r\n")))
        << StandardError();
    EXPECT_EQ(ClassifyDac(), DacLook::Black);
    EXPECT_EQ(Int10GetMode(), 3);
}

// A Ctrl-C waiting when a write fails: during the capture, and after Esc
// while the screen is being restored. The report is printed and the status
// is the error's number; no way out ends with 0.
TEST(Lifecycle, FailingWriteWithACtrlCWaitingStillEndsWithTheReport) {
    struct Case {
        const char* keys;
        std::uint32_t failWriteAt;
        std::uint16_t error;
        const char* module;
    };
    for (const Case& test : {Case{"CtrlC@0", 1, 29, "0001"}, Case{"Esc@0 CtrlC@0", 224, 29, "0002"},
                             Case{"CtrlC@0", 1, 101, "0001"}}) {
        SimSetup setup;
        setup.keys = *ParseScript(test.keys);
        setup.failWriteAt = test.failWriteAt;
        setup.failWriteError = test.error;
        const SimRun run = RunSimulation(setup);
        EXPECT_EQ(run.status, test.error) << test.keys << " " << test.failWriteAt;
        const std::string report =
            "Runtime error " + std::string(test.error == 29 ? "029" : "101") + " at " + test.module + ":";
        EXPECT_EQ(StandardError().substr(0, report.size()), report) << test.keys << " " << test.failWriteAt;
    }
}

TEST(Lifecycle, StandardOutputThatIsNotTheConsoleIsRefusedBeforeAnythingChanges) {
    StartState start;
    start.standardOutput = HandleTarget::File;
    start.screen = PatternScreen();
    start.cursorColumn = 9;
    start.cursorRow = 9;
    const SimRun run = RunKeys(start, "");
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(run.scriptExhausted);
    EXPECT_EQ(StandardError(), "korvandel: standard output must be the console\r\n");
    EXPECT_TRUE(Pc.dos.standardOutputBytes.empty());
    // The line is printed on the console where the cursor stood, as any DOS message is; the rest of
    // the screen is as it was found.
    for (int i = 0; i < 4000; ++i) {
        if (i / 160 != 8) {
            ASSERT_EQ(run.frames.back()[i], start.screen[i]) << i;
        }
    }
    EXPECT_EQ(run.frames.back()[8 * 160 + 8 * 2], 'k');
    EXPECT_EQ(ClassifyDac(), DacLook::Default);
    EXPECT_EQ(Int10GetCursor().row + 1, 10);
}

TEST(Lifecycle, TooLittleMemoryMeansTheProgramNeverStarts) {
    StartState start;
    start.freeMemory = StackBytes + MinHeapBytes - 1;
    const SimRun run = RunKeys(start, "Esc");
    EXPECT_FALSE(run.started);
    start.freeMemory = StackBytes + MinHeapBytes;  // the least it starts with is enough for the page buffer
    EXPECT_EQ(RunKeys(start, "Esc").status, 255);
}
