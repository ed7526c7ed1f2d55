// korvandel-sim's clock on its command line: --speed, the state line's
// clock= and --monitor, run as a process.
#include <gtest/gtest.h>

#include "tests/host/shell.h"
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

struct SimResult {
    int status;
    std::string output;
};

SimResult RunSim(const std::string& arguments) {
    SimResult result;
    result.status = Shell(std::string(KORVANDEL_SIM) + " " + arguments + " 2>/dev/null", &result.output);
    return result;
}

TEST(SimClock, TheStateLineEndsWithTheMachinesTime) {
    // On the instant machine only the wait for the second key takes time.
    const SimResult waited = RunSim("--speed instant --keys 'Down Down@+1000 Esc'");
    EXPECT_EQ(waited.status, 255);
    EXPECT_EQ(waited.output, "mode=3 rows=25 cursor=1,1 shape=06,07 dac=default clock=1000000\n");
    // On the default machine the capture alone takes seconds.
    const SimResult standard = RunSim("--keys Esc");
    const auto at = standard.output.rfind(" clock=");
    ASSERT_NE(at, std::string::npos) << standard.output;
    EXPECT_GT(std::stoull(standard.output.substr(at + 7)), 2'000'000u) << standard.output;
    EXPECT_EQ(RunSim("--speed 386 --keys Esc").output, standard.output);
}

TEST(SimClock, AnUnknownSpeedIsAUsageError) {
    EXPECT_EQ(RunSim("--speed pentium --keys Esc").status, 64);
    EXPECT_EQ(RunSim("--speed").status, 64);
}

TEST(SimClock, MonitorFramesAreAppended) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("korvandel-monitor-" + std::to_string(getpid()));
    std::filesystem::remove(file);
    RunSim("--keys 'PgDn Esc@+500' --monitor " + file.string());
    const auto once = std::filesystem::file_size(file);
    // The start screen, the first screen, Page Down's steps at 70 a second, the screen put back.
    EXPECT_EQ(once % 4000, 0u);
    EXPECT_GE(once / 4000, 6u);
    EXPECT_LE(once / 4000, 12u);
    // The second run starts on the screen the first one ended on: that frame is not written again.
    RunSim("--keys 'PgDn Esc@+500' --monitor " + file.string());
    EXPECT_EQ(std::filesystem::file_size(file), 2 * once - 4000);
    std::filesystem::remove(file);
}

}  // namespace
