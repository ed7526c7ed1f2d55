// The painter's bytes replayed on a terminal emulator (libvterm): after
// every frame the emulator must show every cell as asked, glyph, colours
// and attributes, whatever the painter chose to send (scrolls, repeats,
// clears to the end of a row, the order of the rows).
#include <gtest/gtest.h>
#include <unistd.h>
#include <vterm.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "host/terminal/description.h"
#include "host/terminal/painter.h"

namespace {

using host::PaintedCell;
using host::PaintedScreen;

constexpr int Rows = host::PaintedRows;
constexpr int Columns = host::PaintedColumns;
constexpr int Black = 16;  // the 256-colour palette's fixed black
constexpr std::uint32_t HorizontalLine = 0x2500;
constexpr std::uint32_t FullBlock = 0x2588;
constexpr std::uint32_t LeftHalfBlock = 0x258C;
constexpr int WindowTop = 2, WindowRows = 21;  // rows 3..23, as the viewer's window
constexpr int DocumentRows = 160;

class Replay {
public:
    Replay() : terminal_(vterm_new(Rows, Columns)) {
        vterm_set_utf8(terminal_, 1);
        screen_ = vterm_obtain_screen(terminal_);
        vterm_screen_reset(screen_, 1);
    }
    ~Replay() { vterm_free(terminal_); }
    Replay(const Replay&) = delete;
    Replay& operator=(const Replay&) = delete;

    void Feed(const std::string& bytes) { vterm_input_write(terminal_, bytes.data(), bytes.size()); }

