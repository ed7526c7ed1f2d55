// korvandel taking the terminal and giving it back, on a pseudo-terminal of
// the test's own (pty_terminal.h): a signal at any moment from exec to the
// first screen gives the terminal back whole; a terminal that ignores the
// alternate screen keeps no frame after leaving; the wheel's alternate
// scroll is asked of xterm's kind only; a size nobody reports is neither
// taken whole from a huge description nor named in the notice; Ctrl-Z
// gives the terminal back while korvandel is stopped.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <string>
#include <thread>

#include "pty_terminal.h"
#include "sim_screen.h"

namespace {

namespace fs = std::filesystem;
using namespace pty_terminal;
using sim_screen::SimScreen;

// What xterm's description sends for the keypad's transmit mode and back.
constexpr std::string_view KeypadTransmit = "\x1b[?1h";
constexpr std::string_view KeypadLocal = "\x1b[?1l";
constexpr std::string_view AlternateScrollOn = "\x1b[?1007h";
constexpr std::string_view AlternateScrollOff = "\x1b[?1007l";

// Whether the last keypad mode `output` set is the transmit mode.
bool KeypadTransmitting(const std::string& output) {
    const std::size_t on = output.rfind(KeypadTransmit);
    const std::size_t off = output.rfind(KeypadLocal);
    return on != std::string::npos && (off == std::string::npos || on > off);
}

// --- A signal at any moment of the start ------------------------------------

struct SignalCase {
    int number;
    const char* name;
};

// The four signals korvandel ends on, and two that it dies by.
constexpr SignalCase StartSignals[] = {{SIGTERM, "TERM"}, {SIGHUP, "HUP"},   {SIGINT, "INT"},
                                       {SIGQUIT, "QUIT"}, {SIGSEGV, "SEGV"}, {SIGABRT, "ABRT"}};
constexpr int TrialsPerSignal = 40;
// From the fork to a little after the first screen (some 5 ms on an idle
// machine, 17 ms under AddressSanitizer).
constexpr auto LatestSignal = std::chrono::microseconds(AddressSanitized ? 40'000 : 12'000);

// Whichever moment the signal comes at (before the handlers, before the
// first byte, amid the first frame's write, after it), the terminal's modes
// are the shell's again, the alternate screen is left, the keypad is
// local and the cursor shown.
TEST(SignalAtStart, AtAnyMomentGivesTheTerminalBackWhole) {
    std::mt19937 random(20261224);
    std::uniform_int_distribution<long> moment(0, LatestSignal.count());
    int trial = 0, drawn = 0;
    for (int round = 0; round < TrialsPerSignal; ++round)
        for (const SignalCase& signal : StartSignals) {
            ++trial;
            const auto delay = std::chrono::microseconds(moment(random));
            PtyTerminal terminal(Korvandel, PtyOptions{});
            ASSERT_GT(terminal.Pid(), 0);
            std::this_thread::sleep_for(delay);
            ASSERT_EQ(kill(terminal.Pid(), signal.number), 0);
            const auto status = terminal.WaitStatus();
            ASSERT_TRUE(status.has_value()) << "trial " << trial << ": still running";
            const std::string where = "trial " + std::to_string(trial) + ", SIG" + signal.name + " after " +
                                      std::to_string(delay.count()) + " us";
            EXPECT_TRUE(terminal.WaitFor([&] { return !terminal.AlternateScreen() && terminal.CursorVisible(); }))
                << where << "\n" << terminal.Output();
            const termios modes = terminal.Modes(), start = terminal.StartModes();
            EXPECT_TRUE(pty_terminal::SameModes(modes, start))
                << where << std::hex << ": lflag " << modes.c_lflag << " (was " << start.c_lflag << "), iflag "
                << modes.c_iflag << " (was " << start.c_iflag << ")\n" << terminal.Output();
            EXPECT_FALSE(KeypadTransmitting(terminal.Output())) << where;
            if (!terminal.Output().empty()) ++drawn;
            if (HasFailure()) return;
        }
    // The moments must reach into the drawing, or the test shows nothing.
    RecordProperty("trials_with_output", std::to_string(drawn));
    EXPECT_GT(drawn, 0);
    EXPECT_LT(drawn, trial);
}

// --- A terminal without an alternate screen ---------------------------------

// The screen is cleared before the alternate screen is left: where the
// terminal ignores it, no frame stays under the shell's prompt.
TEST(NoAlternateScreen, LeavingLeavesNoFrame) {
    PtyOptions options;
    options.alternateScreen = false;
    PtyTerminal terminal(Korvandel, options);
    ASSERT_GT(terminal.Pid(), 0);
    ASSERT_TRUE(terminal.WaitForScreen(SimScreen(""))) << Show(terminal.Screen());
    EXPECT_TRUE(LeavesWithEsc(terminal));
    EXPECT_TRUE(terminal.WaitFor([&] { return terminal.Screen().empty(); })) << Show(terminal.Screen());
}

// --- The wheel ----------------------------------------------------------------

struct ScrollCase {
    const char* type;
    bool asked;  // whether alternate scroll is turned on
};

class AlternateScroll : public ::testing::TestWithParam<ScrollCase> {};

// On with the first screen where the description's alternate screen is
// xterm's (mode 1049), off again on leaving; never sent to another kind.
TEST_P(AlternateScroll, IsOnWhileShownWhereTheTerminalIsXtermsKind) {
    PtyOptions options;
    options.environment = {std::string("TERM=") + GetParam().type};
    PtyTerminal terminal(Korvandel, options);
    ASSERT_GT(terminal.Pid(), 0);
    ASSERT_TRUE(terminal.WaitFor([&] { return terminal.Screen().size() > 1; })) << Show(terminal.Screen());
    const std::string shown = terminal.Output();
    terminal.Type(EscKey);
    const auto status = terminal.WaitStatus();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(terminal.WaitFor([&] { return !terminal.AlternateScreen() || !GetParam().asked; }));
    const std::string all = terminal.Output();
    EXPECT_EQ(shown.find(AlternateScrollOn) != std::string::npos, GetParam().asked) << shown;
    EXPECT_EQ(all.find(AlternateScrollOff, shown.size()) != std::string::npos, GetParam().asked);
    if (GetParam().asked) {
        EXPECT_LT(all.rfind(AlternateScrollOn), all.rfind(AlternateScrollOff));
    }
}

INSTANTIATE_TEST_SUITE_P(Types, AlternateScroll,
                         ::testing::Values(ScrollCase{"xterm-256color", true}, ScrollCase{"xterm", true},
                                           ScrollCase{"screen", true}, ScrollCase{"linux", false},
                                           ScrollCase{"vt100", false}, ScrollCase{"rxvt", false}),
                         [](const auto& info) {
                             std::string name = info.param.type;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

// --- A size nobody reports ----------------------------------------------------

// A private terminfo directory with `entry` compiled into it.
class Descriptions {
  public:
    explicit Descriptions(const std::string& entry)
        : folder_(fs::temp_directory_path() / ("korvandel-terminfo-" + std::to_string(getpid()))) {
        fs::create_directories(folder_);
        const fs::path source = folder_ / "entry.src";
        std::ofstream(source) << entry;
        const std::string command = "tic -x -o '" + folder_.string() + "' '" + source.string() + "' >/dev/null 2>&1";
        compiled_ = std::system(command.c_str()) == 0;
    }
    ~Descriptions() { fs::remove_all(folder_); }
    Descriptions(const Descriptions&) = delete;
    Descriptions& operator=(const Descriptions&) = delete;
    bool Compiled() const { return compiled_; }
    std::string Folder() const { return folder_.string(); }

  private:
    fs::path folder_;
    bool compiled_ = false;
};

constexpr rlim_t LimitedAddressSpace = AddressSanitized ? RLIM_INFINITY : rlim_t{1} << 30;

// A terminal that reports 0x0, with no LINES or COLUMNS: the description's
// lines# and cols# are taken, capped as LINES and COLUMNS are, so that a
// huge one costs no more than a large terminal; korvandel runs and leaves.
TEST(UnknownSize, AHugeDescriptionIsCapped) {
    const Descriptions descriptions("korvandel-huge|huge,\n\tlines#30000, cols#30000, use=xterm-256color,\n");
    ASSERT_TRUE(descriptions.Compiled());
    PtyOptions options;
    options.sizeKnown = false;
    options.addressSpace = LimitedAddressSpace;
    options.environment = {"TERM=korvandel-huge", "TERMINFO=" + descriptions.Folder()};
    PtyTerminal terminal(Korvandel, options);
    ASSERT_GT(terminal.Pid(), 0);
    ASSERT_TRUE(terminal.WaitFor([&] { return terminal.AlternateScreen(); }));
    EXPECT_TRUE(LeavesWithEsc(terminal));
    // No cursor address beyond 500 rows or 1000 columns, the most any size is taken as.
    const std::string output = terminal.Output();
    const std::regex address("\x1b\\[([0-9]+);([0-9]+)H");
    int addresses = 0;
    for (auto match = std::sregex_iterator(output.begin(), output.end(), address); match != std::sregex_iterator();
         ++match, ++addresses) {
        EXPECT_LE(std::stoi((*match)[1]), 500) << match->str(0);
        EXPECT_LE(std::stoi((*match)[2]), 1000) << match->str(0);
    }
    EXPECT_GT(addresses, 0);
}

// With 0x0 and a description too small for the screen, the notice says the
// size is not known instead of naming the description's as the terminal's.
// It names the 80x23 the frame needs, its two empty rows left out.
TEST(UnknownSize, TheNoticeNamesNoSizeNobodyReported) {
    const Descriptions descriptions("korvandel-small|small,\n\tlines#20, cols#70, use=xterm-256color,\n");
    ASSERT_TRUE(descriptions.Compiled());
    PtyOptions options;
    options.sizeKnown = false;
    options.environment = {"TERM=korvandel-small", "TERMINFO=" + descriptions.Folder()};
    PtyTerminal terminal(Korvandel, options);
    ASSERT_GT(terminal.Pid(), 0);
    ASSERT_TRUE(terminal.WaitFor([&] { return terminal.Output().find("80x23") != std::string::npos; }))
        << Show(terminal.Screen());
    terminal.Type(EscKey);
    const auto status = terminal.WaitStatus();
    ASSERT_TRUE(status.has_value());
    const std::string output = terminal.Output();
    EXPECT_NE(output.find("Please enlarge the terminal to at least 80x23 (its size is unknown)"), std::string::npos) << output;
    EXPECT_EQ(output.find("70x20"), std::string::npos) << output;
}

// --- Ctrl-Z -----------------------------------------------------------------

// Stopped by SIGTSTP, korvandel has given the terminal back first (the
// shell's modes, the main screen, the cursor); continued, it takes it again.
TEST(StoppedByTheKeyboard, GivesTheTerminalBackWhileStopped) {
    PtyTerminal terminal(Korvandel, PtyOptions{});
    ASSERT_GT(terminal.Pid(), 0);
    const Rows first = SimScreen("");
    ASSERT_TRUE(terminal.WaitForScreen(first)) << Show(terminal.Screen());
    ASSERT_EQ(kill(terminal.Pid(), SIGTSTP), 0);
    ASSERT_TRUE(terminal.WaitUntilStopped());
    EXPECT_TRUE(terminal.WaitFor([&] { return !terminal.AlternateScreen() && terminal.CursorVisible(); }));
    EXPECT_TRUE(pty_terminal::SameModes(terminal.Modes(), terminal.StartModes()));
    EXPECT_FALSE(KeypadTransmitting(terminal.Output()));
    ASSERT_EQ(kill(terminal.Pid(), SIGCONT), 0);
    EXPECT_TRUE(terminal.WaitForScreen(first)) << Show(terminal.Screen());
    EXPECT_TRUE(terminal.AlternateScreen());
    EXPECT_TRUE(KeypadTransmitting(terminal.Output()));
    EXPECT_TRUE(LeavesWithEsc(terminal));
}

}  // namespace
