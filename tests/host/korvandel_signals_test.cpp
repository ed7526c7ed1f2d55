// korvandel and the signals that reach it, on a pseudo-terminal of the
// test's own (pty_terminal.h): stopped and continued, ended from outside
// while its output is blocked or its input floods, killed by a signal it
// does not catch; and the size it takes when LINES and COLUMNS say another.
// What the screen must show comes from the model run headless with the same keys.
#include <gtest/gtest.h>
#include <sys/syscall.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>

#include "pty_terminal.h"
#include "sim_screen.h"

namespace {

using namespace pty_terminal;
using sim_screen::SimScreen;

constexpr int Rows25 = 25;
constexpr int SignalStatusBase = 128;
// What xterm's description sends to take the keypad out of application mode.
constexpr std::string_view KeypadLocal = "\x1b[?1l\x1b>";

bool Raw(const termios& modes) { return (modes.c_lflag & (ICANON | ECHO)) == 0; }

// Output that keeps korvandel writing: the window runs to the end and back,
// and every size change repaints the whole screen.
void KeepDrawing(PtyTerminal& terminal, int step) {
    terminal.TypeWhatFits(step % 2 == 0 ? EndKey : HomeKey);
    terminal.Resize(Rows25 + step % 2, Columns + step % 2);
}

// Until korvandel has sat in write() for a while: the terminal's buffer is full.
bool BlockOutput(PtyTerminal& terminal) {
    constexpr int Attempts = 500;
    constexpr int ChecksInWrite = 5;
    terminal.SetReading(false);
    int inWrite = 0;
    for (int step = 0; step < Attempts && inWrite < ChecksInWrite; ++step) {
        if (pty_terminal::BlockingSystemCall(terminal.Pid()) == SYS_write) {
            ++inWrite;
        } else {
            inWrite = 0;
            KeepDrawing(terminal, step);
        }
        std::this_thread::sleep_for(pty_terminal::PollInterval);
    }
    return inWrite == ChecksInWrite;
}

std::string SignalName(int number) { return sigabbrev_np(number); }

// --- Stopped, then continued ---------------------------------------------

class StoppedAndContinued : public ::testing::TestWithParam<int> {};

// Whatever stopped it, korvandel takes the terminal again when continued:
// the shell's cooked modes and its lines on the screen do not stay.
TEST_P(StoppedAndContinued, TakesTheTerminalAgainAndRepaintsItWhole) {
    PtyTerminal terminal(Korvandel, PtyOptions{});
    ASSERT_GT(terminal.Pid(), 0);
    const Rows first = SimScreen("");
    ASSERT_TRUE(terminal.WaitForScreen(first)) << Show(terminal.Screen());
    ASSERT_TRUE(Raw(terminal.Modes()));

    ASSERT_EQ(kill(terminal.Pid(), GetParam()), 0);
    ASSERT_TRUE(terminal.WaitUntilStopped());
    // What a shell does meanwhile: its own modes, its prompt and a line typed.
    terminal.SetModes(terminal.StartModes());
    terminal.Display("\r\n$ shell line\r\n$ ");
    ASSERT_TRUE(terminal.WaitFor([&] { return Show(terminal.Screen()).find("$ shell line") != std::string::npos; }));

    ASSERT_EQ(kill(terminal.Pid(), SIGCONT), 0);
    EXPECT_TRUE(terminal.WaitForScreen(first)) << Show(terminal.Screen());
    EXPECT_TRUE(terminal.WaitFor([&] { return Raw(terminal.Modes()); }));
    terminal.Type(DownKey);  // no Enter needed: the terminal is raw again
    EXPECT_TRUE(terminal.WaitForScreen(SimScreen("Down"))) << Show(terminal.Screen());

    EXPECT_TRUE(LeavesWithEsc(terminal));
    EXPECT_TRUE(pty_terminal::SameModes(terminal.Modes(), terminal.StartModes()));
}

INSTANTIATE_TEST_SUITE_P(BySignal, StoppedAndContinued, ::testing::Values(SIGSTOP, SIGTSTP, SIGTTIN, SIGTTOU),
                         [](const auto& info) { return SignalName(info.param); });

// --- Ended from outside while the terminal does not read ------------------

class EndedWhileOutputIsBlocked : public ::testing::TestWithParam<int> {};

// korvandel sits in write() on a terminal that stopped reading; the signal
// still ends it, with its status, and the terminal's modes come back (the
// restore bytes cannot get through a full buffer; they are not waited for).
TEST_P(EndedWhileOutputIsBlocked, EndsWith128PlusTheSignalAndTheModesBack) {
    PtyTerminal terminal(Korvandel, PtyOptions{});
    ASSERT_GT(terminal.Pid(), 0);
    ASSERT_TRUE(terminal.WaitForScreen(SimScreen(""))) << Show(terminal.Screen());
    ASSERT_TRUE(BlockOutput(terminal));

    const auto sent = std::chrono::steady_clock::now();
    ASSERT_EQ(kill(terminal.Pid(), GetParam()), 0);
    const auto status = terminal.WaitStatus();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
    ASSERT_TRUE(status.has_value()) << "still running " << terminal.Pid();
    RecordProperty("milliseconds_to_end", std::to_string(took.count()));
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == SignalStatusBase + GetParam()) << *status;
    EXPECT_TRUE(pty_terminal::SameModes(terminal.Modes(), terminal.StartModes()));
}

