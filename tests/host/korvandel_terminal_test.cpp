// korvandel in a real terminal: tmux runs it in a pane of its own server
// (a private socket per test), the test types with send-keys and reads the
// pane back with capture-pane. What the pane must show comes from
// korvandel-sim run with the same keys: its last frame, decoded through the
// code page 437 pictures.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/colour.h"
#include "host/terminal/video.h"
#include "pc/code_page_437.h"
#include "pc/machine.h"
#include "pc/vga.h"
#include "tests/host/shell.h"
#include "tests/host/scratch_directory.h"
#include "tests/host/text_rows.h"

namespace {
using namespace pc;
using namespace host;
}  // namespace

namespace fs = std::filesystem;

namespace {

#ifdef KORVANDEL_TERMINAL
const std::string Korvandel = KORVANDEL_TERMINAL;
#else
// Built beside korvandel-sim.
const std::string Korvandel = (fs::path(KORVANDEL_SIM).parent_path() / "korvandel").string();
#endif

constexpr int Columns = 80;
constexpr int Rows = 25;
constexpr int FrameBytes = Columns * Rows * 2;
constexpr auto PollInterval = std::chrono::milliseconds(50);
constexpr auto Patience = std::chrono::seconds(20);
constexpr int EscStatus = 255;
constexpr int RefusedStatus = 1;
constexpr int SignalStatusBase = 128;
constexpr std::uint8_t TextMode = 3;
const std::string Utf8Locale = "C.UTF-8";

using Screen = std::vector<std::string>;

std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string ReadText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

using text_rows::TrimRight;
using text_rows::Utf8;

Screen SplitRows(const std::string& text) {
    Screen rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) rows.push_back(TrimRight(line));
    return rows;
}

std::string Show(const Screen& screen) {
    std::string text;
    for (const std::string& row : screen) text += "|" + row + "\n";
    return text;
}

// capture-pane -e's text as the pane shows it: the attributes' sequences
// left out, and the cells it marks as the line-drawing set's (between shift
// out and shift in, which hold across rows) as that set's pictures.
std::string ShownText(const std::string& withAttributes) {
    std::string text;
    bool lineDrawing = false;
    for (std::size_t i = 0; i < withAttributes.size(); ++i) {
        const char byte = withAttributes[i];
        if (byte == '\x1b' && i + 1 < withAttributes.size() && withAttributes[i + 1] == '[') {
            // To the sequence's final byte, 40h-7Eh.
            for (i += 2; i < withAttributes.size() && (withAttributes[i] < 0x40 || withAttributes[i] > 0x7E);) ++i;
        } else if (byte == '\x0e' || byte == '\x0f') {  // shift out / in
            lineDrawing = byte == '\x0e';
        } else {
            const bool picture = lineDrawing && byte >= '`' && byte <= '~';
            text += picture ? Utf8(text_rows::LineDrawingPicture(byte)) : std::string(1, byte);
        }
    }
    return text;
}


// The model's screen after `keys`: korvandel-sim stops when its script is
// used up, at the screen the program waits on.
std::vector<std::uint8_t> SimFrame(const std::string& keys) {
    ScratchDirectory scratch;
    const fs::path frames = scratch.path / "frames";
    Shell(std::string(KORVANDEL_SIM) + " --keys " + Quote(keys) + " --frames " + Quote(frames.string()) +
          " >/dev/null 2>&1");
    const std::string bytes = ReadText(frames);
    if (bytes.size() < FrameBytes) return {};
    return {bytes.end() - FrameBytes, bytes.end()};
}

char32_t PictureOf(std::uint8_t character) {
    return character == 0xFF || character == 0x00 ? U' ' : CodePage437Glyphs[character];
}

Screen SimScreen(const std::string& keys) {
    const std::vector<std::uint8_t> frame = SimFrame(keys);
    Screen screen;
    if (frame.empty()) return screen;
    for (int row = 0; row < Rows; ++row) {
        std::string line;
        for (int column = 0; column < Columns; ++column) line += Utf8(PictureOf(frame[(row * Columns + column) * 2]));
        screen.push_back(TrimRight(line));
    }
    return screen;
}

// A terminal type with 256 colours that this machine describes.
std::string PaneTerminalType() {
    static const std::string type = Shell("infocmp tmux-256color >/dev/null 2>&1") == 0 ? "tmux-256color"
                                                                                         : "screen-256color";
    return type;
}

struct PaneOptions {
    int columns = Columns;
    int rows = Rows;
    std::string terminalType = PaneTerminalType();
    std::string locale = Utf8Locale;
    std::string terminfo;     // a private terminfo directory, if any
    std::string redirection;  // appended to korvandel's command line
    std::string prelude;      // shell commands run before korvandel
    bool lingers = true;      // the shell stays after korvandel, showing its screen
};

// One tmux server with one pane. The pane's shell records the terminal modes
// before and after korvandel and its exit status, then waits.
class Pane {
  public:
    explicit Pane(const PaneOptions& options) : options_(options) {
        static int sessions = 0;
        socket_ = "korvandel-test-" + std::to_string(getpid()) + "-" + std::to_string(++sessions);
        std::ofstream script(scratch_.path / "pane.sh");
        script << "export TERM=" << options.terminalType << " LC_ALL=" << options.locale << "\n";
        // As a prelude may set them; never the test runner's.
        script << "unset COLORTERM NO_COLOR NCURSES_NO_UTF8_ACS\n";
        if (!options.terminfo.empty()) script << "export TERMINFO=" << Quote(options.terminfo) << "\n";
        script << "cd " << Quote(scratch_.path.string()) << "\n"
               << "stty -a > modes-before\n"
               << "echo shell-before\n"
               << options.prelude << "\n"
               << Quote(Korvandel) << " " << options.redirection << "\n"
               // The modes are on file before the status is: tests wait for the status, then read them.
               << "status=$?\n"
               << "stty -a > modes-after\n"
               << "echo $status > status.tmp && mv status.tmp status\n"
               << "echo shell-after\n"
               << (options.lingers ? "exec sleep 600\n" : "");
        script.close();
        reaper_.emplace(socket_);
        Tmux("new-session -d -x " + std::to_string(options.columns) + " -y " + std::to_string(options.rows) +
             " " + Quote("/bin/sh " + Quote((scratch_.path / "pane.sh").string())));
    }
    ~Pane() { Tmux("kill-server"); }
    std::string Socket() const { return socket_; }

