// The frame's lines through the terminal's line-drawing set in a UTF-8
// locale, one byte a cell where UTF-8 takes three, on the terminals that
// draw the set there: which glyphs may go through it (the single-line box
// pieces, whose pictures in the set are the code page's own), which
// terminals do (the description's U8, NCURSES_NO_UTF8_ACS, a type that names
// the Linux console), and that the screen then looks as it did in UTF-8,
// with the set left when the terminal is given back.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "host/terminal/glyphs.h"
#include "pc/code_page_437.h"
#include "pty_terminal.h"
#include "sim_screen.h"
#include "tests/host/scratch_directory.h"
#include "tests/host/text_rows.h"

namespace {

namespace fs = std::filesystem;
using namespace host;
using namespace pty_terminal;
using sim_screen::SimScreen;

// --- Which glyphs ---------------------------------------------------------

// A terminal whose line-drawing set has every letter (xterm's acsc).
GlyphTerminal EveryLetter(bool unicode, bool lineDrawingInUtf8, bool wideAmbiguous = false) {
    GlyphTerminal terminal{unicode, wideAmbiguous, lineDrawingInUtf8};
    for (const char letter : LineDrawingLetters) terminal.lineDrawing[static_cast<unsigned char>(letter)] = true;
    return terminal;
}

struct BoxPiece {
    std::uint8_t code;
    char letter;
    char32_t picture;
};

// The single-line box pieces: the letter the set draws each with, and the
// picture both the code page and the set give it.
constexpr BoxPiece BoxPieces[] = {
    {0xC4, 'q', U'─'}, {0xB3, 'x', U'│'}, {0xDA, 'l', U'┌'}, {0xBF, 'k', U'┐'},
    {0xC0, 'm', U'└'}, {0xD9, 'j', U'┘'}, {0xC3, 't', U'├'}, {0xB4, 'u', U'┤'},
    {0xC2, 'w', U'┬'}, {0xC1, 'v', U'┴'}, {0xC5, 'n', U'┼'},
};

TEST(LineDrawingInUtf8, TakesTheSingleLineBoxPiecesAndNothingElse) {
    const GlyphTerminal terminal = EveryLetter(true, true);
    for (const BoxPiece& piece : BoxPieces) {
        EXPECT_EQ(ChooseGlyph(piece.code, terminal), (ChosenGlyph{static_cast<std::uint32_t>(piece.letter), true}))
            << int{piece.code};
        // What the set shows for the letter is what the code page shows.
        EXPECT_EQ(text_rows::LineDrawingPicture(piece.letter), piece.picture) << int{piece.code};
        EXPECT_EQ(pc::CodePage437Glyphs[piece.code], piece.picture) << int{piece.code};
    }
    int throughTheSet = 0;
    for (int code = 0; code < pc::CodePage437Size; ++code)
        throughTheSet += ChooseGlyph(static_cast<std::uint8_t>(code), terminal).lineDrawing ? 1 : 0;
    EXPECT_EQ(throughTheSet, static_cast<int>(std::size(BoxPieces)));
}

// Pictures the set has only an approximation of, or draws otherwise on
// some terminals: their own code points in UTF-8, as before.
TEST(LineDrawingInUtf8, LeavesDoubleLinesShadesAndSignsInUtf8) {
    struct Case {
        std::uint8_t code;
        char32_t picture;
    };
    constexpr Case cases[] = {
        {0xCD, U'═'}, {0xBA, U'║'}, {0xC9, U'╔'}, {0xBC, U'╝'}, {0xCE, U'╬'}, {0xD1, U'╤'}, {0xB1, U'▒'},
        {0xB0, U'░'}, {0xDB, U'█'}, {0xF8, U'°'}, {0xF1, U'±'}, {0xF9, U'∙'}, {0x04, U'♦'}, {0x9C, U'£'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseGlyph(c.code, EveryLetter(true, true)), (ChosenGlyph{c.picture, false})) << int{c.code};
    // Without UTF-8 the set draws the double line too, with the single one.
    EXPECT_EQ(ChooseGlyph(0xCD, EveryLetter(false, false)), (ChosenGlyph{'q', true}));
}

TEST(LineDrawingInUtf8, IsNotUsedWhereTheTerminalDoesNotDrawItThere) {
    // The terminal ignores the set in UTF-8: the code page's pictures.
    EXPECT_EQ(ChooseGlyph(0xC4, EveryLetter(true, false)), (ChosenGlyph{U'─', false}));
    // Its set lacks the letter (acsc does not name it): the picture too.
    GlyphTerminal withoutLines = EveryLetter(true, true);
    withoutLines.lineDrawing['q'] = false;
    EXPECT_EQ(ChooseGlyph(0xC4, withoutLines), (ChosenGlyph{U'─', false}));
    EXPECT_EQ(ChooseGlyph(0xB3, withoutLines), (ChosenGlyph{'x', true}));
    // A terminal that draws ambiguous-width pictures wide draws the set wide
    // too: ASCII, one cell each.
    EXPECT_EQ(ChooseGlyph(0xC4, EveryLetter(true, true, true)), (ChosenGlyph{'-', false}));
    EXPECT_EQ(ChooseGlyph(0xDA, EveryLetter(true, true, true)), (ChosenGlyph{'+', false}));
}

// NCURSES_NO_UTF8_ACS first, then MLTERM, then the description's U8, then the type's name.
TEST(LineDrawingInUtf8, FollowsTheEnvironmentThenTheDescriptionThenTheName) {
    struct Case {
        const char* noUtf8Acs;  // nullptr: not set
        int u8;                 // -1: the description has none
        std::string_view type;
        bool drawn;
        const char* mlterm = nullptr;  // MLTERM, nullptr: not set
    };
    constexpr Case cases[] = {
        {nullptr, -1, "xterm-256color", true},
        {nullptr, 1, "screen", false},
        {nullptr, 1, "tmux-256color", false},
        {nullptr, 2, "some-terminal", false},
        {nullptr, 0, "some-terminal", true},
        {nullptr, -1, "linux", false},
        {nullptr, -1, "linux-16color", false},
        {nullptr, 0, "linux", true},  // the description's word over the name
        {"1", -1, "xterm-256color", false},
        {"2", 0, "xterm-256color", false},
        {"yes", -1, "xterm-256color", false},
        {"0", 1, "screen", true},
        {"00", 1, "screen", true},
        {"0", -1, "linux", true},
        {"", 1, "screen", false},  // empty: as if not set
        {"", -1, "xterm-256color", true},
        {nullptr, -1, "xterm", false, "3.9.3"},  // mlterm, as it calls itself
        {nullptr, -1, "xterm-256color", false, "3.9.3"},
        {nullptr, 0, "mlterm", false, "3.9.3"},
        {nullptr, -1, "xterm", true, ""},  // empty: as if not set
        {"0", -1, "xterm", true, "3.9.3"},  // the user's word over mlterm's
    };
    for (const Case& c : cases)
        EXPECT_EQ(DrawsLineDrawingInUtf8(c.noUtf8Acs, c.u8, c.type, c.mlterm), c.drawn)
            << (c.noUtf8Acs != nullptr ? c.noUtf8Acs : "(unset)") << " U8#" << c.u8 << " " << c.type
            << " MLTERM=" << (c.mlterm != nullptr ? c.mlterm : "(unset)");
}

// --- Which terminals, end to end -------------------------------------------

constexpr std::string_view HorizontalLine = "\xE2\x94\x80";  // U+2500 in UTF-8

// Descriptions of our own on top of xterm's: one that says the terminal
// ignores the set in UTF-8, one named like the Linux console without U8.
std::string CompileTerminfo(const fs::path& directory) {
    const fs::path source = directory / "test.ti";
    std::ofstream(source) << "korvandel-u8|ignores the line-drawing set in UTF-8,\n"
                             "\tU8#1, use=xterm-256color,\n"
                             "korvandel-linux|named like the console,\n"
                             "\tuse=xterm-256color,\n";
    const fs::path compiled = directory / "terminfo";
    const std::string command = "tic -x -o '" + compiled.string() + "' '" + source.string() + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0 ? compiled.string() : std::string();
}

struct TerminalCase {
    const char* name;
    const char* type;
    const char* noUtf8Acs;    // NCURSES_NO_UTF8_ACS, when set
    const char* lineDrawingOn;  // the description's smacs
    bool throughTheSet;
    const char* locale = "C.UTF-8";
    const char* mlterm = nullptr;  // MLTERM, when set
};

// The blanks written while the set is on (between `on` and `off`, which
// sgr0 may hold), which some terminals draw as a missing glyph's box.
int BlanksInTheSet(std::string_view bytes, std::string_view on, std::string_view off) {
    int blanks = 0;
    bool drawing = false;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        if (bytes.substr(at).starts_with(on)) drawing = true;
        if (bytes.substr(at).starts_with(off)) drawing = false;
        if (drawing && bytes[at] == ' ') ++blanks;
    }
    return blanks;
}

void PrintTo(const TerminalCase& c, std::ostream* out) { *out << c.name; }

int Count(std::string_view text, std::string_view part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

class FirstScreenLines : public ::testing::TestWithParam<TerminalCase> {};

// The first screen shows the model's screen whichever way its lines go;
// through the set, no line glyph goes in UTF-8 but the width probe's.
TEST_P(FirstScreenLines, GoThroughTheSetWhereTheTerminalDrawsIt) {
    const TerminalCase& c = GetParam();
    ScratchDirectory scratch;
    const std::string terminfo = CompileTerminfo(scratch.path);
    ASSERT_FALSE(terminfo.empty());
    PtyOptions options;
    options.environment = {std::string("TERM=") + c.type, std::string("LC_ALL=") + c.locale, "TERMINFO=" + terminfo};
    if (c.noUtf8Acs != nullptr) options.environment.push_back(std::string("NCURSES_NO_UTF8_ACS=") + c.noUtf8Acs);
    if (c.mlterm != nullptr) options.environment.push_back(std::string("MLTERM=") + c.mlterm);
    PtyTerminal terminal(Korvandel, options);
    ASSERT_GT(terminal.Pid(), 0);
    const Rows expected = SimScreen("");
    const bool utf8 = std::string_view(c.locale) == "C.UTF-8";
    if (utf8) {
        ASSERT_TRUE(terminal.WaitForScreen(expected)) << Show(terminal.Screen());
    } else {
        // Without UTF-8 the bar's blocks and the rest have their fallbacks; the frame's lines are lines.
        constexpr int UpperLine = 2, LowerLine = 11;
        ASSERT_TRUE(terminal.WaitFor([&] {
            const Rows screen = terminal.Screen();
            return screen.size() > LowerLine && screen[UpperLine] == expected[UpperLine] &&
                   screen[LowerLine] == expected[LowerLine];
        })) << Show(terminal.Screen());
    }
    const std::string shown = terminal.Output();
    int lineCells = 0;
    for (const std::string& row : expected) lineCells += Count(row, HorizontalLine);
    ASSERT_GT(lineCells, 0);
    const int probes = utf8 ? 1 : 0;  // the width probe's glyph, written before the clear
    if (c.throughTheSet) {
        EXPECT_NE(shown.find(c.lineDrawingOn), std::string::npos);
        EXPECT_EQ(Count(shown, HorizontalLine), probes);
        const std::string_view lineDrawingOff = std::string_view(c.lineDrawingOn) == "\x0e" ? "\x0f" : "\x1b(B";
        EXPECT_EQ(BlanksInTheSet(shown, c.lineDrawingOn, lineDrawingOff), 0);
    } else {
        EXPECT_EQ(shown.find(c.lineDrawingOn), std::string::npos);
        EXPECT_EQ(Count(shown, HorizontalLine), lineCells + probes);
    }
    EXPECT_TRUE(LeavesWithEsc(terminal));
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, FirstScreenLines,
    ::testing::Values(TerminalCase{"Xterm", "xterm-256color", nullptr, "\x1b(0", true},
                      TerminalCase{"XtermAskedNot", "xterm-256color", "1", "\x1b(0", false},
                      TerminalCase{"XtermAskedNotByAWord", "xterm-256color", "yes", "\x1b(0", false},
                      TerminalCase{"DescriptionSaysIgnored", "korvandel-u8", nullptr, "\x1b(0", false},
                      TerminalCase{"NamedLikeTheConsole", "korvandel-linux", nullptr, "\x1b(0", false},
                      TerminalCase{"Screen", "screen", nullptr, "\x0e", false},
                      TerminalCase{"ScreenAskedTo", "screen", "0", "\x0e", true},
                      TerminalCase{"LinuxConsole", "linux", nullptr, "\x0e", false},
                      TerminalCase{"Vt100", "vt100", nullptr, "\x0e", true},
                      TerminalCase{"St", "st-256color", nullptr, "\x1b(0", true},
                      // The rule is UTF-8's: without it the set draws the lines wherever it can.
                      TerminalCase{"ScreenWithoutUtf8", "screen", nullptr, "\x0e", true, "C"},
                      TerminalCase{"XtermAskedNotWithoutUtf8", "xterm-256color", "1", "\x1b(0", true, "C"},
                      TerminalCase{"Mlterm", "xterm", nullptr, "\x1b(0", false, "C.UTF-8", "3.9.3"},
                      TerminalCase{"MltermWithoutUtf8", "xterm", nullptr, "\x1b(0", true, "C", "3.9.3"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Given back -------------------------------------------------------------

struct GivenBackCase {
    const char* type;
    const char* lineDrawingOn;  // the description's smacs
};

void PrintTo(const GivenBackCase& c, std::ostream* out) { *out << c.type; }

class GivenBack : public ::testing::TestWithParam<GivenBackCase> {};

// With the set on as korvandel leaves (a frame that ends on a line, a
// signal amid a frame), the shell's letters after it are letters: the
// restore leaves the set, where the description's sgr0 does not (st's).
TEST_P(GivenBack, TheLineDrawingSetIsLeft) {
    PtyOptions options;
    options.environment = {std::string("TERM=") + GetParam().type};
    PtyTerminal terminal(Korvandel, options);
    ASSERT_GT(terminal.Pid(), 0);
    ASSERT_TRUE(terminal.WaitForScreen(SimScreen(""))) << Show(terminal.Screen());
    terminal.Display(GetParam().lineDrawingOn);
    terminal.Type(EscKey);
    const auto status = terminal.WaitStatus();
    ASSERT_TRUE(status.has_value());
    ASSERT_TRUE(terminal.WaitFor([&] { return !terminal.AlternateScreen(); }));
    terminal.Display("\x1b[Hqx");
    EXPECT_TRUE(terminal.WaitFor([&] {
        const Rows screen = terminal.Screen();
        return !screen.empty() && screen[0].starts_with("qx");
    })) << Show(terminal.Screen());
}

INSTANTIATE_TEST_SUITE_P(Types, GivenBack,
                         ::testing::Values(GivenBackCase{"st-256color", "\x1b(0"}, GivenBackCase{"xterm-256color", "\x1b(0"},
                                           GivenBackCase{"vt100", "\x0e"}),
                         [](const auto& info) {
                             std::string name = info.param.type;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace
