// korvandel's command line: the options it takes, the words it prints instead
// of a run, and the refusal of anything else with status 2.
#include "host/command_line.h"
#include "tests/host/shell.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct ParseCase {
    std::vector<std::string> arguments;
    host::CommandAction action;
    std::string profile;  // for a run
};

TEST(CommandLine, ReadsEveryOptionAndRefusesTheRest) {
    using enum host::CommandAction;
    const ParseCase cases[] = {
        {{}, Run, "386"},
        {{"--speed", "286"}, Run, "286"},
        {{"--speed", "486"}, Run, "486"},
        {{"--speed=instant"}, Run, "instant"},
        {{"--speed", "286", "--speed", "486"}, Run, "486"},
        {{"--help"}, ShowHelp, ""},
        {{"--speed", "286", "--help"}, ShowHelp, ""},
        {{"--version"}, ShowVersion, ""},
        {{"--print"}, Print, "386"},
        {{"--print", "--plain"}, Print, "386"},
        {{"--plain", "--print"}, Print, "386"},
        {{"--print", "--speed", "486"}, Print, "486"},
        {{"--print", "--help"}, ShowHelp, ""},
        {{"--plain"}, Refuse, ""},
        {{"--speed", "286", "--plain"}, Refuse, ""},
        {{"--speed"}, Refuse, ""},
        {{"--speed", "pentium"}, Refuse, ""},
        {{"--speed", "Instant"}, Refuse, ""},
        {{"--speed="}, Refuse, ""},
        {{"--fast"}, Refuse, ""},
        {{"386"}, Refuse, ""},
        {{"-h"}, Refuse, ""},
        {{"--help", "--bogus"}, ShowHelp, ""},
        {{"--bogus", "--help"}, Refuse, ""},
        {{"--png", "out.png"}, WritePng, ""},
        {{"--png=out.png", "--frame"}, WritePng, ""},
        {{"--frame", "--png", "out.png"}, WritePng, ""},
        {{"--png"}, Refuse, ""},
        {{"--frame"}, Refuse, ""},
        {{"--png", "out.png", "--help"}, ShowHelp, ""},
        {{"--print", "--png", "out.png"}, Refuse, ""},
    };
    for (const ParseCase& test : cases) {
        std::string line;
        for (const std::string& argument : test.arguments) line += argument + " ";
        const host::CommandLine command = host::ParseCommandLine(test.arguments);
        EXPECT_EQ(command.action, test.action) << line;
        if (test.action == Run || test.action == Print) {
            EXPECT_EQ(command.profile.name, test.profile) << line;
        }
        if (test.action == Refuse) {
            EXPECT_FALSE(command.error.empty()) << line;
        }
    }
}

TEST(CommandLine, RefusalNamesWhatWasWrong) {
    EXPECT_EQ(host::ParseCommandLine(std::vector<std::string>{"--speed", "pentium"}).error,
              "no machine is called \"pentium\"");
    EXPECT_EQ(host::ParseCommandLine(std::vector<std::string>{"--fast"}).error, "unknown option \"--fast\"");
    EXPECT_EQ(host::ParseCommandLine(std::vector<std::string>{"--plain"}).error, "option --plain goes with --print");
}

TEST(CommandLine, PlainOnlyWhenAsked) {
    EXPECT_FALSE(host::ParseCommandLine(std::vector<std::string>{"--print"}).plain);
    EXPECT_TRUE(host::ParseCommandLine(std::vector<std::string>{"--print", "--plain"}).plain);
}

TEST(CommandLine, PngTakesItsFileAndFrame) {
    const host::CommandLine document = host::ParseCommandLine(std::vector<std::string>{"--png", "a.png"});
    EXPECT_EQ(document.pngPath, "a.png");
    EXPECT_FALSE(document.pngFrame);
    const host::CommandLine frame = host::ParseCommandLine(std::vector<std::string>{"--frame", "--png=b.png"});
    EXPECT_EQ(frame.pngPath, "b.png");
    EXPECT_TRUE(frame.pngFrame);
    EXPECT_EQ(host::ParseCommandLine(std::vector<std::string>{"--frame"}).error, "option --frame goes with --png FILE");
}

TEST(CommandLine, HelpListsTheOptionsAndEveryMachine) {
    const std::string help = host::HelpText();
    EXPECT_EQ(help.rfind("usage: korvandel [--speed NAME] [--print [--plain]] [--png FILE [--frame]] [--help] [--version]\n", 0),
              0u)
        << help;
    for (const char* word : {"--speed NAME", "--png FILE", "--frame", "--help", "--version", "  286 ", "  386 ", "  486 ", "  instant "})
        EXPECT_NE(help.find(word), std::string::npos) << word << "\n" << help;
    const auto defaultMark = help.find("(the default)");
    ASSERT_NE(defaultMark, std::string::npos) << help;
    const auto lineStart = help.rfind('\n', defaultMark) + 1;
    EXPECT_EQ(help.substr(lineStart, 6), "  386 ") << help;
}

TEST(CommandLine, VersionIsTheProjects) { EXPECT_EQ(host::VersionText(), "korvandel 0.9.0\n"); }

struct ProcessResult {
    int status;
    std::string output;  // what it wrote on the stream asked for
};

enum class Stream { Output, Error };

ProcessResult RunKorvandel(const std::string& arguments, Stream stream) {
    const std::string command = std::string(KORVANDEL_TERMINAL) + " " + arguments + " </dev/null" +
                                (stream == Stream::Output ? " 2>/dev/null" : " 2>&1 >/dev/null");
    ProcessResult result;
    result.status = Shell(command, &result.output);
    return result;
}

TEST(CommandLine, KorvandelAnswersWithoutATerminal) {
    const ProcessResult help = RunKorvandel("--help", Stream::Output);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.output, host::HelpText());

    const ProcessResult version = RunKorvandel("--version", Stream::Output);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, "korvandel 0.9.0\n");

    const ProcessResult unknown = RunKorvandel("--speed pentium", Stream::Error);
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.output,
              "korvandel: no machine is called \"pentium\"\n"
              "usage: korvandel [--speed NAME] [--print [--plain]] [--png FILE [--frame]] [--help] [--version]\n");

    // A good command line goes on to need the terminal, as before.
    EXPECT_EQ(RunKorvandel("--speed pentium", Stream::Output).output, "");
    const ProcessResult run = RunKorvandel("--speed 486", Stream::Error);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "korvandel: standard input is not a terminal\n");
}

}  // namespace
