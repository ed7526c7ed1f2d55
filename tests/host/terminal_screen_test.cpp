// The monitor's frames drawn one on another show what a frame drawn on a
// cleared terminal shows, whatever changed between them: text moved by a
// row either way or changed in place, blinking turned on or off, a colour
// of the DAC. The monitor makes a row's cells again only where its bytes
// or their looks changed, so a look that changes under the same bytes must
// still reach the terminal. Driven in this process, with standard output
// on a pseudo-terminal of its own and libvterm as the screen, on a
// terminal that erases in the pen's colour (bce), one that does not, and
// one without colours.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>
#include <vterm.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "host/terminal/screen.h"
#include "pc/bios_video.h"
#include "pc/machine.h"
#include "pc/start_state.h"

namespace {

constexpr int Rows = 25, Columns = 80;
constexpr std::uint16_t CellBytes = 2;
constexpr int DrainMilliseconds = 20;

// Standard output on a pseudo-terminal of 80x25 while it lives; its bytes read from the other side.
class OutputOnPty {
public:
    OutputOnPty() {
        winsize size{};
        size.ws_row = Rows;
        size.ws_col = Columns;
        if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        saved_ = dup(STDOUT_FILENO);
        dup2(slave_, STDOUT_FILENO);
    }
    ~OutputOnPty() {
        if (saved_ >= 0) {
            dup2(saved_, STDOUT_FILENO);
            close(saved_);
        }
        if (slave_ >= 0) close(slave_);
        if (master_ >= 0) close(master_);
    }
    OutputOnPty(const OutputOnPty&) = delete;
    OutputOnPty& operator=(const OutputOnPty&) = delete;
    bool Open() const { return saved_ >= 0; }
    // Everything written so far.
    std::string Take() {
        std::string bytes;
        char buffer[4096];
        for (;;) {
            pollfd source{master_, POLLIN, 0};
            if (poll(&source, 1, DrainMilliseconds) <= 0) return bytes;
            const ssize_t got = read(master_, buffer, sizeof buffer);
            if (got <= 0) return bytes;
            bytes.append(buffer, static_cast<std::size_t>(got));
        }
    }

private:
    int master_ = -1, slave_ = -1, saved_ = -1;
};

// A terminal of 80x25 that is fed bytes, and its cells as text to compare.
class Emulator {
public:
    explicit Emulator(bool utf8) : terminal_(vterm_new(Rows, Columns)) {
        vterm_set_utf8(terminal_, utf8 ? 1 : 0);
        screen_ = vterm_obtain_screen(terminal_);
        vterm_screen_reset(screen_, 1);
    }
    ~Emulator() { vterm_free(terminal_); }
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;
    void Feed(const std::string& bytes) { vterm_input_write(terminal_, bytes.data(), bytes.size()); }
    std::uint32_t Glyph(int row, int column) const {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
        return cell.chars[0];
    }
    // Each cell as it shows: its glyph and background, and for a glyph its
    // foreground and attributes; for a blank its underline and reverse video.
    std::string Cells() const {
        std::string text;
        for (int row = 0; row < Rows; ++row)
            for (int column = 0; column < Columns; ++column) {
                VTermScreenCell cell{};
                vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
                const std::uint32_t glyph = cell.chars[0] == 0 ? ' ' : cell.chars[0];
                text += std::to_string(row) + "," + std::to_string(column) + ":" + std::to_string(glyph) + " bg " +
                        Colour(cell.bg) + (cell.attrs.underline != 0 ? " u" : "") + (cell.attrs.reverse != 0 ? " r" : "");
                if (glyph != ' ')
                    text += std::string(" fg ") + Colour(cell.fg) + (cell.attrs.bold != 0 ? " b" : "") +
                            (cell.attrs.blink != 0 ? " k" : "");
                text += "\n";
            }
        return text;
    }

private:
    static std::string Colour(const VTermColor& colour) {
        if (VTERM_COLOR_IS_INDEXED(&colour)) return std::to_string(colour.indexed.idx);
        return std::to_string(colour.rgb.red) + "/" + std::to_string(colour.rgb.green) + "/" +
               std::to_string(colour.rgb.blue);
    }
    VTerm* terminal_;
    VTermScreen* screen_;
};

void PutText(int row, int column, const std::string& text, std::uint8_t attribute) {
    for (const char character : text) {
        const auto offset = static_cast<std::uint16_t>((row * Columns + column++) * CellBytes);
        pc::VideoByte(pc::ScreenSegment(), offset) = static_cast<std::uint8_t>(character);
        pc::VideoByte(pc::ScreenSegment(), offset + 1) = attribute;
    }
}

// A screen like the viewer's: frame lines, a title, text in a few colours,
// blinking glyphs and blanks on a background that blinking turns dark, and
// one row each of a colour the DAC changes.
void DrawScreen() {
    pc::ResetMachine({});
    const std::string line(Columns, '\xC4');
    PutText(0, 0, line, 0x08);
    PutText(0, 30, " TITLE ", 0x07);
    PutText(Rows - 1, 0, line, 0x08);
    for (int row = 2; row < Rows - 2; ++row) {
        PutText(row, 2, "line " + std::to_string(row) + " of the text", static_cast<std::uint8_t>(0x07 + row % 3));
        if (row % 4 == 0) PutText(row, 40, "blinking", 0x8E);
        if (row % 5 == 0) PutText(row, 60, "          ", 0xC0);  // blanks on bit 7's background
        if (row % 6 == 0) PutText(row, 20, "blue", 0x01);
    }
}

void MoveRows(int distance) {
    for (int row = 2; row < Rows - 2; ++row) {
        const int from = row + distance;
        if (from < 2 || from >= Rows - 2) continue;
        for (std::uint16_t byte = 0; byte < Columns * CellBytes; ++byte)
            pc::VideoByte(pc::ScreenSegment(), static_cast<std::uint16_t>(row * Columns * CellBytes + byte)) =
                pc::VideoByte(pc::ScreenSegment(), static_cast<std::uint16_t>(from * Columns * CellBytes + byte));
    }
}

struct Change {
    const char* name;
    std::function<void()> make;
};

const Change Changes[] = {
    {"WindowDownARow",
     [] {
         MoveRows(1);
         PutText(Rows - 3, 2, "a new row at the bottom", 0x0F);
     }},
    {"WindowUpARow",
     [] {
         // From the bottom up, as the window moves down through the text.
         for (int row = Rows - 3; row > 2; --row)
             for (std::uint16_t byte = 0; byte < Columns * CellBytes; ++byte)
                 pc::VideoByte(pc::ScreenSegment(), static_cast<std::uint16_t>(row * Columns * CellBytes + byte)) =
                     pc::VideoByte(pc::ScreenSegment(), static_cast<std::uint16_t>((row - 1) * Columns * CellBytes + byte));
         PutText(2, 2, "a new row at the top     ", 0x0E);
     }},
    {"TextChangedInPlace", [] { PutText(7, 2, "another text, longer than the one before", 0x0A); }},
    {"BlinkingTurnedOff", [] { pc::Pc.vga.blinkEnabled = false; }},
    {"ADacColourChanged", [] { pc::Pc.vga.dac[pc::Pc.vga.palette[1]] = {63, 63, 63}; }},  // blue to white
};

struct Terminal {
    const char* type;
    bool utf8;
};

const Terminal Terminals[] = {{"xterm-256color", true}, {"tmux-256color", false}, {"vt100", false}};

// The screen as a terminal shows it after the frames: the machine drawn by
// DrawScreen, then `change` made, with a frame before the change where `before`.
std::string Shown(OutputOnPty& pty, const Terminal& terminal, const Change& change, bool before) {
    DrawScreen();
    Emulator emulator(terminal.utf8);
    std::string error;
    if (!host::StartTerminalScreen(error)) return "not started: " + error;
    if (before) {
        host::ShowMachineScreen();
        emulator.Feed(pty.Take());
    }
    change.make();
    host::ShowMachineScreen();
    emulator.Feed(pty.Take());
    host::StopTerminalScreen();
    pty.Take();
    return emulator.Cells();
}

// The environment the monitor reads, as the test sets it, put back after.
class Environment {
public:
    explicit Environment(const Terminal& terminal) {
        setenv("TERM", terminal.type, 1);
        unsetenv("COLORTERM");
        unsetenv("NO_COLOR");
        unsetenv("LINES");
        unsetenv("COLUMNS");
        unsetenv("LC_CTYPE");
        unsetenv("LANG");
        setenv("LC_ALL", terminal.utf8 ? "C.UTF-8" : "C", 1);
    }
    ~Environment() { unsetenv("LC_ALL"); }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;
};

TEST(MonitorFrames, DrawnOnTheLastShowWhatAFrameOnAClearedTerminalShows) {
    struct Result {
        std::string name, afresh, unchanged, drawnOn;
    };
    std::vector<Result> results;
    {
        // Nothing else may write to standard output meanwhile: the test's own report waits.
        OutputOnPty pty;
        ASSERT_TRUE(pty.Open());
        for (const Terminal& terminal : Terminals) {
            const Environment environment(terminal);
            for (const Change& change : Changes)
                results.push_back({std::string(terminal.type) + " " + change.name, Shown(pty, terminal, change, false),
                                   Shown(pty, terminal, Change{"none", [] {}}, false),
                                   Shown(pty, terminal, change, true)});
        }
    }
    for (const Result& result : results) {
        // The change shows: else the comparison below could not fail.
        EXPECT_NE(result.afresh, result.unchanged) << result.name;
        EXPECT_EQ(result.drawnOn, result.afresh) << result.name;
    }
}

// The monitor shows the window of the mode the machine is in: B000h in
// mode 7, B800h in mode 3, whatever the other window holds.
TEST(MonitorFrames, ShowTheWindowOfTheMode) {
    struct Case {
        std::uint8_t mode;
        char shown;
    };
    const Case cases[] = {{7, 'M'}, {3, 'C'}};
    constexpr int Row = 5, Column = 2;
    constexpr std::uint16_t Offset = (Row * Columns + Column) * CellBytes;
    std::vector<std::pair<int, std::uint32_t>> glyphs;
    {
        OutputOnPty pty;
        ASSERT_TRUE(pty.Open());
        const Environment environment(Terminals[0]);
        for (const Case& test : cases) {
            pc::StartState start;
            start.mode = test.mode;
            pc::ResetMachine(start);
            pc::VideoByte(pc::MonoSegment, Offset) = 'M';
            pc::VideoByte(pc::ColourSegment, Offset) = 'C';
            pc::VideoByte(pc::ColourSegment, Offset + 1) = pc::VideoByte(pc::MonoSegment, Offset + 1) = 0x07;
            Emulator emulator(Terminals[0].utf8);
            std::string error;
            ASSERT_TRUE(host::StartTerminalScreen(error)) << error;
            host::ShowMachineScreen();
            emulator.Feed(pty.Take());
            host::StopTerminalScreen();
            pty.Take();
            glyphs.push_back({test.mode, emulator.Glyph(Row, Column)});
        }
    }
    for (std::size_t i = 0; i < glyphs.size(); ++i)
        EXPECT_EQ(glyphs[i].second, static_cast<std::uint32_t>(cases[i].shown)) << "mode " << glyphs[i].first;
}

}  // namespace