    // Differences from `wanted`, as text ("row,column: ..."); empty when none.
    std::string Differences(const PaintedScreen& wanted) const {
        std::string differences;
        for (int row = 0; row < Rows; ++row)
            for (int column = 0; column < Columns; ++column) {
                VTermScreenCell cell{};
                vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
                const PaintedCell& want = wanted[row][column];
                const std::uint32_t glyph = cell.chars[0] == 0 ? ' ' : cell.chars[0];
                const bool blank = want.glyph == ' ' && (want.attributes & (host::PaintUnderline | host::PaintReverse)) == 0;
                bool same = glyph == want.glyph && Colour(cell.bg, false) == want.background;
                if (!blank)
                    same = same && Colour(cell.fg, true) == want.foreground &&
                           (cell.attrs.bold != 0) == ((want.attributes & host::PaintBold) != 0) &&
                           (cell.attrs.underline != 0) == ((want.attributes & host::PaintUnderline) != 0) &&
                           (cell.attrs.blink != 0) == ((want.attributes & host::PaintBlink) != 0) &&
                           (cell.attrs.reverse != 0) == ((want.attributes & host::PaintReverse) != 0);
                if (!same && differences.size() < 400)
                    differences += std::to_string(row) + "," + std::to_string(column) + ": shows U+" +
                                   std::to_string(glyph) + " fg " + std::to_string(Colour(cell.fg, true)) + " bg " +
                                   std::to_string(Colour(cell.bg, false)) + ", wanted U+" + std::to_string(want.glyph) +
                                   " fg " + std::to_string(want.foreground) + " bg " + std::to_string(want.background) +
                                   "\n";
            }
        return differences;
    }

private:
    static int Colour(const VTermColor& colour, bool foreground) {
        if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
        return VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : -2;
    }
    VTerm* terminal_;
    VTermScreen* screen_;
};

// A terminal description read for the painter, as korvandel reads it.
class Description {
public:
    explicit Description(const char* type) : loaded_(host::ReadDescription(type)) {}
    Description(const Description&) = delete;
    Description& operator=(const Description&) = delete;
    bool Loaded() const { return loaded_; }

private:
    bool loaded_ = false;
};

PaintedCell Cell(std::uint32_t glyph, int foreground, int background, host::PaintAttributes attributes = 0) {
    return {glyph, attributes, foreground, background};
}

// A document of rows like the interview's: text in a few colours on black,
// lines of one glyph, blank rows, rows that end in blanks, a few cells
// blinking, bold, underlined or reversed, some rows on another background.
std::vector<std::array<PaintedCell, Columns>> MakeDocument() {
    std::mt19937 random(1989);
    constexpr int Foregrounds[] = {231, 248, 240, 227, 160};
    std::vector<std::array<PaintedCell, Columns>> rows(DocumentRows);
    for (auto& row : rows) {
        const int kind = static_cast<int>(random() % 6);
        const int background = kind == 5 ? 19 : Black;
        row.fill(Cell(' ', 248, background));
        if (kind == 0) continue;  // blank
        if (kind == 1) {
            row.fill(Cell(HorizontalLine, 240, Black));
            continue;
        }
        const int length = static_cast<int>(random() % Columns);
        for (int column = 0; column < length; ++column) {
            const int foreground = Foregrounds[random() % 5];
            const std::uint32_t glyph = random() % 7 == 0 ? ' ' : static_cast<std::uint32_t>('a' + random() % 26);
            host::PaintAttributes attributes = 0;
            if (random() % 40 == 0) attributes |= host::PaintBold;
            if (random() % 40 == 0) attributes |= host::PaintBlink;
            if (random() % 60 == 0) attributes |= host::PaintUnderline;
            if (random() % 60 == 0) attributes |= host::PaintReverse;
            row[column] = Cell(glyph, foreground, background, attributes);
        }
    }
    return rows;
}

// The viewer's screen with the window at `top` (0-based document row).
PaintedScreen ScreenAt(const std::vector<std::array<PaintedCell, Columns>>& document, int top) {
    PaintedScreen screen;
    for (auto& row : screen) row.fill(Cell(' ', 248, Black));
    screen[0].fill(Cell(HorizontalLine, 240, Black));
    screen[1].fill(Cell(HorizontalLine, 240, Black));
    screen[Rows - 1].fill(Cell(HorizontalLine, 240, Black));
    // The bar: full cells, a half cell, then the track, on light grey.
    const int filled = top * 30 / (DocumentRows - WindowRows);
    for (int half = 0; half < 30; half += 2) {
        const int column = 42 + half / 2;
        screen[0][column] = half + 1 < filled ? Cell(FullBlock, 231, 248)
                            : half < filled   ? Cell(LeftHalfBlock, 231, 248)
                                              : Cell(' ', 231, 248);
    }
    for (int row = 0; row < WindowRows; ++row) screen[WindowTop + row] = document[top + row];
    return screen;
}

class PainterReplay : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(description.Loaded());
        host::StartPainter(true, true);
        // The terminal cleared in the colour around the screen.
        host::ForgetPainted(0, 0, Rows, Rows, Columns, Cell(' ', Black, Black));
        replay.Feed("\x1b[48;5;231m");  // a pen in another colour, which the clear must not take
        replay.Feed(host::ClearScreenBytes());
    }
    void Show(const PaintedScreen& wanted, const std::string& step) {
        last = host::PaintBytes(wanted, false, 0, 0);
        replay.Feed(last);
        EXPECT_EQ(replay.Differences(wanted), "") << step;
    }
    Description description{"xterm-256color"};
    Replay replay;
    std::string last;
};

TEST_F(PainterReplay, EveryFrameOfABrowseShowsEveryCellAsAsked) {
    const auto document = MakeDocument();
    // Rows down and up, pages, jumps, and a scroll by several rows at once.
    const int tops[] = {0, 1, 2, 3, 2, 1, 22, 43, 44, 139, 138, 137, 134, 120, 99, 100, 0, 5, 139, 0};
    for (const int top : tops) Show(ScreenAt(document, top), "window at " + std::to_string(top));
}

