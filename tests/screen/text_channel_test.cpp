#include "screen/program_data.h"
#include "screen/text_channel.h"

#include <regex>

#include "services_fixture.h"

namespace {

std::string StandardOutput() { return {Pc.dos.standardOutputBytes.begin(), Pc.dos.standardOutputBytes.end()}; }

}  // namespace

using TextChannelTest = ServicesTest;

TEST_F(TextChannelTest, ConsoleChannelPassesEachStatementOnAtItsEnd) {
    BindChannel(Program.consoleOut, "");
    OpenForOutput(Program.consoleOut);
    WriteString(Program.consoleOut, "ab");
    WriteChar(Program.consoleOut, 'c', 3);
    EXPECT_EQ(Pc.dos.consoleWrites, 0u);  // still in the buffer
    EndWrite(Program.consoleOut);
    EXPECT_EQ(StandardOutput(), "ab  c");
    WriteString(Program.consoleOut, "xy", 4);
    EndLine(Program.consoleOut);
    EXPECT_EQ(StandardOutput(), "ab  c  xy\r\n");
    EXPECT_EQ(Pc.dos.consoleWrites, 2u);  // one DOS write per statement
    CloseChannel(Program.consoleOut);
    CheckIO();
    EXPECT_EQ(CharAt(1, 1), 'a');  // the console drew it
}

TEST_F(TextChannelTest, LongStatementsGoOutInBufferfuls) {
    BindChannel(Program.consoleOut, "");
    OpenForOutput(Program.consoleOut);
    std::string text;
    for (int i = 0; i < 300; ++i) text += static_cast<char>('a' + i % 26);
    WriteString(Program.consoleOut, text);
    EXPECT_EQ(Pc.dos.consoleWrites, 2u);  // two full 128-byte buffers, 44 bytes waiting
    EXPECT_EQ(StandardOutput(), text.substr(0, 256));
    EndWrite(Program.consoleOut);
    EXPECT_EQ(Pc.dos.consoleWrites, 3u);
    EXPECT_EQ(StandardOutput(), text);
    // A buffer that fills exactly is passed on only when a byte more comes:
    // 2 and 126 bytes (padded to 130, so 4 of them spaces) fill it.
    WriteString(Program.consoleOut, "AB");
    WriteString(Program.consoleOut, text.substr(0, 122), 126);
    EXPECT_EQ(Pc.dos.consoleWrites, 3u);
    WriteString(Program.consoleOut, "Z");
    EXPECT_EQ(Pc.dos.consoleWrites, 4u);
    EXPECT_EQ(StandardOutput(), text + "AB    " + text.substr(0, 122));
    EndLine(Program.consoleOut);
    EXPECT_EQ(StandardOutput(), text + "AB    " + text.substr(0, 122) + "Z\r\n");
    // A string that does not fit fills the buffer first: 100 and 50 bytes go
    // out as 128, with 22 waiting.
    const std::string before = StandardOutput();
    WriteString(Program.consoleOut, text.substr(0, 100));
    WriteString(Program.consoleOut, text.substr(100, 50));
    EXPECT_EQ(Pc.dos.consoleWrites, 6u);
    EXPECT_EQ(StandardOutput(), before + text.substr(0, 128));
    EndWrite(Program.consoleOut);
    EXPECT_EQ(StandardOutput(), before + text.substr(0, 150));
}

TEST_F(TextChannelTest, ChannelToAFileBuffersUntilClosed) {
    StartState start;
    start.standardOutput = HandleTarget::File;
    Start(start);
    BindChannel(Program.consoleOut, "");
    OpenForOutput(Program.consoleOut);
    WriteString(Program.consoleOut, "line");
    EndLine(Program.consoleOut);
    EXPECT_EQ(Pc.dos.consoleWrites, 0u);
    CloseChannel(Program.consoleOut);
    EXPECT_EQ(StandardOutput(), "line\r\n");
    EXPECT_EQ(CharAt(1, 1), ' ');  // a file is not the screen
}

TEST_F(TextChannelTest, FailedOperationsRaiseTheRunTimeErrorReport) {
    struct Case {
        const char* what;
        void (*statement)();
        int status;
        const char* report;  // how the report begins
    };
    const Case cases[] = {
        {"write on a channel never opened", [] { WriteString(Program.consoleOut, "x"); }, 105, "Runtime error 105 at "},
        {"close of a channel never opened", [] { CloseChannel(Program.consoleOut); }, 103, "Runtime error 103 at "},
        {"a failing DOS write",
         [] {
             Pc.dos.failWriteAt = 1;
             Pc.dos.failWriteError = 29;
             BindChannel(Program.consoleOut, "");
             OpenForOutput(Program.consoleOut);
             WriteString(Program.consoleOut, "x");
             EndWrite(Program.consoleOut);
         },
         29, "Runtime error 029 at "},
    };
    const std::regex report("Runtime error [0-9]{3} at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n");
    for (const Case& c : cases) {
        Start();
        c.statement();
        EXPECT_EQ(ExitStatusOf([] { CheckIO(); }), c.status) << c.what;
        EXPECT_TRUE(std::regex_match(StandardError(), report)) << StandardError();
        EXPECT_EQ(StandardError().rfind(c.report, 0), 0u) << c.what << ": " << StandardError();
    }
}

TEST_F(TextChannelTest, CheckIOWithNothingPendingGoesOn) {
    BindChannel(Program.consoleOut, "");
    OpenForOutput(Program.consoleOut);
    CheckIO();
    WriteString(Program.consoleOut, "ok");
    EndWrite(Program.consoleOut);
    CheckIO();
    EXPECT_EQ(StandardOutput(), "ok");
}

TEST_F(TextChannelTest, ReportNamesTheModuleAndLineOfTheFailingStatement) {
    const auto here = CodePlace::current();
    const std::string address = FormatCodeAddress(here);
    char line[5];
    std::snprintf(line, sizeof line, "%04X", static_cast<unsigned>(here.line()));
    EXPECT_EQ(address, std::string("FFFF:") + line);  // a test file is no module of the program
}

// CheckIO() without an argument reports the statement that called it, not a
// line inside the run-time: the default argument is the caller's place.
TEST_F(TextChannelTest, CheckIOReportsTheLineThatCalledIt) {
    WriteString(Program.consoleOut, "x");  // never opened: 105 pending
    static std::uint_least32_t calledAt = 0;
    EXPECT_EQ(ExitStatusOf([] { calledAt = CodePlace::current().line(); CheckIO(); }), 105);
    char expected[48];
    std::snprintf(expected, sizeof expected, "Runtime error 105 at FFFF:%04X.\r\n", static_cast<unsigned>(calledAt & 0xFFFF));
    EXPECT_EQ(StandardError(), expected);
}
