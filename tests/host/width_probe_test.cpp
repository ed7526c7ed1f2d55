// korvandel on a pseudo-terminal of the test's own, which plays a terminal
// that draws ambiguous-width glyphs two cells wide (or one): it answers the
// cursor position request korvandel sends with the first screen, and reads
// what korvandel draws after the answer.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <string>

#include "host/terminal_glyphs.h"
#include "pc/code_page_437.h"

namespace {

const std::string Korvandel = KORVANDEL_TERMINAL;
constexpr int Columns = 80, Rows = 25;
constexpr auto Patience = std::chrono::seconds(20);
const std::string PositionRequest = "\x1b[6n";
const std::string LineDrawingOn = "\x1b(0";  // xterm's smacs
const std::string ClearScreen = "\x1b[2J";   // the end of xterm's clear
// The probe's glyph stands at row 2, column 1: narrow leaves the cursor at
// column 2, wide at column 3.
const std::string NarrowAnswer = "\x1b[2;2R";
const std::string WideAnswer = "\x1b[2;3R";
const std::string LastText = "Code by Jo Lindt";  // the end of the screen's bottom row

// korvandel as the only process on a pty, ended and reaped however the test goes.
struct PtyRun {
    int master = -1;
    pid_t child = -1;
    std::string output;

    PtyRun() {
        winsize size{};
        size.ws_row = Rows;
        size.ws_col = Columns;
        child = forkpty(&master, nullptr, nullptr, &size);
        if (child == 0) {
            setenv("TERM", "xterm-256color", 1);
            setenv("LC_ALL", "C.UTF-8", 1);
            unsetenv("COLORTERM");
            execl(Korvandel.c_str(), Korvandel.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~PtyRun() {
        if (child > 0) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        if (master >= 0) close(master);
    }
    // Reads until `seen` appears after `from`, or the child ends; false if it never did.
    bool ReadUntil(const std::string& seen, std::size_t from = 0) {
        const auto deadline = std::chrono::steady_clock::now() + Patience;
        while (output.find(seen, from) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            pollfd source{master, POLLIN, 0};
            if (poll(&source, 1, 100) <= 0) continue;
            char buffer[4096];
            const ssize_t got = read(master, buffer, sizeof buffer);
            if (got <= 0) return false;  // the child ended: the pty hangs up
            output.append(buffer, static_cast<std::size_t>(got));
        }
        return true;
    }
    void Type(const std::string& bytes) const { ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
    // Esc, then everything korvandel writes until it has ended.
    int Leave() {
        Type("\x1b");
        ReadUntil(std::string(1, '\0') + "never");  // to the end of output
        int status = 0;
        waitpid(child, &status, 0);
        child = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// The code points of UTF-8 text.
std::u32string DecodeUtf8(const std::string& text) {
    std::u32string points;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const int length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        char32_t point = length == 1 ? byte : byte & (0x7F >> length);
        for (int k = 1; k < length && i + k < text.size(); ++k) point = point << 6 | (text[i + k] & 0x3F);
        points += point;
        i += length;
    }
    return points;
}

// Pictures of code page 437 that a wide-drawing terminal draws two cells wide.
bool IsAmbiguousPicture(char32_t point) {
    for (int code = 0x80; code < pc::CodePage437Size; ++code)
        if (pc::CodePage437Glyphs[code] == point) return host::HasAmbiguousWidth(static_cast<std::uint8_t>(code));
    return false;
}

TEST(WidthProbe, FirstScreenComesWithTheQuestionAndIsNotHeldBack) {
    PtyRun run;
    ASSERT_GT(run.child, 0);
    ASSERT_TRUE(run.ReadUntil(PositionRequest)) << run.output.size() << " bytes";
    // Unanswered, the first screen is drawn all the same, with its lines in UTF-8.
    const std::size_t asked = run.output.find(PositionRequest) + PositionRequest.size();
    ASSERT_TRUE(run.ReadUntil("\xE2\x94\x80", asked));  // U+2500, the frame's line
    EXPECT_EQ(run.Leave(), 255);
}

TEST(WidthProbe, AWideAnswerRedrawsTheScreenOneCellPerGlyph) {
    PtyRun run;
    ASSERT_GT(run.child, 0);
    ASSERT_TRUE(run.ReadUntil(PositionRequest));
    ASSERT_TRUE(run.ReadUntil(LastText, run.output.find(PositionRequest)));  // the first screen is out
    const std::size_t answered = run.output.size();
    run.Type(WideAnswer);
    // The whole screen again: its lines from the line-drawing set, its text as it was.
    ASSERT_TRUE(run.ReadUntil(LineDrawingOn, answered)) << "no redraw after the answer";
    ASSERT_TRUE(run.ReadUntil(LastText, answered));
    EXPECT_EQ(run.Leave(), 255);
    // The redraw starts with a clear; before it the first screen may still be on its way.
    const std::size_t cleared = run.output.find(ClearScreen, answered);
    ASSERT_NE(cleared, std::string::npos);
    const std::string after = run.output.substr(cleared);
    int ambiguous = 0;
    for (const char32_t point : DecodeUtf8(after)) ambiguous += IsAmbiguousPicture(point) ? 1 : 0;
    EXPECT_EQ(ambiguous, 0) << "glyphs of ambiguous width drawn after the answer";
}

TEST(WidthProbe, ANarrowAnswerChangesNothing) {
    PtyRun run;
    ASSERT_GT(run.child, 0);
    ASSERT_TRUE(run.ReadUntil(PositionRequest));
    ASSERT_TRUE(run.ReadUntil(LastText, run.output.find(PositionRequest)));
    const std::size_t answered = run.output.size();
    run.Type(NarrowAnswer);  // read in one batch with the Esc that follows: a redraw would come first
    EXPECT_EQ(run.Leave(), 255);
    EXPECT_EQ(run.output.find(LineDrawingOn, answered), std::string::npos);
}

}  // namespace