// Rows named as the last screen's rows are painted with the same bytes as
// rows found out afresh: their keys come from there, and nothing else changes.
TEST(PainterSameRows, SendTheBytesOfRowsFoundAfresh) {
    const Description description{"xterm-256color"};
    ASSERT_TRUE(description.Loaded());
    const auto document = MakeDocument();
    const int tops[] = {0, 1, 2, 3, 2, 1, 22, 43, 44, 139, 138, 137, 134, 120, 99, 100, 0, 5, 139, 0};
    const auto frames = [&](bool named) {
        host::StartPainter(true, true);
        host::ForgetPainted(0, 0, Rows, Rows, Columns, Cell(' ', Black, Black));
        std::vector<std::string> sent{host::ClearScreenBytes()};
        PaintedScreen last{};
        int sameNamed = 0;
        for (const int top : tops) {
            const PaintedScreen wanted = ScreenAt(document, top);
            host::SameRows same;
            same.fill(host::NoSameRow);
            for (int row = 0; row < Rows && sent.size() > 1; ++row)
                for (int from = 0; from < Rows; ++from)
                    if (wanted[row] == last[(row + from) % Rows]) {
                        same[row] = (row + from) % Rows;
                        break;
                    }
            for (const int from : same) sameNamed += from != host::NoSameRow && named ? 1 : 0;
            sent.push_back(host::PaintBytes(wanted, false, 0, 0, named ? &same : nullptr));
            last = wanted;
        }
        EXPECT_TRUE(!named || sameNamed > Rows * 10) << sameNamed;  // most rows are named
        return sent;
    };
    const std::vector<std::string> afresh = frames(false);
    const std::vector<std::string> named = frames(true);
    ASSERT_EQ(named.size(), afresh.size());
    for (std::size_t frame = 0; frame < afresh.size(); ++frame) EXPECT_EQ(named[frame], afresh[frame]) << frame;
}

TEST_F(PainterReplay, AFrameLikeTheLastSendsNothing) {
    const auto document = MakeDocument();
    Show(ScreenAt(document, 7), "first");
    Show(ScreenAt(document, 7), "again");
    EXPECT_EQ(last, "");
}

TEST_F(PainterReplay, OneRowDownScrollsTheWindowAndDrawsOneRow) {
    const auto document = MakeDocument();
    Show(ScreenAt(document, 40), "first");
    Show(ScreenAt(document, 41), "one row down");
    const std::size_t oneRow = last.size();
    Show(ScreenAt(document, 100), "a jump: every row of the window anew");
    // The window's 20 kept rows are not sent again: a tenth of a whole window or less.
    EXPECT_LT(oneRow * 10, last.size()) << oneRow;
}

TEST_F(PainterReplay, GivingTheTerminalBackLeavesTheWholeScreenScrolling) {
    const auto document = MakeDocument();
    Show(ScreenAt(document, 40), "first");
    Show(ScreenAt(document, 41), "one row down");
    replay.Feed(host::ResetPenBytes(Rows));
    // A line feed on the last row scrolls the whole screen only if the
    // region is the whole screen again: row 1 then shows what row 2 did.
    PaintedScreen expected = ScreenAt(document, 41);
    for (int row = 0; row + 1 < Rows; ++row) expected[row] = expected[row + 1];
    expected[Rows - 1].fill(Cell(' ', -1, -1));
    replay.Feed("\x1b[25;1H\n");
    EXPECT_EQ(replay.Differences(expected), "");
}

// A terminal that erases in its own colours (no bce): its clear leaves
// every cell of the screen unknown, so the next frame paints every cell,
// rows of blanks that looked the same before the clear included.
TEST(PainterClear, AClearWithoutBackgroundEraseMakesTheNextFramePaintEveryRow) {
    Description description{"tmux-256color"};
    ASSERT_TRUE(description.Loaded());
    host::StartPainter(true, true);
    const PaintedCell surround = Cell(' ', Black, Black);
    host::ForgetPainted(0, 0, Rows, Rows, Columns, surround);
    Replay replay;
    replay.Feed(host::ClearScreenBytes());
    PaintedScreen wanted;
    for (auto& row : wanted) row.fill(Cell(' ', 231, 248));  // blank rows in another colour than the surround's
    wanted[0].fill(Cell(HorizontalLine, 240, Black));
    replay.Feed(host::PaintBytes(wanted, false, 0, 0));
    ASSERT_EQ(replay.Differences(wanted), "");
    replay.Feed(host::ClearScreenBytes());
    replay.Feed(host::PaintBytes(wanted, false, 0, 0));
    EXPECT_EQ(replay.Differences(wanted), "");
}

