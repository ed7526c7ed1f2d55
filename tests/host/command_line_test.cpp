// korvandel's command line: the options it takes, the words it prints instead
// of a run, and the refusal of anything else with status 2.
#include "host/command_line.h"
#include "tests/host/shell.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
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
        {{"-h"}, ShowHelp, ""},
        {{"-V"}, ShowVersion, ""},
        {{"--print", "-h"}, ShowHelp, ""},
        {{"-hV"}, Refuse, ""},
        {{"-help"}, Refuse, ""},
        {{"-v"}, Refuse, ""},
        {{"--"}, Run, "386"},
        {{"--speed", "486", "--"}, Run, "486"},
        {{"--print", "--"}, Print, "386"},
        {{"--", "--help"}, Refuse, ""},
        {{"--", "--"}, Refuse, ""},
        {{"--", "notes.txt"}, Refuse, ""},
        {{"--help", "--bogus"}, ShowHelp, ""},
        {{"--bogus", "--help"}, Refuse, ""},
        {{"--png", "out.png"}, WritePng, ""},
        {{"--png=out.png", "--frame"}, WritePng, ""},
        {{"--frame", "--png", "out.png"}, WritePng, ""},
        {{"--png"}, Refuse, ""},
        {{"--png", ""}, Refuse, ""},
        {{"--png="}, Refuse, ""},
        {{"--print", "--png="}, Refuse, ""},
        {{"--png", "", "--frame"}, Refuse, ""},
        {{"--png", "--frame"}, WritePng, ""},  // a file called "--frame", as --png FILE reads it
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
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--speed", "pentium"}, "no machine is called \"pentium\""},
        {{"--fast"}, "unknown option \"--fast\""},
        {{"--plain"}, "option --plain goes with --print"},
        {{"--png"}, "option --png needs a file's name"},
        {{"--png="}, "option --png needs a file's name, not an empty one"},
        {{"--png", "", "--frame"}, "option --png needs a file's name, not an empty one"},
        {{"--", "notes.txt"}, "unexpected argument \"notes.txt\""},
        // What the user typed stays one line, and can say nothing to the terminal.
        {{"--speed", "a\nb"}, "no machine is called \"a\\nb\""},
        {{"--x\x1b[2J"}, "unknown option \"--x\\x1B[2J\""},
    };
    for (const auto& [arguments, error] : cases) EXPECT_EQ(host::ParseCommandLine(arguments).error, error) << error;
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

// The help as a person reads it in an 80-column terminal: its columns, the
// keys, the machines, where to read more.
TEST(CommandLine, HelpIsThisText) {
    EXPECT_EQ(host::HelpText(),
              "usage: korvandel [--speed NAME] [--print [--plain] | --png FILE [--frame]]\n"
              "       korvandel --help | --version\n"
              "The interview in this terminal, on a model of an MS-DOS PC with a colour VGA.\n"
              "\n"
              "  --speed NAME    the machine to model: how fast the scrolling runs (see below)\n"
              "  --print         write the interview to standard output, with colours, and exit\n"
              "  --plain         with --print: without colours\n"
              "  --png FILE      write the document to a PNG file, as the VGA showed it\n"
              "  --frame         with --png: the first screen (720x400) instead of the document\n"
              "  -h, --help      show this help and exit\n"
              "  -V, --version   show the version and exit\n"
              "\n"
              "Keys:\n"
              "  Down, Up        one row down or up\n"
              "  Page Down, Up   21 rows down or up, row by row\n"
              "  End, Home       to the bottom or the top, row by row\n"
              "  any key         stops a scroll on its way (and then acts)\n"
              "  Esc             leave\n"
              "\n"
              "Machines for --speed (End, Home, Page Up and Page Down scroll as fast as the\n"
              "machine could redraw; any key stops them):\n"
              "  286             286 at 12 MHz, 8-bit ISA VGA\n"
              "  386             386DX at 33 MHz, 16-bit ISA VGA (the default)\n"
              "  486             486DX2 at 66 MHz, VESA local-bus VGA\n"
              "  instant         no cost at all: everything at once\n"
              "\n"
              "With NO_COLOR set and not empty, the screen and --print use no colours.\n"
              "To search the text: korvandel --print | less -R\n"
              "The manual: man korvandel (in the source tree: man -l man/korvandel.1)\n");
}

