// A terminal's 8-bit controls typed into korvandel on a pseudo-terminal of
// the test's own (pty_terminal.h): in a UTF-8 locale as C2h 80h..C2h 9Fh, in
// any other as the bytes 80h..9Fh. Each is the ESC sequence it stands for:
// a key where that is one (CSI 9Bh F is End), ignored whole where it is not
// (DCS 90h "PPP" ST 9Ch moves nothing, where its P's once moved three rows).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "pty_terminal.h"
#include "sim_screen.h"

namespace {

using namespace pty_terminal;
using sim_screen::SimScreen;

struct Utf8Case {
    const char* name;
    std::string typed;
    const char* script;  // what the sim is typed for the same screen
};

void PrintTo(const Utf8Case& keyCase, std::ostream* out) { *out << keyCase.name; }

class Utf8EightBitKeys : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8EightBitKeys, MoveAsTheirSequencesDo) {
    PtyTerminal terminal(Korvandel, PtyOptions{});
    ASSERT_GT(terminal.Pid(), 0);
    ASSERT_TRUE(terminal.WaitForScreen(SimScreen("")));
    terminal.Type(GetParam().typed);
    EXPECT_TRUE(terminal.WaitForScreen(SimScreen(GetParam().script)));
    EXPECT_TRUE(LeavesWithEsc(terminal));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Utf8EightBitKeys,
    ::testing::Values(Utf8Case{"CsiEnd", "\xc2\x9b" "F", "End"}, Utf8Case{"Ss3Down", "\xc2\x8f" "B", "Down"},
                      Utf8Case{"CsiHIsHomeNotH", "\x1b[B\x1b[B\xc2\x9bH", "Down Down Home"},
                      Utf8Case{"DcsIgnoredWhole", "\xc2\x90PPP\xc2\x9c\x1b[B", "Down"},
                      Utf8Case{"OscIgnoredWhole", "\xc2\x9d" "0;PPP\xc2\x9c\x1b[B", "Down"}),
    [](const auto& info) { return std::string(info.param.name); });

struct BytesCase {
    const char* name;
    std::string typed;
    std::string sevenBit;  // the same keys as ESC sequences
};

void PrintTo(const BytesCase& keyCase, std::ostream* out) { *out << keyCase.name; }

class BytesEightBitKeys : public ::testing::TestWithParam<BytesCase> {};

constexpr auto Settle = std::chrono::milliseconds(300);  // past a one-row move's redraw

PtyOptions CLocale() {
    PtyOptions options;
    options.environment = {"LC_ALL=C"};
    return options;
}

// The screen after `typed`, in a locale that is not UTF-8 (the screen is
// then drawn in ASCII and the line-drawing set, so no sim screen to compare).
Rows ScreenAfter(const std::string& typed, const Rows& first) {
    PtyTerminal terminal(Korvandel, CLocale());
    if (terminal.Pid() <= 0) return {};
    if (!terminal.WaitFor([&] { return terminal.Screen() == first; })) return {};
    terminal.Type(typed);
    terminal.WaitFor([&] { return terminal.Screen() != first; });
    std::this_thread::sleep_for(Settle);
    const Rows shown = terminal.Screen();
    terminal.Type(EscKey);
    terminal.WaitStatus();
    return shown;
}

// The first screen in the C locale, once it stands still.
Rows FirstScreen() {
    PtyTerminal terminal(Korvandel, CLocale());
    if (terminal.Pid() <= 0) return {};
    terminal.WaitFor([&] { return terminal.Screen().size() == 25; });
    std::this_thread::sleep_for(Settle);
    const Rows shown = terminal.Screen();
    terminal.Type(EscKey);
    terminal.WaitStatus();
    return shown;
}

TEST_P(BytesEightBitKeys, MoveAsTheirSequencesDo) {
    const Rows first = FirstScreen();
    ASSERT_EQ(first.size(), 25u);
    const Rows sevenBit = ScreenAfter(GetParam().sevenBit, first);
    ASSERT_FALSE(sevenBit.empty());
    ASSERT_NE(sevenBit, first) << "the ESC sequences moved nothing";
    EXPECT_EQ(ScreenAfter(GetParam().typed, first), sevenBit);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, BytesEightBitKeys,
    ::testing::Values(BytesCase{"CsiDown", "\x9b" "B", "\x1b[B"}, BytesCase{"Ss3Down", "\x8f" "B", "\x1bOB"},
                      BytesCase{"DcsIgnoredWhole", "\x90PPP\x9c\x9b" "B", "\x1b[B"},
                      BytesCase{"CsiPageDown", "\x9b" "6~", "\x1b[6~"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
