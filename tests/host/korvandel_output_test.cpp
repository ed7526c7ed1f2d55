// What korvandel sends the terminal, on a pseudo-terminal of the test's own
// (pty_terminal.h): each shown frame goes out in one write call (the
// process's own count, /proc/PID/io), and the terminal's palette is never
// set or reset, not even by curses's start.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "pty_terminal.h"
#include "sim_screen.h"

namespace {

using namespace pty_terminal;
using sim_screen::SimScreen;


// The write calls the process has made so far.
long WriteCalls(pid_t pid) {
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string key;
    long value = -1;
    while (io >> key >> value)
        if (key == "syscw:") return value;
    return -1;
}

TEST(TerminalOutput, AOneRowMoveIsOneWriteCall) {
    PtyTerminal terminal(Korvandel, PtyOptions{});
    ASSERT_GT(terminal.Pid(), 0);
    ASSERT_TRUE(terminal.WaitForScreen(SimScreen("")));
    const struct {
        std::string_view key;
        const char* script;
    } moves[] = {{DownKey, "Down"}, {DownKey, "Down Down"}, {UpKey, "Down Down Up"}};
    for (const auto& move : moves) {
        const long before = WriteCalls(terminal.Pid());
        ASSERT_GE(before, 0) << "no write count in /proc";
        terminal.Type(move.key);
        ASSERT_TRUE(terminal.WaitForScreen(SimScreen(move.script))) << move.script;
        EXPECT_EQ(WriteCalls(terminal.Pid()) - before, 1) << move.script;
    }
    EXPECT_TRUE(LeavesWithEsc(terminal));
}

TEST(TerminalOutput, ThePaletteIsNeverSetNorReset) {
    PtyTerminal terminal(Korvandel, PtyOptions{});
    ASSERT_GT(terminal.Pid(), 0);
    ASSERT_TRUE(terminal.WaitForScreen(SimScreen("")));
    terminal.Type(DownKey);
    ASSERT_TRUE(terminal.WaitForScreen(SimScreen("Down")));
    terminal.Type(EscKey);
    ASSERT_TRUE(terminal.WaitStatus().has_value());
    const std::string output = terminal.Output();
    // OSC 4 sets palette entries, OSC 104 resets them (the description's oc).
    EXPECT_EQ(output.find("\x1b]4;"), std::string::npos);
    EXPECT_EQ(output.find("\x1b]104"), std::string::npos);
}

}  // namespace