TEST(CommandLine, HelpFitsEightyColumns) {
    const std::string help = host::HelpText();
    for (std::size_t start = 0, end; (end = help.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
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
    for (const char* option : {"--help", "-h"}) {
        const ProcessResult help = RunKorvandel(option, Stream::Output);
        EXPECT_EQ(help.status, 0) << option;
        EXPECT_EQ(help.output, host::HelpText()) << option;
    }
    for (const char* option : {"--version", "-V"}) {
        const ProcessResult version = RunKorvandel(option, Stream::Output);
        EXPECT_EQ(version.status, 0) << option;
        EXPECT_EQ(version.output, "korvandel 0.9.0\n") << option;
    }

    const ProcessResult unknown = RunKorvandel("--speed pentium", Stream::Error);
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.output,
              "korvandel: no machine is called \"pentium\"\n"
              "usage: korvandel [--speed NAME] [--print [--plain] | --png FILE [--frame]]\n"
              "       korvandel --help | --version\n");

    // A good command line goes on to need the terminal, as before.
    EXPECT_EQ(RunKorvandel("--speed pentium", Stream::Output).output, "");
    const ProcessResult run = RunKorvandel("--speed 486", Stream::Error);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "korvandel: standard input is not a terminal\n");
}

// korvandel with `arguments`, SIGPIPE ignored, its standard output a pipe
// whose reading end is closed: the status, and what it wrote to standard error.
ProcessResult RunIntoClosedPipe(const std::vector<const char*>& arguments) {
    int output[2], error[2];
    if (pipe(output) != 0 || pipe(error) != 0) return {-1, "no pipe"};
    close(output[0]);
    const pid_t child = fork();
    if (child == 0) {
        std::signal(SIGPIPE, SIG_IGN);  // stays ignored across exec
        dup2(output[1], STDOUT_FILENO);
        dup2(error[1], STDERR_FILENO);
        close(error[0]);
        std::vector<char*> argv = {const_cast<char*>(KORVANDEL_TERMINAL)};
        for (const char* argument : arguments) argv.push_back(const_cast<char*>(argument));
        argv.push_back(nullptr);
        execv(KORVANDEL_TERMINAL, argv.data());
        _exit(127);
    }
    close(output[1]);
    close(error[1]);
    ProcessResult result{-1, ""};
    char buffer[256];
    for (ssize_t got; (got = read(error[0], buffer, sizeof buffer)) > 0;) result.output.append(buffer, static_cast<std::size_t>(got));
    close(error[0]);
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) result.status = WEXITSTATUS(status);
    return result;
}

// What cannot be written whole is an error, as for --print: a full disk, or
// a reader gone (with SIGPIPE ignored, the write fails with EPIPE).
TEST(CommandLine, HelpAndVersionThatCannotBeWrittenEndWithOne) {
    for (const char* option : {"--help", "--version", "-h", "-V"}) {
        ProcessResult full;
        full.status = Shell(std::string(KORVANDEL_TERMINAL) + " " + option + " </dev/null 2>&1 >/dev/full", &full.output);
        EXPECT_EQ(full.status, 1) << option;
        EXPECT_EQ(full.output, "korvandel: standard output: No space left on device\n") << option;
        const ProcessResult closed = RunIntoClosedPipe({option});
        EXPECT_EQ(closed.status, 1) << option;
        EXPECT_EQ(closed.output, "korvandel: standard output: Broken pipe\n") << option;
    }
}

}  // namespace
