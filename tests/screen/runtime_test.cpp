#include "screen/program_data.h"
#include "screen/runtime.h"

#include <algorithm>
#include <string_view>
#include <vector>
#include <regex>

#include "pc/bios_keyboard.h"
#include "services_fixture.h"

using RuntimeTest = ServicesTest;

TEST_F(RuntimeTest, HeapGivesOutBlocksAndTakesThemBack) {
    std::uint8_t* first = AllocBlock(64001);
    std::uint8_t* second = AllocBlock(1000);
    EXPECT_NE(first, second);
    FreeBlock(first, 64001);
    std::uint8_t* again = AllocBlock(64001);  // the freed space is used again
    EXPECT_EQ(again, first);
}

// Memory a program has not written holds CCh, wherever in the heap a block
// falls; what it wrote stays when a block is given back and taken again.
TEST_F(RuntimeTest, HeapHoldsCChWhereTheProgramHasNotWritten) {
    const auto holdsOnly = [](const std::uint8_t* bytes, std::size_t count, std::uint8_t value) {
        return std::all_of(bytes, bytes + count, [value](std::uint8_t byte) { return byte == value; });
    };
    std::uint8_t* first = AllocBlock(100);
    EXPECT_TRUE(holdsOnly(first, 100, 0xCC));
    std::fill(first, first + 100, 0x11);
    FreeBlock(first, 100);
    std::uint8_t* larger = AllocBlock(300);  // over the written bytes and past them
    ASSERT_EQ(larger, first);
    EXPECT_TRUE(holdsOnly(larger, 100, 0x11));
    EXPECT_TRUE(holdsOnly(larger + 100, 200, 0xCC));
    std::uint8_t* far = AllocBlock(200000);  // pages never touched before
    EXPECT_TRUE(holdsOnly(far, 200000, 0xCC));
    std::uint8_t* last = AllocBlock(64000);
    EXPECT_TRUE(holdsOnly(last, 64000, 0xCC));
}

TEST_F(RuntimeTest, HeapErrorsEndTheProgramWithTheirNumbers) {
    EXPECT_EQ(ExitStatusOf([] { AllocBlock(700000); }), 203);
    EXPECT_NE(StandardError().find("Runtime error 203 at "), std::string::npos);
    Start();
    std::uint8_t* block = AllocBlock(100);
    EXPECT_EQ(ExitStatusOf([&] { FreeBlock(block, 99); }), 204);
    EXPECT_NE(StandardError().find("Runtime error 204 at "), std::string::npos);
    Start();
    EXPECT_EQ(ExitStatusOf([] { FreeBlock(nullptr, 10); }), 204);
}

TEST_F(RuntimeTest, HeapIsWhatDosGrantedAtLoad) {
    StartState start;
    start.freeMemory = 64000 + 70000;
    ResetMachine(start);
    ASSERT_TRUE(LoadProgram(64000, 70000, 655360));
    StartRuntime();
    AllocBlock(64001);
    EXPECT_EQ(ExitStatusOf([] { AllocBlock(6000); }), 203);
    start.freeMemory = 64000 + 69999;
    ResetMachine(start);
    EXPECT_FALSE(LoadProgram(64000, 70000, 655360));
}

TEST_F(RuntimeTest, ExitRestoresTheVectorsTakenAtStartUpAndPrintsNothing) {
    ResetMachine({});
    const InterruptHandler dosCtrlBreak = Pc.vectors[CtrlBreakVector], dosCtrlC = Pc.vectors[CtrlCVector];
    ASSERT_TRUE(LoadProgram(64000, 70000, 655360));
    StartRuntime();
    StartScreenServices();
    EXPECT_NE(Pc.vectors[CtrlBreakVector], dosCtrlBreak);  // the hooks are in
    EXPECT_NE(Pc.vectors[CtrlCVector], dosCtrlC);
    EXPECT_EQ(ExitStatusOf([] { ExitProgram(255); }), 255);
    EXPECT_EQ(Pc.vectors[CtrlBreakVector], dosCtrlBreak);  // and gone again
    EXPECT_EQ(Pc.vectors[CtrlCVector], dosCtrlC);
    EXPECT_TRUE(StandardError().empty());
    EXPECT_TRUE(Pc.dos.standardOutputBytes.empty());
}

TEST_F(RuntimeTest, CtrlCAtAConsoleWriteEndsTheProgramWithStatus255) {
    BindChannel(Program.consoleOut, "");
    OpenForOutput(Program.consoleOut);
    TypeKeystroke(CtrlCKeystroke);
    WriteString(Program.consoleOut, "x");
    EXPECT_EQ(ExitStatusOf([] { EndWrite(Program.consoleOut); }), 255);
    EXPECT_EQ(CharAt(1, 1), '^');
    EXPECT_EQ(CharAt(2, 1), 'C');
    EXPECT_EQ(QueuedKeystrokes(), 0);
}

// A report's segment is the module's index in CodeModules: a source added to
// the viewer or the screen library without its entry, or moved, would shift
// the numbers every report names. The build passes the libraries' sources.
TEST(CodeModules, AreTheProgramsSourcesInLinkOrder) {
    std::vector<std::string_view> sources;
    std::string_view list = KORVANDEL_PROGRAM_MODULES;
    for (std::size_t comma; (comma = list.find(',')) != std::string_view::npos; list.remove_prefix(comma + 1))
        sources.push_back(list.substr(0, comma));
    sources.push_back(list);
    EXPECT_EQ(std::vector<std::string_view>(CodeModules.begin(), CodeModules.end()), sources);
}

// A Ctrl-C waiting when the program is already ending is taken by the
// run-time, not by DOS's default handler (which would end the run with 0):
// the report is written and the status is the error's number, or the exit's.
TEST_F(RuntimeTest, CtrlCWaitingAtTheEndChangesNeitherTheReportNorTheStatus) {
    TypeKeystroke(CtrlCKeystroke);
    EXPECT_EQ(ExitStatusOf([] { RunError(29, CodePlace::current()); }), 29);
    EXPECT_TRUE(std::regex_match(StandardError(), std::regex("Runtime error 029 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n")))
        << StandardError();

    Start();
    TypeKeystroke(CtrlCKeystroke);
    EXPECT_EQ(ExitStatusOf([] { RunError(HeapOverflow, CodePlace::current()); }), 203);
    EXPECT_NE(StandardError().find("Runtime error 203 at "), std::string::npos);

    Start();
    TypeKeystroke(CtrlCKeystroke);
    EXPECT_EQ(ExitStatusOf([] { ExitProgram(255); }), 255);
    EXPECT_TRUE(StandardError().empty());
}