INSTANTIATE_TEST_SUITE_P(FromOutside, EndedWhileOutputIsBlocked, ::testing::Values(SIGTERM, SIGHUP, SIGINT, SIGQUIT),
                         [](const auto& info) { return SignalName(info.param); });

// --- A flood of input -------------------------------------------------------

// Keys as fast as the terminal takes them, from a thread of their own, until the test ends.
class Flood {
  public:
    explicit Flood(PtyTerminal& terminal) : thread_([this, &terminal] {
        const std::string keys(pty_terminal::ReadChunk, 'q');  // a key that does nothing
        while (!stop_) {
            terminal.TypeWhatFits(keys);
            std::this_thread::yield();
        }
    }) {}
    ~Flood() {
        stop_ = true;
        thread_.join();
    }

  private:
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

// Input is read in bounded batches between refreshes: a size change during
// a flood is followed, and a signal ends the run.
TEST(KeyFlood, TheScreenFollowsASizeChangeAndASignalEndsTheRun) {
    PtyTerminal terminal(Korvandel, PtyOptions{});
    ASSERT_GT(terminal.Pid(), 0);
    const Rows first = SimScreen("");
    ASSERT_TRUE(terminal.WaitForScreen(first)) << Show(terminal.Screen());
    Flood flood(terminal);

    constexpr int LargeRows = 31, LargeColumns = 100;
    terminal.Resize(LargeRows, LargeColumns);
    const int top = (LargeRows - Rows25) / 2, left = (LargeColumns - Columns) / 2;
    Rows centred(top);
    for (const std::string& row : first) centred.push_back(row.empty() ? "" : std::string(left, ' ') + row);
    EXPECT_TRUE(terminal.WaitForScreen(centred)) << Show(terminal.Screen());

    ASSERT_EQ(kill(terminal.Pid(), SIGTERM), 0);
    const auto status = terminal.WaitStatus();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == SignalStatusBase + SIGTERM) << *status;
}

// --- Fatal signals it does not catch ----------------------------------------

class FatalSignals : public ::testing::TestWithParam<int> {};

// The terminal is put back, then korvandel dies by the signal itself, so
// that its status (and core dump) stay true.
TEST_P(FatalSignals, PutTheTerminalBackAndDieByTheSameSignal) {
    PtyTerminal terminal(Korvandel, PtyOptions{});
    ASSERT_GT(terminal.Pid(), 0);
    ASSERT_TRUE(terminal.WaitForScreen(SimScreen(""))) << Show(terminal.Screen());
    ASSERT_TRUE(terminal.AlternateScreen());
    const std::size_t before = terminal.Output().size();

    ASSERT_EQ(kill(terminal.Pid(), GetParam()), 0);
    const auto status = terminal.WaitStatus();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == GetParam()) << *status;
    EXPECT_TRUE(pty_terminal::SameModes(terminal.Modes(), terminal.StartModes()));
    EXPECT_TRUE(terminal.WaitFor([&] { return !terminal.AlternateScreen(); }));
    EXPECT_TRUE(terminal.CursorVisible());
    EXPECT_NE(terminal.Output().find(KeypadLocal, before), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(NotCaught, FatalSignals,
                         ::testing::Values(SIGPIPE, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGUSR1, SIGUSR2, SIGALRM,
                                           SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS, SIGTRAP),
                         [](const auto& info) { return SignalName(info.param); });

// --- Ignored before it starts -------------------------------------------------

// Whether the process ignores (SigIgn) or catches (SigCgt) `number`, from /proc/PID/status.
bool SignalIn(pid_t pid, const std::string& field, int number) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0) return ((std::stoull(line.substr(field.size() + 1), nullptr, 16) >> (number - 1)) & 1) != 0;
    return false;
}