    int Tmux(const std::string& arguments, std::string* output = nullptr) const {
        return Shell("LC_ALL=" + Utf8Locale + " tmux -L " + socket_ + " -f /dev/null " + arguments + " 2>/dev/null",
                     output);
    }
    std::string Format(const std::string& format) const {
        std::string text;
        Tmux("display-message -p " + Quote(format), &text);
        return TrimRight(text.substr(0, text.find('\n')));
    }
    void Keys(const std::string& keys) const { Tmux("send-keys " + keys); }
    // What the pane shows, its cells of the line-drawing set as their pictures.
    Screen Capture() const {
        std::string text;
        Tmux("capture-pane -p -e", &text);
        return SplitRows(ShownText(text));
    }
    // With escape sequences for the attributes, and every column kept.
    std::string CaptureWithAttributes() const {
        std::string text;
        Tmux("capture-pane -p -e -N", &text);
        return text;
    }
    bool WaitFor(const std::function<bool(const Screen&)>& seen) const {
        const auto deadline = std::chrono::steady_clock::now() + Patience;
        do {
            if (seen(Capture())) return true;
            std::this_thread::sleep_for(PollInterval);
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    }
    ::testing::AssertionResult WaitForScreen(const Screen& expected) const {
        if (expected.empty()) return ::testing::AssertionFailure() << "korvandel-sim gave no frame";
        if (WaitFor([&](const Screen& shown) { return Padded(shown) == Padded(expected); }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "expected:\n" << Show(expected) << "shown:\n" << Show(Capture());
    }
    // korvandel's exit status, once it has ended; -1 if it never did.
    int Status() const {
        const fs::path file = scratch_.path / "status";
        const auto deadline = std::chrono::steady_clock::now() + Patience;
        while (!fs::exists(file) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(PollInterval);
        return fs::exists(file) ? std::atoi(ReadText(file).c_str()) : -1;
    }
    std::string ModesBefore() const { return ReadText(scratch_.path / "modes-before"); }
    std::string ModesAfter() const { return ReadText(scratch_.path / "modes-after"); }
    fs::path Directory() const { return scratch_.path; }

    // The pane's only child: korvandel, while it runs.
    pid_t KorvandelPid() const {
        const std::string shell = Format("#{pane_pid}");
        std::istringstream children(ReadText("/proc/" + shell + "/task/" + shell + "/children"));
        pid_t child = 0;
        children >> child;
        return child;
    }

    static Screen Padded(Screen screen) {
        while (!screen.empty() && screen.back().empty()) screen.pop_back();
        return screen;
    }

  private:
    PaneOptions options_;
    ScratchDirectory scratch_;
    std::string socket_;
    std::optional<TmuxServerReaper> reaper_;
};

// The shell's screen is back and the terminal's modes are those it had.
void ExpectTerminalGivenBack(const Pane& pane) {
    EXPECT_TRUE(pane.WaitFor([](const Screen& shown) {
        return shown.size() >= 2 && shown[0] == "shell-before" && shown[1] == "shell-after";
    })) << Show(pane.Capture());
    EXPECT_EQ(pane.ModesAfter(), pane.ModesBefore());
    EXPECT_EQ(pane.Format("#{alternate_on}"), "0");
    EXPECT_EQ(pane.Format("#{cursor_flag}"), "1");
    EXPECT_EQ(pane.Format("#{keypad_cursor_flag}"), "0");
    EXPECT_EQ(pane.Format("#{keypad_flag}"), "0");
}

// A process that is gone, or a zombie waiting for its parent to reap it.
bool ProcessGone(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string text{std::istreambuf_iterator<char>(stat), {}};
    const auto close = text.rfind(')');
    return close == std::string::npos || (close + 2 < text.size() && text[close + 2] == 'Z');
}

// A test binary that dies (an abort, a sanitizer's report) runs no
// destructor: the tmux server it started, and korvandel in it, end all the same.
TEST(TerminalFixture, ATestThatAbortsLeavesNoServerOrKorvandelRunning) {
    int report[2];
    ASSERT_EQ(pipe2(report, O_CLOEXEC), 0);  // the programs the child starts must not hold it
    const pid_t test = fork();
    if (test == 0) {
        close(report[0]);
        const rlimit noCore = {0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        Pane pane(PaneOptions{});
        pane.WaitForScreen(SimScreen(""));
        const std::string line = pane.Socket() + " " + std::to_string(pane.KorvandelPid()) + " " +
                                 pane.Directory().string() + "\n";
        [[maybe_unused]] const ssize_t written = write(report[1], line.data(), line.size());
        std::abort();
    }
    close(report[1]);
    std::string line;
    char buffer[512];
    for (ssize_t got; (got = read(report[0], buffer, sizeof buffer)) > 0;) line.append(buffer, static_cast<std::size_t>(got));
    close(report[0]);
    int status = 0;
    ASSERT_EQ(waitpid(test, &status, 0), test);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << status;
    std::istringstream fields(line);
    std::string socket, directory;
    pid_t korvandel = 0;
    fields >> socket >> korvandel >> directory;
    ASSERT_FALSE(socket.empty()) << line;
    ASSERT_GT(korvandel, 0) << line;
    std::error_code ignored;
    fs::remove_all(directory, ignored);  // the aborted test's scratch files

    const auto deadline = std::chrono::steady_clock::now() + Patience;
    const auto serverGone = [&] { return Shell("tmux -L " + socket + " has-session 2>/dev/null") != 0; };
    while ((!serverGone() || !ProcessGone(korvandel)) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(PollInterval);
    EXPECT_TRUE(serverGone()) << socket;
    EXPECT_TRUE(ProcessGone(korvandel)) << korvandel;
    if (!serverGone()) Shell("tmux -L " + socket + " kill-server 2>/dev/null");
}

TEST(TerminalScreen, FirstScreenIsTheModelsScreen) {
    Pane pane(PaneOptions{});
    const Screen expected = SimScreen("");
    ASSERT_FALSE(expected.empty());
    EXPECT_NE(expected[0].find("K O R V A N D E L"), std::string::npos);
    EXPECT_TRUE(pane.WaitForScreen(expected));
}

// One key sent to the pane, and the sim's keys that must give the same screen.
struct Step {
    const char* sent;     // send-keys arguments
    const char* simKeys;  // the sim's whole script up to here
    bool open = false;    // it ends in an open sequence: the next key waits out the Esc delay
};

// Many times the Esc delay, so that the key after an open sequence is read apart from it.
constexpr auto EscDelaySettle = std::chrono::milliseconds(300);
struct KeyCase {
    const char* name;
    std::vector<Step> steps;
};

void PrintTo(const KeyCase& keyCase, std::ostream* out) { *out << keyCase.name; }

class TerminalKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(TerminalKeys, MoveTheWindowAsTheModelDoes) {
    Pane pane(PaneOptions{});
    ASSERT_TRUE(pane.WaitForScreen(SimScreen("")));
    for (const Step& step : GetParam().steps) {
        pane.Keys(step.sent);
        if (step.open) std::this_thread::sleep_for(EscDelaySettle);
        EXPECT_TRUE(pane.WaitForScreen(SimScreen(step.simKeys))) << "after " << step.sent;
    }
}

INSTANTIATE_TEST_SUITE_P(
    NamedKeys, TerminalKeys,
    ::testing::Values(KeyCase{"Down", {{"Down", "Down"}, {"Down", "Down Down"}}},
                      KeyCase{"UpAfterDown", {{"Down", "Down"}, {"Up", "Down Up"}}},
                      KeyCase{"PageDownPageUp", {{"NPage", "PgDn"}, {"PPage", "PgDn PgUp"}}},
                      KeyCase{"EndHome", {{"End", "End"}, {"Home", "End Home"}}},
                      KeyCase{"CapitalQPagesDown", {{"Q", "PgDn"}}},
                      KeyCase{"SmallQDoesNothing", {{"q", ""}, {"Down", "Down"}}},
                      KeyCase{"EnterAndCtrlCAreKeys", {{"Enter", "Enter"}, {"C-c", "Enter CtrlC"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The sequences common terminals send, as raw bytes.
INSTANTIATE_TEST_SUITE_P(
    Sequences, TerminalKeys,
    ::testing::Values(KeyCase{"CsiDown", {{"-H 1b 5b 42", "Down"}}},
                      KeyCase{"Ss3Down", {{"-H 1b 4f 42", "Down"}}},
                      KeyCase{"CsiUp", {{"Down", "Down"}, {"-H 1b 5b 41", "Down Up"}}},
                      KeyCase{"Ss3Up", {{"Down", "Down"}, {"-H 1b 4f 41", "Down Up"}}},
                      KeyCase{"PageDown", {{"-H 1b 5b 36 7e", "PgDn"}}},
                      KeyCase{"PageUp", {{"NPage", "PgDn"}, {"-H 1b 5b 35 7e", "PgDn PgUp"}}},
                      KeyCase{"End1", {{"-H 1b 5b 34 7e", "End"}}},
                      KeyCase{"End2", {{"-H 1b 5b 38 7e", "End"}}},
                      KeyCase{"End3", {{"-H 1b 5b 46", "End"}}},
                      KeyCase{"End4", {{"-H 1b 4f 46", "End"}}},
                      KeyCase{"Home1", {{"End", "End"}, {"-H 1b 5b 31 7e", "End Home"}}},
                      KeyCase{"Home2", {{"End", "End"}, {"-H 1b 5b 37 7e", "End Home"}}},
                      KeyCase{"Home3", {{"End", "End"}, {"-H 1b 5b 48", "End Home"}}},
                      KeyCase{"Home4", {{"End", "End"}, {"-H 1b 4f 48", "End Home"}}},
                      // An unknown sequence or an Alt-chord is no Esc.
                      KeyCase{"UnknownSequence", {{"-H 1b 5b 31 3b 35 42", ""}, {"Down", "Down"}}},
                      KeyCase{"AltChord", {{"-H 1b 78", ""}, {"Down", "Down"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Bytes that are no key, between two Downs: Alt-chords (an ESC in front of a
// key) and sequences the key table does not know are ignored whole, and the
// keys after them count. Acting as a key, they would move the window, and as
// Esc they would end the run.
INSTANTIATE_TEST_SUITE_P(
    NoKeys, TerminalKeys,
    ::testing::Values(KeyCase{"AltBackspace", {{"Down", "Down"}, {"-H 1b 7f", "Down"}, {"Down", "Down Down"}}},
                      KeyCase{"AltEscape", {{"Down", "Down"}, {"-H 1b 1b", "Down", true}, {"Down", "Down Down"}}},
                      KeyCase{"AltUp", {{"Down", "Down"}, {"-H 1b 1b 5b 41", "Down"}, {"Down", "Down Down"}}},
                      KeyCase{"AltUpApplicationMode",
                              {{"Down", "Down"}, {"-H 1b 1b 4f 41", "Down"}, {"Down", "Down Down"}}},
                      KeyCase{"AltBackTab", {{"Down", "Down"}, {"-H 1b 1b 5b 5a", "Down"}, {"Down", "Down Down"}}},
                      KeyCase{"Ss3WithParameters",
                              {{"Down", "Down"}, {"-H 1b 4f 31 3b 32 51 1b 4f 32 50", "Down"}, {"Down", "Down Down"}}},
                      KeyCase{"X10MouseReport",
                              {{"Down", "Down"}, {"-H 1b 5b 4d 20 48 48", "Down"}, {"Down", "Down Down"}}},
                      KeyCase{"OscToBell",
                              {{"Down", "Down"}, {"-H 1b 5d 30 3b 50 50 50 07", "Down"}, {"Down", "Down Down"}}},
                      KeyCase{"DcsToStringTerminator",
                              {{"Down", "Down"}, {"-H 1b 50 31 24 72 50 50 1b 5c", "Down"}, {"Down", "Down Down"}}},
                      KeyCase{"SequenceCutShortByEsc",
                              {{"Down", "Down"}, {"-H 1b 5b 31 3b 1b 5b 42 1b 5b 42", "Down Down Down"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TerminalExit, EscLeavesWith255AndGivesTheTerminalBack) {
    Pane pane(PaneOptions{});
    ASSERT_TRUE(pane.WaitForScreen(SimScreen("")));
    pane.Keys("Down");
    ASSERT_TRUE(pane.WaitForScreen(SimScreen("Down")));
    pane.Keys("Escape");
    EXPECT_EQ(pane.Status(), EscStatus);
    ExpectTerminalGivenBack(pane);
}

// A resize or a signal between the ESC of a cursor key and the rest of it
// cuts nothing short: the Esc delay runs from the last byte read. The delay
// is made long (curses' ESCDELAY, which korvandel follows) so that the steps
// fit in it however slowly the machine runs; the wake-up comes well inside it.
class EscDelayInterrupted : public ::testing::TestWithParam<bool> {};

TEST_P(EscDelayInterrupted, LeavesTheKeyWhole) {
    const bool resize = GetParam();
    PaneOptions options;
    options.prelude = "export ESCDELAY=3000";
    Pane pane(options);
    ASSERT_TRUE(pane.WaitForScreen(SimScreen("")));
    const pid_t korvandel = pane.KorvandelPid();
    ASSERT_GT(korvandel, 0);
    pane.Keys("-H 1b");
    std::this_thread::sleep_for(PollInterval);
    if (resize)
        pane.Tmux("resize-window -x " + std::to_string(Columns + 1) + " -y " + std::to_string(Rows + 1));
    else
        ASSERT_EQ(kill(korvandel, SIGWINCH), 0);
    std::this_thread::sleep_for(PollInterval);
    pane.Keys("-H 5b 42");
    EXPECT_TRUE(pane.WaitForScreen(SimScreen("Down")));
    EXPECT_FALSE(fs::exists(pane.Directory() / "status")) << "korvandel ended";
    pane.Keys("Escape");
    EXPECT_EQ(pane.Status(), EscStatus);
}

INSTANTIATE_TEST_SUITE_P(ByResizeOrSignal, EscDelayInterrupted, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "Resize" : "Signal"); });

// The terminal going away while SIGHUP is ignored: input ends, and so does
// the run, instead of waiting on a dead terminal.
TEST(TerminalExit, InputEndingEndsTheRun) {
    PaneOptions options;
    options.prelude = "trap '' HUP";
    options.lingers = false;
    Pane pane(options);
    ASSERT_TRUE(pane.WaitForScreen(SimScreen("")));
    pane.Tmux("kill-server");
    EXPECT_EQ(pane.Status(), SignalStatusBase + SIGHUP);
}

class TerminalSignals : public ::testing::TestWithParam<int> {};

TEST_P(TerminalSignals, LeaveWith128PlusTheSignalAndTheTerminalBack) {
    Pane pane(PaneOptions{});
    ASSERT_TRUE(pane.WaitForScreen(SimScreen("")));
    const pid_t korvandel = pane.KorvandelPid();
    ASSERT_GT(korvandel, 0);
    ASSERT_EQ(kill(korvandel, GetParam()), 0);
    EXPECT_EQ(pane.Status(), SignalStatusBase + GetParam());
    ExpectTerminalGivenBack(pane);
}

INSTANTIATE_TEST_SUITE_P(FromOutside, TerminalSignals, ::testing::Values(SIGTERM, SIGHUP, SIGINT, SIGQUIT),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// The notice names the size the screen needs: 80x23 for the frame, whose
// two empty rows can be left out.
TEST(TerminalSize, SmallTerminalShowsANoticeUntilTheScreenFits) {
    constexpr int SmallColumns = 70, SmallRows = 20;
    PaneOptions options;
    options.columns = SmallColumns;
    options.rows = SmallRows;
    Pane pane(options);
    Screen shown;
    constexpr int NoticeRow = (SmallRows - 1) / 2;  // one line, in the middle
    ASSERT_TRUE(pane.WaitFor([&](const Screen& screen) {
        shown = screen;
        return screen.size() > NoticeRow && screen[NoticeRow].find("80x23 (it is 70x20)") != std::string::npos;
    })) << Show(pane.Capture());
    // One line, centred.
    const std::string& notice = shown[NoticeRow];
    const std::size_t indent = notice.find_first_not_of(' ');
    EXPECT_LE(notice.size() - indent, static_cast<std::size_t>(SmallColumns));
    EXPECT_NEAR(static_cast<double>(indent), (SmallColumns - (notice.size() - indent)) / 2.0, 1.0);
    for (int row = 0; row < static_cast<int>(shown.size()); ++row)
        if (row != NoticeRow) {
            EXPECT_EQ(shown[row], "") << row;
        }

    // A narrow terminal gets the short wording over three lines, centred.
    constexpr int NarrowColumns = 10;
    pane.Tmux("resize-window -x " + std::to_string(NarrowColumns) + " -y " + std::to_string(SmallRows));
    EXPECT_TRUE(pane.WaitFor([&](const Screen& screen) {
        return screen.size() >= static_cast<std::size_t>(SmallRows / 2 + 1) && screen[SmallRows / 2 - 2] == "Enlarge to" &&
               screen[SmallRows / 2 - 1] == "80x23 (now" && screen[SmallRows / 2] == "  10x20)";
    })) << Show(pane.Capture());

    // Keys still work while the notice shows.
    pane.Keys("Down");
    pane.Tmux("resize-window -x " + std::to_string(Columns) + " -y " + std::to_string(Rows));
    EXPECT_TRUE(pane.WaitForScreen(SimScreen("Down")));

    // A larger terminal shows the screen centred in black.
    constexpr int LargeColumns = 100, LargeRows = 31;
    pane.Tmux("resize-window -x " + std::to_string(LargeColumns) + " -y " + std::to_string(LargeRows));
    const Screen expected = SimScreen("Down");
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(Rows)) << "korvandel-sim gave no frame";
    const int top = (LargeRows - Rows) / 2, left = (LargeColumns - Columns) / 2;
    EXPECT_TRUE(pane.WaitFor([&](const Screen& screen) {
        if (screen.size() < static_cast<std::size_t>(top + Rows)) return false;
        for (int row = 0; row < top; ++row)
            if (!screen[row].empty()) return false;
        for (int row = 0; row < Rows; ++row) {
            const std::string& line = screen[top + row];
            if (line.find_first_not_of(' ') < static_cast<std::size_t>(left) && !expected[row].empty()) return false;
            if (TrimRight(line.size() > static_cast<std::size_t>(left) ? line.substr(left) : "") != expected[row])
                return false;
        }
        return true;
    })) << Show(pane.Capture());

    pane.Keys("Escape");
    EXPECT_EQ(pane.Status(), EscStatus);
}

// The model's screen as a terminal of fewer rows shows it: `leftOut` (rows
// from 1) taken out, each of which must be empty on the model's screen.
Screen WithoutRows(const Screen& screen, const std::vector<int>& leftOut) {
    Screen shown;
    for (int row = 1; row <= static_cast<int>(screen.size()); ++row) {
        const bool out = std::find(leftOut.begin(), leftOut.end(), row) != leftOut.end();
        if (out && !screen[row - 1].empty()) return {};  // a row that shows something is never left out
        if (!out) shown.push_back(screen[row - 1]);
    }
    return shown;
}

struct FewerRowsCase {
    int rows;
    std::vector<int> leftOut;  // the frame's empty rows, from 1
};

void PrintTo(const FewerRowsCase& c, std::ostream* out) { *out << c.rows << " rows"; }

class FewerRows : public ::testing::TestWithParam<FewerRowsCase> {};

// 80x24 (most terminals open at it, and a tmux pane in an 80x25 window) and
// 80x23 show every row of the screen that shows something, in order: the
// frame's empty rows 24, then 2, are left out, and stay out as the window moves.
TEST_P(FewerRows, ShowEveryRowThatShowsSomething) {
    const FewerRowsCase& c = GetParam();
    PaneOptions options;
    options.rows = c.rows;
    Pane pane(options);
    const Screen first = SimScreen("");
    ASSERT_EQ(first.size(), static_cast<std::size_t>(Rows)) << "korvandel-sim gave no frame";
    EXPECT_TRUE(pane.WaitForScreen(WithoutRows(first, c.leftOut)));
    for (const auto& [key, simKeys] : {std::pair{"End", "End"}, std::pair{"Home", "End Home"}}) {
        pane.Keys(key);
        EXPECT_TRUE(pane.WaitForScreen(WithoutRows(SimScreen(simKeys), c.leftOut))) << "after " << key;
    }
    pane.Keys("Escape");
    EXPECT_EQ(pane.Status(), EscStatus);
    ExpectTerminalGivenBack(pane);
}

INSTANTIATE_TEST_SUITE_P(Terminals, FewerRows,
                         ::testing::Values(FewerRowsCase{24, {24}}, FewerRowsCase{23, {2, 24}}),
                         [](const auto& info) { return std::to_string(info.param.rows) + "Rows"; });

// Shrinking row by row and growing again: the screen with its empty rows
// left out down to 23 rows, the notice at 22, the whole screen at 25.
TEST(TerminalSize, FromTwentyFiveToTwentyTwoRowsAndBack) {
    Pane pane(PaneOptions{});
    const Screen expected = SimScreen("Down");
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(Rows)) << "korvandel-sim gave no frame";
    ASSERT_TRUE(pane.WaitForScreen(SimScreen("")));
    pane.Keys("Down");
    ASSERT_TRUE(pane.WaitForScreen(expected));
    const auto showsNotice = [](const Screen& screen) {
        for (const std::string& row : screen)
            if (row.find("80x23 (it is 80x22)") != std::string::npos) return true;
        return false;
    };
    struct Step {
        int rows;
        std::vector<int> leftOut;
    };
    for (const Step& step : {Step{24, {24}}, Step{23, {2, 24}}, Step{22, {}}, Step{23, {2, 24}}, Step{25, {}},
                             Step{24, {24}}, Step{25, {}}}) {
        pane.Tmux("resize-window -x " + std::to_string(Columns) + " -y " + std::to_string(step.rows));
        if (step.rows == 22) {
            EXPECT_TRUE(pane.WaitFor(showsNotice)) << Show(pane.Capture());
            continue;
        }
        EXPECT_TRUE(pane.WaitForScreen(WithoutRows(expected, step.leftOut))) << step.rows << " rows";
        EXPECT_FALSE(showsNotice(pane.Capture()));
    }
    pane.Keys("Escape");
    EXPECT_EQ(pane.Status(), EscStatus);
}

// A terminal that cannot hide its cursor has it parked in the bottom-right
// cell: the screen's last one, or the surround in a larger terminal; so it
// stays put while the window moves.
TEST(TerminalCursor, WithoutHidingItIsParkedBottomRight) {
    PaneOptions options;
    options.terminalType = "vt100";
    Pane pane(options);
    const auto cursorAt = [&](const std::string& where) {
        return pane.WaitFor([&](const Screen&) { return pane.Format("#{cursor_x},#{cursor_y}") == where; });
    };
    ASSERT_TRUE(pane.WaitForScreen(SimScreen("")));
    EXPECT_TRUE(cursorAt("79,24")) << pane.Format("#{cursor_x},#{cursor_y}");
    pane.Keys("End");
    ASSERT_TRUE(pane.WaitForScreen(SimScreen("End")));
    EXPECT_TRUE(cursorAt("79,24")) << pane.Format("#{cursor_x},#{cursor_y}");
    pane.Tmux("resize-window -x 90 -y 26");
    EXPECT_TRUE(cursorAt("89,25")) << pane.Format("#{cursor_x},#{cursor_y}");
    pane.Tmux("resize-window -x 80 -y 24");  // an empty row left out: the screen's last cell is the terminal's
    EXPECT_TRUE(cursorAt("79,23")) << pane.Format("#{cursor_x},#{cursor_y}");
    pane.Tmux("resize-window -x 80 -y 23");
    EXPECT_TRUE(cursorAt("79,22")) << pane.Format("#{cursor_x},#{cursor_y}");
    pane.Tmux("resize-window -x 40 -y 20");  // the notice
    EXPECT_TRUE(cursorAt("39,19")) << pane.Format("#{cursor_x},#{cursor_y}");
    pane.Keys("Escape");
    EXPECT_EQ(pane.Status(), EscStatus);
}

// Without a terminal on both sides the model is never started.
TEST(TerminalRequired, RedirectedOutputIsRefused) {
    ScratchDirectory scratch;
    const fs::path out = scratch.path / "out", err = scratch.path / "err";
    const int status = Shell(Quote(Korvandel) + " > " + Quote(out.string()) + " 2> " + Quote(err.string()));
    EXPECT_EQ(status, RefusedStatus);
    EXPECT_EQ(ReadText(out), "");
    const Screen lines = SplitRows(ReadText(err));
    ASSERT_EQ(lines.size(), 1u) << ReadText(err);
    EXPECT_NE(lines[0].find("not a terminal"), std::string::npos) << lines[0];
}

class TerminalRedirections : public ::testing::TestWithParam<const char*> {};

TEST_P(TerminalRedirections, AreRefusedWithOneLineAndNothingDrawn) {
    PaneOptions options;
    options.redirection = std::string(GetParam()) + " 2> refusal";
    Pane pane(options);
    EXPECT_EQ(pane.Status(), RefusedStatus);
    EXPECT_EQ(SplitRows(ReadText(pane.Directory() / "refusal")).size(), 1u);
    EXPECT_EQ(ReadText(pane.Directory() / "output"), "");
    ExpectTerminalGivenBack(pane);
}

INSTANTIATE_TEST_SUITE_P(StandardStreams, TerminalRedirections,
                         ::testing::Values("> output", "< /dev/null", "< /dev/null > output"));

class UnusableTerminals : public ::testing::TestWithParam<const char*> {};

// A type the terminal database lacks, or one that cannot place the cursor.
TEST_P(UnusableTerminals, AreRefusedWithOneLine) {
    PaneOptions options;
    options.terminalType = GetParam();
    options.redirection = "2> refusal";
    Pane pane(options);
    EXPECT_EQ(pane.Status(), RefusedStatus);
    EXPECT_EQ(SplitRows(ReadText(pane.Directory() / "refusal")).size(), 1u);
    EXPECT_EQ(pane.ModesAfter(), pane.ModesBefore());
}

INSTANTIATE_TEST_SUITE_P(Types, UnusableTerminals, ::testing::Values("dumb", "korvandel-no-such-terminal"));

// --- Colours -------------------------------------------------------------

struct CellColour {
    enum class Kind { Default, Index, Rgb } kind = Kind::Default;
    int value = 0;
    bool operator==(const CellColour&) const = default;
};

struct CapturedCell {
    std::string text;
    CellColour foreground, background;
    bool bold = false, dim = false, underline = false, blink = false, reverse = false, lineDrawing = false;
    bool reported = true;
};

void ApplySgr(const std::string& parameters, CapturedCell& state) {
    std::vector<int> numbers;
    std::string number;
    for (char c : parameters + ";") {
        if (c == ';' || c == ':') {
            numbers.push_back(number.empty() ? 0 : std::atoi(number.c_str()));
            number.clear();
        } else {
            number += c;
        }
    }
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const int n = numbers[i];
        CellColour* target = n / 10 == 3 || n / 10 == 9 ? &state.foreground : &state.background;
        if (n == 0) {
            const bool lineDrawing = state.lineDrawing;
            state = {};
            state.lineDrawing = lineDrawing;
        } else if (n == 1) {
            state.bold = true;
        } else if (n == 2) {
            state.dim = true;
        } else if (n == 22) {
            state.bold = false;
            state.dim = false;
        } else if (n == 4) {
            state.underline = true;
        } else if (n == 24) {
            state.underline = false;
        } else if (n == 5) {
            state.blink = true;
        } else if (n == 25) {
            state.blink = false;
        } else if (n == 7) {
            state.reverse = true;
        } else if (n == 27) {
            state.reverse = false;
        } else if ((n >= 30 && n <= 37) || (n >= 40 && n <= 47)) {
            *target = {CellColour::Kind::Index, n % 10};
        } else if ((n >= 90 && n <= 97) || (n >= 100 && n <= 107)) {
            *target = {CellColour::Kind::Index, 8 + n % 10};
        } else if (n == 39 || n == 49) {
            *target = {};
        } else if ((n == 38 || n == 48) && i + 1 < numbers.size()) {
            if (numbers[i + 1] == 5 && i + 2 < numbers.size()) {
                *target = {CellColour::Kind::Index, numbers[i + 2]};
                i += 2;
            } else if (numbers[i + 1] == 2 && i + 4 < numbers.size()) {
                *target = {CellColour::Kind::Rgb, numbers[i + 2] << 16 | numbers[i + 3] << 8 | numbers[i + 4]};
                i += 4;
            }
        }
    }
}

// capture-pane -e -N output as rows of cells with their attributes. Cells
// that were only erased (by a clear on a terminal that erases in the current
// background) come back missing; they are filled in as blanks not reported.
std::vector<std::vector<CapturedCell>> ParseCells(const std::string& text) {
    std::vector<std::vector<CapturedCell>> rows(1);
    CapturedCell state;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == 0x1B && i + 1 < text.size() && text[i + 1] == '[') {
            const std::size_t end = text.find_first_of("ABCDEFGHJKSTfmhlr", i + 2);
            if (end == std::string::npos) break;
            if (text[end] == 'm') ApplySgr(text.substr(i + 2, end - i - 2), state);
            i = end + 1;
        } else if (byte == '\n') {
            rows.emplace_back();
            ++i;
        } else if (byte == 0x0E || byte == 0x0F) {  // shift out / in: the line-drawing set
            state.lineDrawing = byte == 0x0E;
            ++i;
        } else {
            const std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
            CapturedCell cell = state;
            cell.text = text.substr(i, length);
            rows.back().push_back(cell);
            i += length;
        }
    }
    CapturedCell blank;
    blank.text = " ";
    blank.reported = false;
    for (auto& row : rows)
        if (row.size() < static_cast<std::size_t>(Columns)) row.resize(Columns, blank);
    return rows;
}

CellColour ExpectedColour(int number, ColourDepth depth) {
    switch (depth) {
        case ColourDepth::Direct: return {CellColour::Kind::Rgb, number};
        case ColourDepth::Monochrome: return {};
        default: return {CellColour::Kind::Index, number};
    }
}

struct ColourCase {
    const char* name;
    const char* terminalType;  // empty: the pane's usual 256-colour type
    ColourDepth depth;
    const char* colorterm = "";  // COLORTERM, when set
    int directPaletteNumbers = DirectAnsiNumbers;  // the numbers below it are palette indices
    const char* noColor = nullptr;               // NO_COLOR, when set (perhaps empty)
};

// Terminal descriptions of our own on top of the 256-colour one: 16 colours,
// and direct colour (the RGB flag, colour numbers that are 24-bit values).
std::string CompileTerminfo(const fs::path& directory) {
    const fs::path source = directory / "test.ti";
    std::ofstream(source) << "korvandel-16color|16 colours,\n"
                             "\tcolors#16, pairs#256,\n"
                             "\tsetaf=\\E[%?%p1%{8}%<%t3%p1%d%e9%p1%{8}%-%d%;m,\n"
                             "\tsetab=\\E[%?%p1%{8}%<%t4%p1%d%e10%p1%{8}%-%d%;m,\n"
                             "\tuse=" << PaneTerminalType() << ",\n"
                          << "korvandel-direct|direct colour,\n"
                             "\tRGB, colors#0x1000000, pairs#0x10000,\n"
                             "\tsetaf=\\E[%?%p1%{8}%<%t3%p1%d%e38;2;%p1%{65536}%/%d;%p1%{256}%/%{255}%&%d;"
                             "%p1%{255}%&%d%;m,\n"
                             "\tsetab=\\E[%?%p1%{8}%<%t4%p1%d%e48;2;%p1%{65536}%/%d;%p1%{256}%/%{255}%&%d;"
                             "%p1%{255}%&%d%;m,\n"
                             "\tuse=" << PaneTerminalType() << ",\n"
                          << "korvandel-direct-rgb|direct colour for every number,\n"
                             "\tRGB, colors#0x1000000, pairs#0x10000,\n"
                             "\tsetaf=\\E[38;2;%p1%{65536}%/%d;%p1%{256}%/%{255}%&%d;%p1%{255}%&%dm,\n"
                             "\tsetab=\\E[48;2;%p1%{65536}%/%d;%p1%{256}%/%{255}%&%d;%p1%{255}%&%dm,\n"
                             "\tuse=" << PaneTerminalType() << ",\n";
    const fs::path compiled = directory / "terminfo";
    Shell("tic -x -o " + Quote(compiled.string()) + " " + Quote(source.string()) + " >/dev/null 2>&1");
    return compiled.string();
}

void PrintTo(const ColourCase& colourCase, std::ostream* out) { *out << colourCase.name; }

class TerminalColours : public ::testing::TestWithParam<ColourCase> {};

TEST_P(TerminalColours, EveryCellShowsItsAttributesColours) {
    ScratchDirectory terminfo;
    PaneOptions options;
    if (*GetParam().terminalType != 0) options.terminalType = GetParam().terminalType;
    options.terminfo = CompileTerminfo(terminfo.path);
    if (*GetParam().colorterm != 0) options.prelude = std::string("export COLORTERM=") + GetParam().colorterm + "\n";
    if (GetParam().noColor != nullptr) options.prelude += std::string("export NO_COLOR=") + GetParam().noColor + "\n";
    Pane pane(options);
    ASSERT_TRUE(pane.WaitForScreen(SimScreen("")));

    const std::vector<std::uint8_t> frame = SimFrame("");
    ASSERT_EQ(frame.size(), static_cast<std::size_t>(FrameBytes)) << "korvandel-sim gave no frame";
    LoadDefaultPalette(TextMode);  // what the program's text mode set loads
    const auto rows = ParseCells(pane.CaptureWithAttributes());
    ASSERT_GE(rows.size(), static_cast<std::size_t>(Rows));
    const ColourDepth depth = GetParam().depth;
    // Curses leaves out what the description cannot do (vt100 has no dim).
    const bool hasDim = Shell("TERMINFO=" + Quote(options.terminfo) + " tput -T " + Quote(options.terminalType) +
                              " dim >/dev/null 2>&1") == 0;
    int mismatches = 0;
    for (int row = 0; row < Rows; ++row) {
        ASSERT_EQ(rows[row].size(), static_cast<std::size_t>(Columns)) << row;
        for (int column = 0; column < Columns; ++column) {
            const std::uint8_t attribute = frame[(row * Columns + column) * 2 + 1];
            const std::uint8_t character = frame[(row * Columns + column) * 2];
            const bool blankCharacter = character == ' ' || character == 0x00 || character == 0xFF;
            const AttributeColours split = SplitAttribute(attribute, true);
            const host::CellVideo video =
                host::ChooseCellVideo(RgbOfDacEntry(Pc.vga.dac[Pc.vga.palette[split.foreground]]),
                                      RgbOfDacEntry(Pc.vga.dac[Pc.vga.palette[split.background]]), blankCharacter,
                                      depth, GetParam().directPaletteNumbers);
            const CapturedCell& cell = rows[row][column];
            if (!cell.reported) {
                EXPECT_TRUE(blankCharacter) << row + 1 << "," << column + 1;
                continue;
            }
            // A blank shows no foreground: curses may leave it and its bold and dim unset.
            const bool blank = cell.text == " ";
            const bool same = (blank || cell.foreground == ExpectedColour(video.foreground, depth)) &&
                              (blank || (cell.bold == video.bold && cell.dim == (video.dim && hasDim))) &&
                              cell.background == ExpectedColour(video.background, depth) &&
                              cell.underline == video.underline && cell.reverse == video.reverse &&
                              cell.blink == split.blink;
            if (!same && ++mismatches <= 5)
                ADD_FAILURE() << "row " << row + 1 << " column " << column + 1 << " attribute " << int{attribute};
        }
    }
    EXPECT_EQ(mismatches, 0);
}

INSTANTIATE_TEST_SUITE_P(Depths, TerminalColours,
                         ::testing::Values(ColourCase{"Palette256", "", ColourDepth::Palette256},
                                           ColourCase{"Direct", "korvandel-direct", ColourDepth::Direct},
                                           ColourCase{"DirectExactBlack", "korvandel-direct-rgb", ColourDepth::Direct, "", 0},
                                           ColourCase{"Palette16", "korvandel-16color", ColourDepth::Palette16},
                                           ColourCase{"Palette8", "xterm", ColourDepth::Palette8},
                                           ColourCase{"Monochrome", "vt100", ColourDepth::Monochrome},
                                           // COLORTERM's hint: the direct-colour twin of the type drives it.
                                           ColourCase{"TruecolorHint", "", ColourDepth::Direct, "truecolor"},
                                           ColourCase{"Hint24bit", "", ColourDepth::Direct, "24bit"},
                                           ColourCase{"TruecolorHintOn16", "korvandel-16color", ColourDepth::Direct,
                                                      "truecolor"},
                                           ColourCase{"OtherHint", "", ColourDepth::Palette256, "yes"},
                                           ColourCase{"HintWithoutColours", "xterm-mono", ColourDepth::Monochrome,
                                                      "truecolor"},
                                           // NO_COLOR set and not empty: no colours, whatever COLORTERM hints.
                                           ColourCase{"NoColor", "", ColourDepth::Monochrome, "", DirectAnsiNumbers, "1"},
                                           ColourCase{"NoColorOnDirect", "korvandel-direct", ColourDepth::Monochrome,
                                                      "", DirectAnsiNumbers, "yes"},
                                           ColourCase{"NoColorOverTruecolorHint", "", ColourDepth::Monochrome,
                                                      "truecolor", DirectAnsiNumbers, "1"},
                                           ColourCase{"EmptyNoColor", "", ColourDepth::Palette256, "",
                                                      DirectAnsiNumbers, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- A locale without UTF-8 ------------------------------------------------

TEST(TerminalLocale, WithoutUtf8LinesAndBlocksComeFromTheLineDrawingSet) {
    PaneOptions options;
    options.locale = "C";
    Pane pane(options);
    const std::vector<std::uint8_t> frame = SimFrame("");
    ASSERT_FALSE(frame.empty());
    ASSERT_TRUE(pane.WaitFor([](const Screen& shown) {
        return !shown.empty() && shown[0].find("K O R V A N D E L") != std::string::npos;
    })) << Show(pane.Capture());
    const auto rows = ParseCells(pane.CaptureWithAttributes());
    ASSERT_GE(rows.size(), static_cast<std::size_t>(Rows));
    constexpr std::uint8_t HorizontalLine = 0xC4, FullBlock = 0xDB;
    for (int row = 0; row < Rows; ++row) {
        ASSERT_EQ(rows[row].size(), static_cast<std::size_t>(Columns)) << row;
        for (int column = 0; column < Columns; ++column) {
            const std::uint8_t character = frame[(row * Columns + column) * 2];
            const CapturedCell& cell = rows[row][column];
            ASSERT_EQ(cell.text.size(), 1u) << "row " << row + 1 << " column " << column + 1;  // ASCII only
            if (character > ' ' && character < 0x7F) {
                EXPECT_EQ(cell.text[0], static_cast<char>(character)) << row + 1 << "," << column + 1;
                EXPECT_FALSE(cell.lineDrawing) << row + 1 << "," << column + 1;
            } else if (character == HorizontalLine || character == FullBlock) {
                EXPECT_TRUE(cell.lineDrawing) << row + 1 << "," << column + 1;
                EXPECT_EQ(cell.text[0], character == HorizontalLine ? 'q' : '0') << row + 1 << "," << column + 1;
            }
        }
    }
    pane.Keys("Escape");
    EXPECT_EQ(pane.Status(), EscStatus);
}

}  // namespace
