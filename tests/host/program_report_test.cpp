// The terminal front end's end of a run: the terminal is given back first,
// then the program's run-time error report follows on standard error with
// Unix line ends. The report comes from a real run of the program whose
// first DOS write fails, as the sim can make it fail.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "host/program_report.h"
#include "host/headless_run.h"

namespace {

std::FILE* Errors = nullptr;
long WrittenWhenGivenBack = -1;

void RecordGivingBack() { WrittenWhenGivenBack = std::ftell(Errors); }

std::string ContentsOf(std::FILE* file) {
    std::rewind(file);
    std::string text;
    char buffer[256];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, got);
    return text;
}

}  // namespace

TEST(ProgramReport, FollowsTheTerminalGivenBackWithUnixLineEnds) {
    host::SimSetup setup;
    setup.keys = *host::ParseScript("Esc");
    setup.failWriteAt = 1;  // the capture's first line: run-time error 29 in viewer/capture.cpp
    setup.failWriteError = 29;
    const host::SimRun run = host::RunSimulation(setup);
    ASSERT_EQ(run.status, 29);

    Errors = std::tmpfile();
    ASSERT_NE(Errors, nullptr);
    WrittenWhenGivenBack = -1;
    host::HandBackAndReport(RecordGivingBack, Errors);
    const std::string text = ContentsOf(Errors);
    std::fclose(Errors);

    EXPECT_EQ(WrittenWhenGivenBack, 0);  // nothing was written before the terminal was back
    EXPECT_EQ(text.rfind("Runtime error 029 at 0001:", 0), 0u) << text;
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), ".\n") << text;  // CR LF became LF
    EXPECT_EQ(text.find('\r'), std::string::npos);
}

TEST(ProgramReport, OnlyCrLfPairsLoseTheirCr) {
    EXPECT_EQ(host::ProgramErrorText({'a', '\r', '\n', 'b', '\r', 'c', '\n', '\r'}), "a\nb\rc\n\r");
    EXPECT_EQ(host::ProgramErrorText({}), "");
}
