// korvandel-sim's command line: what ParseSimOptions takes and refuses, and
// how the program ends when it is refused or cannot write what it was asked to.
#include <gtest/gtest.h>

#include "tests/host/shell.h"
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/sim/options.h"

namespace {

std::optional<host::SimOptions> Parse(std::vector<std::string> arguments) { return host::ParseSimOptions(arguments); }

struct SimResult {
    int status;
    std::string output;  // standard output and standard error together
};

SimResult RunSim(const std::string& arguments) {
    SimResult result;
    result.status = Shell(std::string(KORVANDEL_SIM) + " " + arguments + " 2>&1", &result.output);
    return result;
}

}  // namespace

TEST(SimOptions, MalformedOrOutOfRangeValuesAreRefused) {
    const std::vector<std::vector<std::string>> refused = {
        {"--mode", "256"},        {"--mode", "-1"},          {"--mode", "3x"},         {"--mode", ""},
        {"--cursor", "0,1"},      {"--cursor", "81,1"},      {"--cursor", "1,51"},     {"--cursor", "1"},
        {"--cursor", "1,2,3"},    {"--attr", "100"},         {"--attr", "g"},          {"--memory", "1048577"},
        {"--fail-write", "0"},    {"--fail-write", "1:0"},   {"--fail-write", "1:256"}, {"--fail-write", "x"},
        {"--keys", "Esc Bogus"},  {"--keys", "Esc@x"},       {"--speed", "pentium"},   {"--frames"},
        {"--mode"},               {"--unknown"},             {"Esc"},
    };
    for (const auto& arguments : refused) {
        std::string line;
        for (const std::string& word : arguments) line += word + " ";
        EXPECT_FALSE(Parse(arguments).has_value()) << line;
    }
}

TEST(SimOptions, ValuesAtTheirLimitsAreTaken) {
    const auto options = Parse({"--mode", "7", "--cursor", "80,50", "--attr", "1F", "--memory", "1048576",
                                "--fail-write", "3:29", "--keys", "Down Esc", "--frames", "f.bin", "--redirect"});
    ASSERT_TRUE(options.has_value());
    const pc::StartState& start = options->setup.start;
    EXPECT_EQ(start.mode, 7);
    EXPECT_EQ(start.cursorColumn, 80);
    EXPECT_EQ(start.cursorRow, 50);
    EXPECT_EQ(start.attribute, 0x1F);
    EXPECT_EQ(start.freeMemory, 1048576u);
    EXPECT_EQ(start.standardOutput, pc::HandleTarget::File);
    EXPECT_EQ(options->setup.failWriteAt, 3u);
    EXPECT_EQ(options->setup.failWriteError, 29);
    ASSERT_EQ(options->setup.keys.size(), 2u);
    EXPECT_EQ(options->setup.keys[0].keystroke, 0x5000);  // Down: scan 50h, character 0
    EXPECT_EQ(options->setup.keys[1].keystroke, 0x011B);  // Esc
    EXPECT_EQ(options->framesPath, "f.bin");
    // A failing write without its error number fails with DOS's write fault, 29.
    EXPECT_EQ(Parse({"--fail-write", "2"})->setup.failWriteError, 29);
}

// No arguments at all is a run with nothing asked of it: the usage too.
TEST(SimOptions, ARefusedCommandLineEndsWith64AndTheUsage) {
    for (const char* arguments : {"--mode 300 --keys Esc", "--bogus", "--keys", ""}) {
        const SimResult run = RunSim(arguments);
        EXPECT_EQ(run.status, 64) << arguments;
        EXPECT_EQ(run.output.rfind("usage: korvandel-sim ", 0), 0u) << arguments << ": " << run.output;
    }
}

// A file the run was asked for and could not write ends it with 74 and its
// name, never with the program's own 255, which would read as success.
TEST(SimOptions, AFileThatCannotBeWrittenEndsWith74) {
    for (const char* option : {"--frames", "--pages", "--stdout", "--export", "--monitor"}) {
        for (const char* path : {"/dev/full", "/nonexistent-directory/file"}) {
            const SimResult run = RunSim(std::string(option) + " " + path + " --keys Esc");
            EXPECT_EQ(run.status, 74) << option << " " << path;
            EXPECT_NE(run.output.find(std::string("korvandel-sim: cannot write \"") + path + "\"\n"), std::string::npos)
                << option << " " << path << ": " << run.output;
        }
    }
    EXPECT_EQ(RunSim("--frames /dev/null --keys Esc").status, 255);  // written: the program's status
}
