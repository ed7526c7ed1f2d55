// What korvandel sends the terminal, on a pseudo-terminal of the test's own
// (pty_terminal.h): each shown frame goes out in one write call (the
// process's own count, /proc/PID/io), and the terminal's palette is never
// set or reset, not even by curses's start.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "host/sim_session.h"
#include "pc/code_page_437.h"
#include "pty_terminal.h"

namespace {

using pty_terminal::PtyOptions;
using pty_terminal::PtyTerminal;
using pty_terminal::Rows;

#ifdef KORVANDEL_TERMINAL
const std::string Korvandel = KORVANDEL_TERMINAL;
#endif

constexpr int Columns = 80;
constexpr int ScreenRows = 25;
constexpr int EscStatus = 255;
constexpr std::string_view DownKey = "\x1b[B";
constexpr std::string_view UpKey = "\x1b[A";
constexpr std::string_view EscKey = "\x1b";

// The model's screen after `keys`, as a UTF-8 terminal shows it.
Rows SimScreen(const std::string& keys) {
    host::SimSetup setup;
    setup.keys = *host::ParseScript(keys);
    const host::SimRun run = host::RunSimulation(setup);
    const host::Frame& frame = run.frames.back();
    Rows screen;
    for (int row = 0; row < ScreenRows; ++row) {
        std::string line;
        for (int column = 0; column < Columns; ++column) {
            const std::uint8_t character = frame[(row * Columns + column) * 2];
            line += pty_terminal::Utf8(character == 0x00 || character == 0xFF ? U' ' : pc::CodePage437Glyphs[character]);
        }
        screen.push_back(pty_terminal::TrimRight(line));
    }
    while (!screen.empty() && screen.back().empty()) screen.pop_back();
    return screen;
}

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
    terminal.Type(EscKey);
    const auto status = terminal.WaitStatus();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == EscStatus) << *status;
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