class IgnoredAtStart : public ::testing::TestWithParam<int> {};

// nohup, or trap "" HUP: a signal ignored when korvandel starts stays
// ignored (it arrives and nothing happens), whichever of the four that end
// it otherwise; the others are still caught.
TEST_P(IgnoredAtStart, StaysIgnored) {
    const int ignored = GetParam();
    PtyOptions options;
    options.ignoredSignals = {ignored};
    PtyTerminal terminal(Korvandel, options);
    ASSERT_GT(terminal.Pid(), 0);
    ASSERT_TRUE(terminal.WaitForScreen(SimScreen(""))) << Show(terminal.Screen());
    EXPECT_TRUE(SignalIn(terminal.Pid(), "SigIgn", ignored));
    EXPECT_FALSE(SignalIn(terminal.Pid(), "SigCgt", ignored));
    for (const int other : {SIGTERM, SIGHUP, SIGINT, SIGQUIT})
        if (other != ignored) {
            EXPECT_TRUE(SignalIn(terminal.Pid(), "SigCgt", other)) << SignalName(other);
        }

    ASSERT_EQ(kill(terminal.Pid(), ignored), 0);
    terminal.Type(DownKey);  // answered after the signal: it went by
    EXPECT_TRUE(terminal.WaitForScreen(SimScreen("Down"))) << Show(terminal.Screen());
    EXPECT_TRUE(LeavesWithEsc(terminal));
}

INSTANTIATE_TEST_SUITE_P(EndingSignals, IgnoredAtStart, ::testing::Values(SIGTERM, SIGHUP, SIGINT, SIGQUIT),
                         [](const auto& info) { return SignalName(info.param); });

// --- LINES and COLUMNS ------------------------------------------------------

// 1 GiB: curses at 6000x6000 needs 3.
constexpr rlim_t LimitedAddressSpace = AddressSanitized ? RLIM_INFINITY : rlim_t{1} << 30;

struct SizeCase {
    const char* name;
    bool sizeKnown;  // whether the terminal can be asked its size (80x25 here)
    const char* lines;
    const char* columns;
    bool screenShown;  // the model's screen at the top left, as in an 80x25 terminal
};

void PrintTo(const SizeCase& sizeCase, std::ostream* out) { *out << sizeCase.name; }

class TerminalSizes : public ::testing::TestWithParam<SizeCase> {};

// The size comes from the terminal when it can be asked, whatever LINES and
// COLUMNS say; from them when it cannot; never beyond what curses is told
// at most, so that memory stays bounded.
TEST_P(TerminalSizes, ComeFromTheTerminalWhenItCanBeAsked) {
    const SizeCase& size = GetParam();
    PtyOptions options;
    options.sizeKnown = size.sizeKnown;
    options.environment = {std::string("LINES=") + size.lines, std::string("COLUMNS=") + size.columns};
    options.addressSpace = LimitedAddressSpace;
    PtyTerminal terminal(Korvandel, options);
    ASSERT_GT(terminal.Pid(), 0);
    if (size.screenShown) {
        EXPECT_TRUE(terminal.WaitForScreen(SimScreen(""))) << Show(terminal.Screen());
    } else {  // drawn out of sight: until korvandel waits for a key (poll; its pacing waits in ppoll)
        int waiting = 0;
        constexpr int Samples = 5;
        EXPECT_TRUE(terminal.WaitFor([&] {
            waiting = pty_terminal::BlockingSystemCall(terminal.Pid()) == SYS_poll ? waiting + 1 : 0;
            return terminal.AlternateScreen() && waiting >= Samples;
        }));
    }
    terminal.Type(DownKey);
    EXPECT_TRUE(LeavesWithEsc(terminal));
}

INSTANTIATE_TEST_SUITE_P(
    LinesAndColumns, TerminalSizes,
    ::testing::Values(SizeCase{"SmallerThanTheTerminal", true, "5", "10", true},
                      SizeCase{"Huge", true, "100000", "100000", true},
                      SizeCase{"SixThousand", true, "6000", "6000", true},
                      SizeCase{"NotNumbers", true, "many", "-3", true},
                      SizeCase{"NamedWhenTheTerminalCannotTell", false, "25", "80", true},
                      SizeCase{"HugeWhenTheTerminalCannotTell", false, "100000", "100000", false},
                      SizeCase{"SixThousandWhenTheTerminalCannotTell", false, "6000", "6000", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