// A description with padding ($<5>) and no colours: the padding is done,
// never sent as text, and the glyphs still land.
TEST(PainterPadding, PaddedStringsAreSentAsTheTerminalTakesThem) {
    const Description description("vt100");
    ASSERT_TRUE(description.Loaded());
    host::StartPainter(false, false);
    host::ForgetPainted(0, 0, Rows, Rows, Columns, Cell(' ', -1, -1));
    Replay replay;
    PaintedScreen screen;
    for (auto& row : screen) row.fill(Cell(' ', -1, -1));
    for (int row = 0; row < Rows; row += 3)
        for (int column = row; column < Columns; column += 5) screen[row][column] = Cell('k', -1, -1, host::PaintBold);
    const std::string bytes = host::PaintBytes(screen, true, 4, 4);
    EXPECT_EQ(bytes.find("$<"), std::string::npos);
    replay.Feed(bytes);
    EXPECT_EQ(replay.Differences(screen), "");
}

// A terminal that wraps at its last column without waiting (am without
// xenl: TERM=ansi) scrolls the whole screen when its last cell is written,
// so the painter never writes that cell: the bottom row's last glyph is
// left out, alone, in a run of repeats, and in a screen of fewer rows.
struct LastCellCase {
    const char* name;
    int rows;                   // the screen's rows shown, on a terminal of as many
    std::uint32_t bottomGlyph;  // the bottom row's glyph, in every cell...
    bool varied;                // ...or in every other cell, with another between
};

void PrintTo(const LastCellCase& c, std::ostream* out) { *out << c.name; }

class LastCellOfAnsi : public ::testing::TestWithParam<LastCellCase> {};

TEST_P(LastCellOfAnsi, IsNeverWritten) {
    const LastCellCase& c = GetParam();
    const Description description("ansi");
    ASSERT_TRUE(description.Loaded());
    ASSERT_TRUE(host::DescriptionFlag("am") && !host::DescriptionFlag("xenl")) << "ansi wraps at once";
    host::StartPainter(true, false);
    const PaintedCell blank = Cell(' ', 0, 0);
    host::ForgetPainted(0, 0, c.rows, c.rows, Columns, blank);
    Replay replay;
    replay.Feed("\x1b[40m\x1b[2J");
    PaintedScreen screen;
    for (auto& row : screen) row.fill(blank);
    screen[0][0] = Cell('T', 7, 0);  // a scroll would move it off the screen
    for (int column = 0; column < Columns; ++column)
        screen[c.rows - 1][column] = Cell(c.varied && column % 2 == 1 ? 'o' : c.bottomGlyph, 7, 0);
    replay.Feed(host::PaintBytes(screen, false, 0, 0));
    // The screen as asked, but for the last cell, still blank.
    PaintedScreen expected = screen;
    expected[c.rows - 1][Columns - 1] = blank;
    for (int row = c.rows; row < Rows; ++row) expected[row].fill(blank);
    EXPECT_EQ(replay.Differences(expected), "");
    // And again once the rest is shown: still nothing for it.
    EXPECT_EQ(host::PaintBytes(screen, false, 0, 0), "");
}

INSTANTIATE_TEST_SUITE_P(BottomRows, LastCellOfAnsi,
                         ::testing::Values(LastCellCase{"OneGlyphRepeated", Rows, 'x', false},
                                           LastCellCase{"GlyphsApart", Rows, 'x', true},
                                           LastCellCase{"TwentyFourRows", Rows - 1, 'x', false},
                                           LastCellCase{"TwentyThreeRowsApart", Rows - 2, 'x', true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
