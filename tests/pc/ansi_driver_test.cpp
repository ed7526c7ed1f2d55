// The console's ANSI driver: tables of cases, each pushing bytes at a fresh
// machine and checking the cursor and the cells it leaves.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "pc/ansi_driver.h"
#include "pc/bios_video.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "tests/fuzz/ansi_driver_checks.h"

namespace {
using namespace pc;
}  // namespace

// Literal pieces; macros so they join other literals without a hex escape
// swallowing the next character ("\x1bA" would be one byte).
#define ESC "\x1b"
// Adjacent literals are joined before + is applied, so CSI "7" + text is one literal plus a
// std::string. At least one operand of + must be a std::string, since two literals cannot be
// added.
#define CSI "\x1b["

namespace {

using namespace std::string_literals;

// The default for Offset and the cell readers. A case run in another mode must hand its own column
// count to RunCases.
constexpr int Columns = 80;
constexpr int Rows = 25;
constexpr int CellBytes = 2;
constexpr std::uint8_t Blank = ' ';
constexpr std::uint8_t Grey = 0x07;      // the start attribute
// ANSI colour 4 is VGA colour 1, which goes in the high nibble, and the grey foreground 7 stays in
// the low one: 0x10 | 0x07.
constexpr std::uint8_t OnBlue = 0x17;    // after CSI "44m"
constexpr std::uint32_t ColourWindow = Linear(ColourSegment, 0) - VideoBase;  // B800 in Pc.video

// Column comes first here, while CUP and HVP take the row first: CSI "5;20f" leaves {20, 5}.
struct Position {
    int column;  // 1-based, as the sequences count
    int row;
};

// One cell to check after the input has run. Cells that a case does not list are not looked at, so
// a case that must leave a neighbour alone has to name it with its old contents.
struct Cell {
    int column;  // 1-based
    int row;
    std::uint8_t glyph;
    std::uint8_t attribute;
};

// One row of a test table. An empty cells list checks the cursor alone.
struct Case {
    const char* name;
    Position start;
    // A std::string, so the input can hold a NUL. A plain literal would stop at its first NUL,
    // which is why the C0 case carries the s suffix.
    std::string input;
    Position cursor;  // where the driver must leave the cursor
    std::vector<Cell> cells;
};

// Each byte is a separate call, so a sequence survives from one byte to the next only through the
// state kept in Pc.ansi.
void Write(const std::string& bytes) {
    for (char byte : bytes) AnsiOutput(static_cast<std::uint8_t>(byte));
}

// As the console device writes: runs of glyphs drawn at once.
void WriteRuns(const std::string& bytes) {
    // The driver gets a view of the string's own bytes, with the length given, so NULs inside it
    // are written too.
    AnsiWrite({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

// A way of feeding bytes to the driver, with the name a failure is reported under.
struct Path {
    const char* name;
    void (*write)(const std::string&);
};

// RunCases puts every case through both, so a table entry states one result that the two ways of
// writing must share.
constexpr Path Paths[] = {{"byte by byte", Write}, {"in runs", WriteRuns}};

// The span does not own its bytes: the string must outlive it and must not change while it is in
// use.
std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Starts a case from a fresh machine. The start position replaces whatever cursor the given state
// holds, so a state made by WithCursor loses its position here. The values stay 1-based and are
// narrowed to a byte, which lets a case start off the screen, as at column 90.
void Reset(Position start, StartState state = {}) {
    state.cursorColumn = static_cast<std::uint8_t>(start.column);
    state.cursorRow = static_cast<std::uint8_t>(start.row);
    ResetMachine(state);
}

// The BIOS counts from 0, so 1 is added to each part to compare with the tables.
Position CursorNow() {
    const CursorState cursor = Int10GetCursor();
    return {cursor.column + 1, cursor.row + 1};
}

// Byte offset of a cell's glyph within the screen's segment. Column 80 of row 25 gives (24 * 80 +
// 79) * 2 = 3998, the last cell of the 80x25 screen. With the wrong column count, rows below the
// first would be read from the wrong place: row 2 starts at 160 with 80 columns but at 80 with 40.
std::uint16_t Offset(int column, int row, int columns = Columns) {
    return static_cast<std::uint16_t>(((row - 1) * columns + column - 1) * CellBytes);
}

// Reads the colour segment whatever the mode, so it does not suit the monochrome geometry.
// BadInputKeepsTheInvariants asks ScreenSegment for that reason.
std::uint8_t GlyphAt(int column, int row, int columns = Columns) {
    return VideoByte(ColourSegment, Offset(column, row, columns));
}

// A cell is the glyph byte followed by its attribute, so the attribute lies one byte after the
// glyph's offset.
std::uint8_t AttributeAt(int column, int row, int columns = Columns) {
    return VideoByte(ColourSegment, static_cast<std::uint16_t>(Offset(column, row, columns) + 1));
}

// Mode 1 gives the tests their 40-column screen and mode 7 the monochrome one.
StartState WithMode(std::uint8_t mode) {
    StartState state;
    state.mode = mode;
    return state;
}

// With this font the screen has 50 rows instead of 25, still 80 columns wide.
StartState WithFont8x8() {
    StartState state;
    state.font8x8 = true;
    return state;
}

// For states handed straight to RenderChecked, which keeps the position. Going through Reset or
// RunCases would overwrite it.
StartState WithCursor(std::uint8_t column, std::uint8_t row) {  // 1-based; 0 wraps to 255
    StartState state;
    state.cursorColumn = column;
    state.cursorRow = row;
    return state;
}

// Runs the table once for each way of writing. The columns argument only locates cells for the
// checks and does not set the screen's width, so it must match the mode in state. The checks are
// EXPECTs, so one wrong cell does not hide the others or stop the later cases.
void RunCases(std::span<const Case> cases, const StartState& state = {}, int columns = Columns) {
    for (const Path& path : Paths) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << path.name);
            // Each case gets its own reset, since colours, wrapping, a saved position or an open
            // sequence would otherwise leak into the next one.
            Reset(c.start, state);
            path.write(c.input);
            const Position cursor = CursorNow();
            EXPECT_EQ(cursor.column, c.cursor.column);
            EXPECT_EQ(cursor.row, c.cursor.row);
            for (const Cell& cell : c.cells) {
                SCOPED_TRACE(testing::Message() << "cell (" << cell.column << ", " << cell.row << ")");
                EXPECT_EQ(GlyphAt(cell.column, cell.row, columns), cell.glyph);
                EXPECT_EQ(AttributeAt(cell.column, cell.row, columns), cell.attribute);
            }
        }
    }
}

// ---------------------------------------------------------------------------

TEST(AnsiDriver, TextAndControls) {
    // Tab stops are columns 1, 9, 17 and so on. A TAB draws spaces up to the next stop, so from
    // column 1 it fills columns 1 to 8 in the current attribute and leaves the cursor on 9, while
    // from 80 it draws one space and wraps. LF scrolls only on the last row: M moves from row 2 to
    // row 1, the new row 25 takes the current attribute, and row 24 keeps the grey it had as row
    // 25.
    const Case cases[] = {
        {"glyphs in the start attribute", {1, 1}, "AB", {3, 1}, {{1, 1, 'A', Grey}, {2, 1, 'B', Grey}}},
        {"drawn at the BIOS cursor", {10, 5}, "A", {11, 5}, {{10, 5, 'A', Grey}, {1, 1, Blank, Grey}}},
        {"bytes above 7Eh are glyphs", {1, 1}, "\xC4\x80\xFF", {4, 1},
         {{1, 1, 0xC4, Grey}, {2, 1, 0x80, Grey}, {3, 1, 0xFF, Grey}}},
        {"other C0 bytes are glyphs", {1, 1}, "\x00\x01\x0B\x0C\x18\x1A\x7F"s, {8, 1},
         {{1, 1, 0x00, Grey}, {2, 1, 0x01, Grey}, {3, 1, 0x0B, Grey}, {4, 1, 0x0C, Grey},
          {5, 1, 0x18, Grey}, {6, 1, 0x1A, Grey}, {7, 1, 0x7F, Grey}}},
        {"CR to column 1", {10, 5}, "ab\r", {1, 5}, {{10, 5, 'a', Grey}, {11, 5, 'b', Grey}}},
        {"LF keeps the column", {10, 5}, "a\n", {11, 6}, {{10, 5, 'a', Grey}}},
        {"CR LF", {10, 5}, "a\r\nb", {2, 6}, {{1, 6, 'b', Grey}}},
        {"BS erases nothing", {1, 1}, "xy\b", {2, 1}, {{2, 1, 'y', Grey}}},
        {"BS then overwrite", {1, 1}, "xy\bz", {3, 1}, {{1, 1, 'x', Grey}, {2, 1, 'z', Grey}}},
        {"BS stops at column 1", {1, 3}, "\b\b", {1, 3}, {}},
        {"BEL draws nothing", {4, 4}, "\a", {4, 4}, {{4, 4, Blank, Grey}}},
        {"TAB from column 1", {1, 1}, CSI "44m\t", {9, 1},
         {{1, 1, Blank, OnBlue}, {8, 1, Blank, OnBlue}, {9, 1, Blank, Grey}}},
        {"TAB from mid-stop", {5, 2}, "\t", {9, 2}, {}},
        {"TAB from a stop goes to the next", {9, 2}, "\t", {17, 2}, {}},
        {"TAB overwrites with spaces", {1, 1}, "abcdef\r\t", {9, 1}, {{3, 1, Blank, Grey}}},
        {"TAB from the last column wraps", {80, 2}, "\t", {1, 3}, {}},
        {"LF from row 24 to 25 without a scroll", {1, 1}, "M" CSI "24;1H\r\n", {1, 25},
         {{1, 1, 'M', Grey}}},
        {"LF on the last row scrolls", {1, 2}, "M" CSI "25;5H" CSI "44m\n", {5, 25},
         {{1, 1, 'M', Grey}, {1, 2, Blank, Grey}, {1, 25, Blank, OnBlue}, {80, 25, Blank, OnBlue},
          {1, 24, Blank, Grey}}},
    };
    RunCases(cases);
}

TEST(AnsiDriver, CursorMoves) {
    // Counts stop at the edges, but CUP treats its two parameters differently: a column past the
    // edge is clamped to 80, while a row past the edge cancels the whole move. Parameters are
    // reduced modulo 256 before either test, so row 281 becomes 25 and is accepted, and 266 moves
    // 10 columns. A result of 0 then counts as 1, as 256 shows. The ignored ? does not split a
    // number: 1?0 is 10.
    const Case cases[] = {
        {"CUU", {10, 10}, CSI "A", {10, 9}, {}},
        {"CUU n", {10, 10}, CSI "3A", {10, 7}, {}},
        {"CUU 0 means 1", {10, 10}, CSI "0A", {10, 9}, {}},
        {"CUU stops at the top", {10, 10}, CSI "99A", {10, 1}, {}},
        {"CUU on row 1", {10, 1}, CSI "A", {10, 1}, {}},
        {"CUD", {10, 10}, CSI "B", {10, 11}, {}},
        {"CUD stops at the bottom, no scroll", {10, 10}, "M" CSI "99B", {11, 25}, {{10, 10, 'M', Grey}}},
        {"CUF", {10, 10}, CSI "C", {11, 10}, {}},
        {"CUF n", {10, 10}, CSI "5C", {15, 10}, {}},
        {"CUF stops at the edge, no wrap", {10, 10}, CSI "99C", {80, 10}, {}},
        {"CUF on the last column", {80, 10}, CSI "C", {80, 10}, {}},
        {"CUB", {10, 10}, CSI "D", {9, 10}, {}},
        {"CUB 255 from mid-row", {40, 10}, CSI "255D", {1, 10}, {}},
        {"CUB 255 from column 1", {1, 10}, CSI "255D", {1, 10}, {}},
        {"CUF draws nothing", {1, 1}, "a" CSI "5Cb", {8, 1}, {{2, 1, Blank, Grey}, {7, 1, 'b', Grey}}},
        {"CUP home", {10, 10}, CSI "H", {1, 1}, {}},
        {"CUP row;1", {10, 10}, CSI "13;1H", {1, 13}, {}},
        {"HVP", {10, 10}, CSI "5;20f", {20, 5}, {}},
        {"CUP row only", {10, 10}, CSI "5H", {1, 5}, {}},
        {"CUP column only", {10, 10}, CSI ";5H", {5, 1}, {}},
        {"CUP zeros", {10, 10}, CSI "0;0H", {1, 1}, {}},
        {"CUP bottom right", {10, 10}, CSI "25;80H", {80, 25}, {}},
        {"CUP column past the edge", {10, 10}, CSI "25;99H", {80, 25}, {}},
        {"CUP row past the edge does nothing", {10, 10}, CSI "26;1H", {10, 10}, {}},
        {"CUP row past the edge, column too", {10, 10}, CSI "99;99H", {10, 10}, {}},
        {"parameters are modulo 256", {10, 10}, CSI "266C", {20, 10}, {}},
        {"256 is 0, which means 1", {10, 10}, CSI "256C", {11, 10}, {}},
        {"row 281 is row 25", {10, 10}, CSI "281;3H", {3, 25}, {}},
        {"? is ignored", {10, 10}, CSI "?5C", {15, 10}, {}},
        {"= is ignored", {10, 10}, CSI "5=C", {15, 10}, {}},
        {"? between digits is ignored", {10, 10}, CSI "1?0C", {20, 10}, {}},
        {"leading zeros", {10, 10}, CSI "005C", {15, 10}, {}},
        {"extra parameters are kept but unused", {10, 10}, CSI "2;7;9A", {10, 8}, {}},
    };
    RunCases(cases);
}

TEST(AnsiDriver, Erasing) {
    // The glyph z lands in the bottom right cell, where it wraps and scrolls the screen. m is
    // placed after that, so it still stands at column 40 of row 12 when the erase comes.
    const std::string marks = "a" CSI "25;80Hz" CSI "12;40Hm";
    // ED clears the whole screen and homes the cursor for parameters 0, 1 and 2 alike. EL leaves
    // the cursor where it is. In the first EL case row2 ends at column 5 of row 2, so going up one
    // and left four reaches column 1 of row 1. In the last one w wraps to column 1 of row 3, and
    // CUU with CUF 79 brings the cursor back to column 80 of row 2.
    const Case cases[] = {
        {"ED clears in the current attribute and homes", {1, 1}, marks + CSI "44m" CSI "2J", {1, 1},
         {{1, 1, Blank, OnBlue}, {80, 25, Blank, OnBlue}, {40, 12, Blank, OnBlue}}},
        {"ED with no parameter", {1, 1}, marks + CSI "J", {1, 1}, {{40, 12, Blank, Grey}}},
        {"ED 0", {1, 1}, marks + CSI "0J", {1, 1}, {{1, 1, Blank, Grey}, {80, 25, Blank, Grey}}},
        {"ED 1", {1, 1}, marks + CSI "1J", {1, 1}, {{1, 1, Blank, Grey}, {80, 25, Blank, Grey}}},
        {"the attribute outlives ED", {1, 1}, CSI "31m" CSI "2Jx", {2, 1}, {{1, 1, 'x', 0x04}}},
        {"EL from the cursor to the end of the row", {1, 1},
         "abcdef\r\nrow2" CSI "A" CSI "4D" CSI "44m" CSI "K", {1, 1},
         {{1, 1, Blank, OnBlue}, {80, 1, Blank, OnBlue}, {1, 2, 'r', Grey}}},
        {"EL keeps what is left of the cursor", {1, 1}, "abcdef" CSI "4D" CSI "44m" CSI "K", {3, 1},
         {{1, 1, 'a', Grey}, {2, 1, 'b', Grey}, {3, 1, Blank, OnBlue}, {6, 1, Blank, OnBlue},
          {80, 1, Blank, OnBlue}, {1, 2, Blank, Grey}}},
        {"EL on the last column clears one cell", {1, 1},
         CSI "2;79Hv" CSI "31mw" CSI "A" CSI "79C" CSI "K", {80, 2},
         {{79, 2, 'v', Grey}, {80, 2, Blank, 0x04}, {1, 3, Blank, Grey}}},
    };
    RunCases(cases);
}

TEST(AnsiDriver, SaveAndRestore) {
    // The driver holds one saved position, which starts as home. A save replaces it, and a restore
    // leaves it in place for the next restore. The attribute is no part of it, so X is drawn in
    // the red that was set after the save.
    const Case cases[] = {
        {"restore returns to the saved position", {1, 1}, CSI "5;10H" CSI "s" CSI "20;30H" CSI "u", {10, 5}, {}},
        {"restore without a save homes", {7, 7}, CSI "u", {1, 1}, {}},
        {"the attribute is not saved", {1, 1}, CSI "s" CSI "31m" CSI "uX", {2, 1}, {{1, 1, 'X', 0x04}}},
        {"a later save replaces the first", {1, 1}, CSI "3;3H" CSI "s" CSI "9;9H" CSI "s" CSI "H" CSI "u",
         {9, 9}, {}},
        {"restore twice", {1, 1}, CSI "4;4H" CSI "s" CSI "H" CSI "u" CSI "H" CSI "u", {4, 4}, {}},
        {"the saved position outlives ED", {1, 1}, CSI "6;6H" CSI "s" CSI "2J" CSI "u", {6, 6}, {}},
    };
    RunCases(cases);
}

// The attribute a sequence leaves, seen on the glyph drawn after it.
TEST(AnsiDriver, SelectGraphicRendition) {
    // The expected attribute is checked in two places: in the cell of an X drawn after the
    // sequence and in the driver's own state.
    struct Rendition {
        const char* sequence;
        std::uint8_t attribute;
    };
    // Bits 0 to 2 are the foreground, bit 3 intensity, bits 4 to 6 the background and bit 7 blink.
    // Parameters act from left to right, so 0;1 ends bright and 1;0 does not. Parameters 4, 7 and
    // 8 replace colour bits but keep intensity and blink: 1;31;4 gives 0x08 | 1 = 0x09, 1;5;7
    // gives 0x88 | 0x70 = 0xF8, and 1;5;44 then 8 gives 0x88. Parameter 7 sets 0x70 whatever the
    // colours were and does not swap them. Numbers with no meaning here, such as 22 and 38, are
    // passed over.
    const Rendition cases[] = {
        {"", 0x07},
        {CSI "31m" CSI "m", 0x07},
        {CSI "31m" CSI "0m", 0x07},
        {CSI "1m", 0x0F},
        {CSI "1;30m", 0x08},
        {CSI "0;1;30m", 0x08},
        {CSI "0;1m", 0x0F},
        {CSI "1;0m", 0x07},
        {CSI "33m", 0x06},
        {CSI "1;33m", 0x0E},
        {CSI "37m", 0x07},
        {CSI "1;37m", 0x0F},
        {CSI "1;37m" CSI "30m", 0x08},  // intensity stays until the next 0
        {CSI "1m" CSI "40m", 0x0F},
        {CSI "31m", 0x04},
        {CSI "34m", 0x01},
        {CSI "36m", 0x03},
        {CSI "41m", 0x47},
        {CSI "44m", 0x17},
        {CSI "31;41m", 0x44},
        {CSI "4m", 0x01},
        {CSI "1;31;4m", 0x09},
        {CSI "5m", 0x87},
        {CSI "5;44m", 0x97},
        {CSI "5m" CSI "40m", 0x87},
        {CSI "7m", 0x70},
        {CSI "1;5;7m", 0xF8},
        {CSI "34;41m" CSI "7m", 0x70},
        {CSI "8m", 0x00},
        {CSI "1;5;44m" CSI "8m", 0x88},
        {CSI "1;2;3;6;9;22;38;48;90;255m", 0x0F},
        {CSI "1;m", 0x07},  // an empty parameter is 0
        {CSI "?1m", 0x0F},
        {CSI "44m" CSI "1m" CSI "s" CSI "2J" CSI "u", 0x1F},
    };
    for (const Rendition& c : cases) {
        // PrintToString shows the escape bytes as text, so a failure message does not send a live
        // sequence to the terminal that prints it.
        SCOPED_TRACE(testing::PrintToString(std::string(c.sequence)));
        Reset({1, 1});
        Write(std::string(c.sequence) + "X");
        EXPECT_EQ(AttributeAt(1, 1), c.attribute);
        EXPECT_EQ(Pc.ansi.attribute, c.attribute);
    }
}

// ANSI counts red as 1 and blue as 4; the VGA the other way round.
TEST(AnsiDriver, ColourOrderSwapsRedAndBlue) {
    constexpr int Colours = 8;
    for (int ansi = 0; ansi < Colours; ++ansi) {
        // Green, the middle bit, stays put while the outer bits change places: 1 becomes 4, 4
        // becomes 1, and 3 (011) becomes 6 (110).
        const int vga = (ansi & 0b010) | (ansi & 0b001) << 2 | (ansi & 0b100) >> 2;
        SCOPED_TRACE(ansi);
        Reset({1, 1});
        // In "mf" and "mb" the m ends the sequence and the second letter is the glyph drawn. So f
        // shows the foreground change alone and b shows foreground and background together.
        Write(CSI "1;5m" CSI "3" + std::to_string(ansi) + "mf" CSI "4" + std::to_string(ansi) + "mb");
        EXPECT_EQ(AttributeAt(1, 1), 0x88 | vga);
        // 0x88 is blink and intensity, set once at the start and kept through both colour changes.
        // For ANSI 1 the cell holds 0x88 | 4 | 0x40 = 0xCC.
        EXPECT_EQ(AttributeAt(2, 1), 0x88 | vga | vga << 4);
    }
}

TEST(AnsiDriver, Wrapping) {
    // A wrap happens as soon as the last column is drawn and does not wait for the next glyph, so
    // a row of exactly 80 glyphs already leaves the cursor on the next row, and a CR LF after it
    // would skip one. In the bottom right case, drawing A scrolls: M rises from row 2 to 1, A from
    // row 25 to 24, and B starts the new last row, which was filled in the current attribute.
    const Case cases[] = {
        {"on at start: the next row at once", {80, 3}, "A", {1, 4}, {{80, 3, 'A', Grey}}},
        {"on: the glyph after goes on the next row", {80, 3}, "AB", {2, 4},
         {{80, 3, 'A', Grey}, {1, 4, 'B', Grey}}},
        {"off: the last column is overwritten", {79, 3}, CSI "7lABC", {80, 3},
         {{79, 3, 'A', Grey}, {80, 3, 'C', Grey}, {1, 4, Blank, Grey}}},
        {"off with ?", {80, 3}, CSI "?7lAB", {80, 3}, {{80, 3, 'B', Grey}, {1, 4, Blank, Grey}}},
        {"back on", {80, 3}, CSI "7l" CSI "7hAB", {2, 4}, {{80, 3, 'A', Grey}, {1, 4, 'B', Grey}}},
        {"other modes leave it on", {80, 3}, CSI "4l" CSI "=3lAB", {2, 4}, {{1, 4, 'B', Grey}}},
        {"7 among other modes", {80, 3}, CSI "4;7lAB", {80, 3}, {{80, 3, 'B', Grey}}},
        {"off: TAB at the last column stays", {80, 3}, CSI "7l\t", {80, 3}, {{1, 4, Blank, Grey}}},
        {"at the bottom right it scrolls in the current attribute", {1, 1},
         CSI "2;1HM" CSI "25;80H" CSI "44mAB", {2, 25},
         {{1, 1, 'M', Grey}, {80, 24, 'A', OnBlue}, {1, 25, 'B', OnBlue}, {2, 25, Blank, OnBlue},
          {80, 25, Blank, OnBlue}}},
        {"a full row ends on the next row's column 1", {1, 5}, std::string(Columns, '='), {1, 6},
         {{1, 5, '=', Grey}, {80, 5, '=', Grey}, {1, 6, Blank, Grey}}},
    };
    RunCases(cases);
}

TEST(AnsiDriver, SequenceEdges) {
    // A byte that cannot continue a sequence cancels it and then acts as usual, so in 38:5m the
    // colon, 5 and m are drawn. An unknown final is drawn too, while n, p, q and R are swallowed.
    // In the two 16-parameter cases the 17th is dropped: 32 is lost and leaves bright red 0x0C,
    // then 31 is lost and leaves green 0x02. The run of 256 separators would bring a byte-sized
    // counter back to 0. The 5 would then count as the first parameter and the cursor would end on
    // column 15 instead of 11.
    const Case cases[] = {
        {"ESC and another byte: the ESC is dropped", {1, 1}, ESC "XA", {3, 1},
         {{1, 1, 'X', Grey}, {2, 1, 'A', Grey}}},
        {"ESC ESC [", {1, 1}, ESC CSI "5C", {6, 1}, {{1, 1, Blank, Grey}}},
        {"ESC then CR", {5, 2}, ESC "\r", {1, 2}, {{5, 2, Blank, Grey}}},
        {"an unknown final is drawn", {1, 1}, CSI "5X", {2, 1}, {{1, 1, 'X', Grey}}},
        {"@ is a final", {1, 1}, CSI "@", {2, 1}, {{1, 1, '@', Grey}}},
        {"~ is a final", {1, 1}, CSI "3~", {2, 1}, {{1, 1, '~', Grey}}},
        {"DSR does nothing", {3, 3}, CSI "6n", {3, 3}, {{3, 3, Blank, Grey}}},
        {"key reassignment does nothing", {3, 3}, CSI "65;66p" CSI "0;59;13p", {3, 3}, {{3, 3, Blank, Grey}}},
        {"q does nothing", {3, 3}, CSI "1q", {3, 3}, {{3, 3, Blank, Grey}}},
        {"a cursor report does nothing", {3, 3}, CSI "12;40R", {3, 3}, {{3, 3, Blank, Grey}}},
        {"CR cancels a sequence and acts", {10, 2}, CSI "5\rA", {2, 2},
         {{1, 2, 'A', Grey}, {10, 2, Blank, Grey}}},
        {"LF cancels a sequence and acts", {10, 2}, CSI "5\n", {10, 3}, {}},
        {"BS cancels a sequence and acts", {10, 2}, CSI "3;\b", {9, 2}, {}},
        {"ESC restarts a sequence", {10, 2}, CSI "5" CSI "3C", {13, 2}, {}},
        {"a space cancels and is drawn", {1, 1}, CSI "5 C", {3, 1}, {{1, 1, ' ', Grey}, {2, 1, 'C', Grey}}},
        {"a glyph above 7Eh cancels and is drawn", {1, 1}, CSI "5\xC4", {2, 1}, {{1, 1, 0xC4, Grey}}},
        {"DEL cancels and is drawn", {1, 1}, CSI "\x7F", {2, 1}, {{1, 1, 0x7F, Grey}}},
        {"a colon cancels and is drawn", {1, 1}, CSI "38:5m", {4, 1},
         {{1, 1, ':', Grey}, {2, 1, '5', Grey}, {3, 1, 'm', Grey}}},
        {"a cancelled SGR changes nothing", {1, 1}, CSI "31\rX", {2, 1}, {{1, 1, 'X', Grey}}},
        {"16 parameters are kept, the rest dropped", {1, 1},
         CSI "31m" CSI "1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;32mX", {2, 1}, {{1, 1, 'X', 0x0C}}},
        {"the 16th parameter still counts", {1, 1},
         CSI "0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;32;31mX", {2, 1}, {{1, 1, 'X', 0x02}}},
        {"a new sequence starts with no parameters", {10, 10}, CSI "5;7m" CSI "C", {11, 10}, {}},
        {"digits after 256 separators stay dropped", {10, 10}, CSI + std::string(256, ';') + "5C",
         {11, 10}, {}},
    };
    RunCases(cases);
}

// The BIOS stores any position; the driver works from the nearest cell on the screen.
TEST(AnsiDriver, CursorLeftOffTheScreen) {
    // The clamp comes before the action. Column 90 counts as 80, so CUB goes to 79 and not to 89,
    // and a glyph is drawn at 80 and wraps. Row 30 counts as 25, so CUU goes to 24.
    const Case cases[] = {
        {"a glyph past the right edge goes in the last column", {90, 5}, "X", {1, 6}, {{80, 5, 'X', Grey}}},
        {"CUB from past the right edge", {90, 5}, CSI "D", {79, 5}, {}},
        {"CUU from below the screen", {3, 30}, CSI "A", {3, 24}, {}},
        {"CR from below the screen", {3, 30}, "\r", {1, 25}, {}},
        {"EL past the right edge clears the last column", {90, 5}, CSI "44m" CSI "K", {80, 5},
         {{80, 5, Blank, OnBlue}, {79, 5, Blank, Grey}, {1, 6, Blank, Grey}}},
    };
    RunCases(cases);
}

// The sequences and row forms the compiled-in document is built from.
TEST(AnsiDriver, DocumentPatterns) {
    // After these 73 glyphs the cursor is on column 74, the column that CUF 73 reaches from column
    // 1.
    const std::string row73(73, 'r');
    // In the first case the 73 glyphs end on row 5, CUU goes to row 4, and CR LF comes back to
    // column 1 of row 5. CUF 73 then continues the same row, with abc in columns 74 to 76. The
    // rule is 79 glyphs long because an 80th would wrap and the CR LF after it would leave an
    // empty row. The speaker tag is 2 + 2 + 4 glyphs, so the cursor ends on column 9.
    const Case cases[] = {
        {"cursor-up split row", {1, 5}, row73 + CSI "A" "\r\n" CSI "73Cabc\r\n", {1, 6},
         {{73, 5, 'r', Grey}, {74, 5, 'a', Grey}, {76, 5, 'c', Grey}, {1, 6, Blank, Grey}}},
        {"save/restore split row", {1, 4}, "abc" CSI "s\r\n" CSI "udef\r\n", {1, 5},
         {{3, 4, 'c', Grey}, {4, 4, 'd', Grey}, {6, 4, 'f', Grey}, {1, 5, Blank, Grey}}},
        {"leading cursor-up split row", {1, 4}, "abc\r\n" CSI "A" CSI "3Cdef\r\n", {1, 5},
         {{4, 4, 'd', Grey}, {6, 4, 'f', Grey}}},
        {"bytes after a restore go one row down first", {1, 8}, CSI "s\r\n  " CSI "uxy", {3, 8},
         {{1, 9, Blank, Grey}, {2, 9, Blank, Grey}, {1, 8, 'x', Grey}}},
        {"CUB 255 ends a row", {1, 9}, "text" CSI "0m" CSI "255D" CSI "0;1mT", {2, 9},
         {{1, 9, 'T', 0x0F}, {2, 9, 'e', Grey}}},
        {"absolute rows from column 1", {1, 4}, CSI "13;1H" CSI "14;1H\r\n", {1, 15}, {}},
        {"paragraph continuation", {1, 20}, CSI "5CW", {7, 20}, {{6, 20, 'W', Grey}}},
        {"speaker tag, colon, text", {1, 17},
         CSI "0m" CSI "37mQ:" CSI "1;30m: " CSI "0;1mText" CSI "0m", {9, 17},
         {{1, 17, 'Q', 0x07}, {3, 17, ':', 0x08}, {5, 17, 'T', 0x0F}}},
        {"rule", {1, 4}, CSI "1;30m" + std::string(79, '\xC4') + "\r\n", {1, 5},
         {{1, 4, 0xC4, 0x08}, {79, 4, 0xC4, 0x08}, {80, 4, Blank, Grey}}},
        {"a page ends on row 25 without a scroll", {1, 23}, "last\r\n\r\n", {1, 25},
         {{1, 23, 'l', Grey}}},
    };
    RunCases(cases);
}

TEST(AnsiDriver, StatePersistsAcrossWritesAndBiosClears) {
    Reset({1, 1});
    // Leaves bright yellow, 0x0E, as the attribute and column 7 of row 3 as the saved position.
    Write(CSI "1;33m" CSI "3;7H" CSI "s");
    // A scroll by 0 lines clears the whole window. It fills with grey, so a driver that took its
    // colour from the screen would draw a in 0x07 instead of 0x0E. The corners are 0-based and
    // inclusive, hence the - 1.
    Int10ScrollUp(0, Grey, 0, 0, Rows - 1, Columns - 1);  // what the capture's clear does
    Int10SetCursorPosition(0, 0);
    Write("a");
    // The saved position belongs to the driver, so placing the cursor through the BIOS in between
    // does not move it.
    Write(CSI "u");
    Write("b");
    EXPECT_EQ(AttributeAt(1, 1), 0x0E);
    EXPECT_EQ(GlyphAt(7, 3), 'b');
    EXPECT_EQ(AttributeAt(7, 3), 0x0E);
}

TEST(AnsiDriver, ResetMachineResetsTheDriver) {
    Reset({1, 1});
    // Leaves something to undo in each part of the state: wrapping off, blink and a blue
    // background, a saved position away from home, and a sequence still open with a parameter in
    // it.
    Write(CSI "7l" CSI "5;44m" CSI "9;9H" CSI "s" CSI "12;");
    ResetMachine(StartState{});
    EXPECT_EQ(Pc.ansi, AnsiState{});
    // The u ends the restore and C is the glyph. It lands at home only if the saved position was
    // reset, since the old one would put it at column 9 of row 9.
    Write(CSI "uC");
    EXPECT_EQ(GlyphAt(1, 1), 'C');
    EXPECT_EQ(AttributeAt(1, 1), Grey);
}

// Other screens the BIOS can report: 40 columns, 50 rows.
TEST(AnsiDriver, FortyColumns) {
    // Must be the width that mode 1 sets. Cells are located with it, so row 2 starts at byte 80.
    constexpr int Narrow = 40;
    // Column 33 is a tab stop and the next would be 41, past the edge, so the TAB draws eight
    // spaces in columns 33 to 40 and the last one wraps.
    const Case cases[] = {
        {"wraps after column 40", {40, 1}, "AB", {2, 2}, {{40, 1, 'A', Grey}, {1, 2, 'B', Grey}}},
        {"CUF stops at column 40", {1, 1}, CSI "99C", {40, 1}, {}},
        {"CUP column clamps to 40", {1, 1}, CSI "2;80H", {40, 2}, {}},
        {"TAB from column 33 wraps", {33, 1}, "\t", {1, 2}, {}},
        {"EL clears to column 40", {1, 1}, "abc\r" CSI "44m" CSI "K", {1, 1},
         {{1, 1, Blank, OnBlue}, {40, 1, Blank, OnBlue}, {1, 2, Blank, Grey}}},
    };
    RunCases(cases, WithMode(1), Narrow);
}

TEST(AnsiDriver, FiftyRows) {
    // The driver must take the row count from the BIOS: with a fixed 25, LF on row 25 would scroll
    // M away and CUP to row 50 would be refused.
    const Case cases[] = {
        {"CUP reaches row 50", {1, 1}, CSI "50;1H", {1, 50}, {}},
        {"CUP past row 50 does nothing", {4, 4}, CSI "51;1H", {4, 4}, {}},
        {"CUD stops at row 50", {1, 1}, CSI "99B", {1, 50}, {}},
        {"LF on row 25 does not scroll", {1, 1}, "M" CSI "25;1H\n", {1, 26}, {{1, 1, 'M', Grey}}},
        {"LF on row 50 scrolls", {1, 2}, "M" CSI "50;1H\n", {1, 50}, {{1, 1, 'M', Grey}}},
    };
    RunCases(cases, WithFont8x8());
}

// ---------------------------------------------------------------------------
// Bad input: whatever comes, the cursor stays on the screen and nothing
// outside the screen's cells changes.

std::vector<std::string> NastyInputs() {
    // The bytes in rising order, four times over, so later passes start from the state that
    // earlier ones left. ESC is followed here by 1Ch and never by a bracket, so this input opens
    // no CSI sequence. The next string does that.
    std::string everyByte;
    for (int repeat = 0; repeat < 4; ++repeat)
        for (int byte = 0; byte < 256; ++byte) everyByte += static_cast<char>(byte);
    std::string sequenceOfEveryByte;
    // Puts each byte value right after CSI 7, where it may be a digit, a separator, a final or a
    // byte that cancels. 7h and 7l are among them, so wrapping changes on the way. The counter is
    // an int because a byte could never reach 256.
    for (int byte = 0; byte < 256; ++byte) sequenceOfEveryByte += CSI "7" + std::string(1, static_cast<char>(byte));
    // Sequences left open at the end, far more than 16 parameters, numbers of a thousand digits,
    // moves beyond every edge, and long runs that wrap and scroll. The literal "\x9B" is kept
    // apart from "5C" because 5 and C are hex digits and would be taken into the escape.
    return {
        ESC,
        CSI,
        CSI "12;",
        CSI + std::string(300, ';') + "H",
        CSI + std::string(300, ';') + "31m",
        CSI + std::string(1000, '9') + "B",
        CSI + std::string(1000, '9') + ";" + std::string(1000, '9') + "H",
        CSI "999;999H" CSI "255;255H" CSI "256;256f",
        CSI "255C" CSI "255B" + std::string(5000, 'X'),
        CSI "7l" CSI "25;80H" + std::string(200, 'X') + "\t\t\t\b",
        CSI "?=?=5;;=?H" CSI "?=" CSI "=J",
        CSI "2J" CSI "K" CSI "u" CSI "s" CSI "255;255H" CSI "s" CSI "u",
        CSI "255A" CSI "255D\b\b\b" CSI "0;0H" CSI "A" CSI "D",
        CSI "\x80\x9B\xFF" "\x9B" "5C",
        std::string(1000, '\x1B'),
        std::string(500, '\n') + std::string(500, '\t'),
        everyByte,
        sequenceOfEveryByte,
        "\r\n" ESC "[" "25;80H" ESC "[K" ESC "[",
    };
}

// A starting screen for the checks that must hold in any mode and from any cursor.
struct Geometry {
    const char* name;
    StartState state;
};

std::vector<Geometry> Geometries() {
    // The last two are 80x25 screens whose cursor starts outside: 0 wraps to 255, and column 90 of
    // row 30 lies past both edges. The first sequence or glyph must cope with that before anything
    // has put the cursor right.
    return {
        {"80x25", StartState{}},
        {"40x25", WithMode(1)},
        {"80x50", WithFont8x8()},
        {"monochrome", WithMode(7)},
        {"cursor left off the screen", WithCursor(0, 0)},
        {"cursor below the screen", WithCursor(90, 30)},
    };
}

TEST(AnsiDriver, BadInputKeepsTheInvariants) {
    for (const Geometry& geometry : Geometries()) {
        for (const std::string& input : NastyInputs()) {
            // Shows the first 40 bytes only, as some inputs run to thousands.
            SCOPED_TRACE(testing::Message() << geometry.name << ": " << testing::PrintToString(input.substr(0, 40)));
            const std::span<const std::uint8_t> writes[] = {Bytes(input)};
            ansi_driver_checks::Rendering rendering;
            // Returns null when the invariants hold, otherwise a text naming the one that broke.
            const char* broken = ansi_driver_checks::RenderChecked(geometry.state, writes, rendering);
            // The text after << is evaluated only when the check fails, so a null pointer is never
            // streamed.
            EXPECT_EQ(broken, nullptr) << broken;

            // And the driver recovers: a CR ends any sequence left open.
            Write("\r" CSI "HZ");
            // ScreenSegment follows the mode, so the check also finds Z on the monochrome screen.
            // The input may have left the cursor anywhere and wrapping off, but after CR and home
            // Z must be in the first cell.
            EXPECT_EQ(VideoByte(ScreenSegment(), 0), 'Z');
            EXPECT_EQ(CursorNow().column, 2);
            EXPECT_EQ(CursorNow().row, 1);
        }
    }
}

// The 80x25 colour screen is the first 4000 bytes of B800; B000 is never touched.
TEST(AnsiDriver, ColourScreenStaysInItsCells) {
    constexpr std::uint32_t ScreenBytes = Columns * Rows * CellBytes;
    Reset({1, 1});
    // Taken after the reset, so the blank screen that the reset draws does not count as a change.
    const auto before = Pc.video;
    // The first # fills the bottom right cell and scrolls, and the rest go on wrapping and
    // scrolling. ED, EL and two LFs on the last row then cover the other ways of writing cells.
    Write(CSI "44m" CSI "25;80H" + std::string(3000, '#') + CSI "2J" CSI "25;1H" CSI "K\n\n");
    for (std::uint32_t i = 0; i < VideoMemoryBytes; ++i) {
        if (i >= ColourWindow && i < ColourWindow + ScreenBytes) continue;
        // ASSERT stops at the first stray byte. A scroll gone wrong could otherwise report
        // thousands.
        ASSERT_EQ(Pc.video[i], before[i]) << "byte " << i;
    }
    // Shows that the input did reach the screen, as a driver that wrote nothing would pass the
    // loop above.
    EXPECT_EQ(AttributeAt(80, 25), OnBlue);
}

// ---------------------------------------------------------------------------
// The same bytes render the same whether written whole, split in two writes
// at any point, or byte by byte.

// Renders the writes from the cursor at (5, 5), checking the invariants.
ansi_driver_checks::Rendering Render(const std::vector<std::string>& writes) {
    StartState start;
    start.cursorColumn = 5;
    start.cursorRow = 5;
    std::vector<std::span<const std::uint8_t>> spans;
    // The spans point into the strings of writes, which the caller keeps alive for the whole call.
    for (const std::string& write : writes) spans.push_back(Bytes(write));
    ansi_driver_checks::Rendering rendering;
    const char* broken = ansi_driver_checks::RenderChecked(start, spans, rendering);
    EXPECT_EQ(broken, nullptr) << broken;
    return rendering;
}

void ExpectSame(const ansi_driver_checks::Rendering& a, const ansi_driver_checks::Rendering& b) {
    // Null means the two renderings agree, otherwise the text names what differs.
    const char* difference = ansi_driver_checks::CompareRenderings(a, b);
    EXPECT_EQ(difference, nullptr) << difference;
}

TEST(AnsiDriver, SplitWritesRenderLikeWholeWrites) {
    // Between them the inputs hold sequences, cancelled sequences, more than 16 parameters, wraps,
    // scrolls and controls, so the split point falls in the middle of each of these at some turn.
    const std::string inputs[] = {
        CSI "1;30m" + std::string(20, '\xC4') + CSI "s\r\n" CSI "u" CSI "0;1mtext" CSI "A" CSI "255D",
        CSI "13;1H" CSI "5Cword" CSI "A\r\n" CSI "58C" CSI "0m" CSI "?7l" + std::string(90, 'w'),
        ESC "X" ESC ESC "[31;44m" CSI "3\r" CSI "\xC4" CSI "1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18m",
        "a\tb\bc\a\r\n" CSI "25;80Hzz" CSI "2J" CSI "K" CSI "99;1H" CSI "6n" CSI "65;66p",
    };
    for (const std::string& input : inputs) {
        SCOPED_TRACE(testing::PrintToString(input));
        const ansi_driver_checks::Rendering whole = Render({input});
        // Runs from 1 to size - 1, so neither half is empty. Each split is rendered from a fresh
        // start and compared with the same whole rendering.
        for (std::size_t split = 1; split < input.size(); ++split) {
            SCOPED_TRACE(split);
            ExpectSame(Render({input.substr(0, split), input.substr(split)}), whole);
        }
        std::vector<std::string> bytes;
        // Builds a string of one character for each byte, so every write carries a single byte.
        for (char byte : input) bytes.emplace_back(1, byte);
        ExpectSame(Render(bytes), whole);
    }
}

// ---------------------------------------------------------------------------
// Runs of glyphs are drawn at once, but the machine sees what it saw when
// the driver asked the BIOS around every glyph: the same cells, cursor, state,
// cursor placements and time.

// Art as the document has it: colours, line glyphs, saves and restores, rows
// that wrap at the edge and scroll at the bottom, wrapping off, tabs and
// controls in the middle of runs, sequences cut by glyphs.
std::string MixedArt() {
    std::string art;
    // The run grows by 3 glyphs a row, up to 117. It first passes the edge at row 14 (42 glyphs)
    // on 40 columns and at row 27 (81) on 80. Forty rows are also enough to scroll a 25-row
    // screen, and row % 8 goes through all the colours.
    for (int row = 0; row < 40; ++row) {
        art += CSI "1;3" + std::to_string(row % 8) + "m" + std::string(row * 3, '\xC4') + CSI "s";
        // The restore goes back to the end of the line glyphs, so EL erases from there and the
        // next glyphs are drawn over cells already used.
        art += CSI "0;44mtext\tand\ttabs\b\a" CSI "u" CSI "K" CSI "A" CSI "3Cx\r\n";
    }
    // With wrapping off, 95 glyphs are more than a row holds, so the last of them overwrite one
    // another in the last column. Wrapping is turned on again for what follows.
    art += CSI "25;70H" + std::string(300, '\xDB') + CSI "?7l" + std::string(95, 'w') + CSI "7h" + "\r\n";
    // Here glyphs arrive while a sequence is open and must cancel it before the run begins. The
    // 4000 # start from home: that is two full 80x25 screens, and exactly one of 80x50, where the
    // last glyph falls in the bottom right cell and causes a scroll.
    art += ESC "X" CSI "3\xB0\xB1" CSI "12;" "\xB2" CSI "2J" + std::string(4000, '#') + CSI "25;80Hz\n";
    return art;
}

ansi_driver_checks::Rendering RenderAt(const StartState& start, const std::string& bytes,
                                       void (*write)(std::span<const std::uint8_t>)) {
    const std::span<const std::uint8_t> writes[] = {Bytes(bytes)};
    ansi_driver_checks::Rendering rendering;
    // The writer is the only thing that differs between two calls with the same start and bytes,
    // so any difference in the renderings comes from it.
    const char* broken = ansi_driver_checks::RenderChecked(start, writes, rendering, write);
    EXPECT_EQ(broken, nullptr) << broken;
    return rendering;
}

TEST(AnsiDriver, RunsChargeAndDrawAsByteByByte) {
    const std::string art = MixedArt();
    for (const Geometry& geometry : Geometries()) {
        for (const char* profile : {"286", "386", "486"}) {
            SCOPED_TRACE(testing::Message() << geometry.name << ", " << profile);
            StartState start = geometry.state;
            // The result is used without a check, so the name must be one that FindProfile knows.
            start.profile = *FindProfile(profile);
            const ansi_driver_checks::Rendering runs = RenderAt(start, art, ConsoleDeviceWrite);
            const ansi_driver_checks::Rendering bytes = RenderAt(start, art, ansi_driver_checks::WriteByteByByte);
            ExpectSame(runs, bytes);
            // Two clocks that never moved would also compare equal, so the time must be more than
            // nothing.
            EXPECT_GT(runs.nanoseconds, 0u);
        }
    }
}

// A BIOS that holds a screen larger than video memory (no mode sets one, but
// its fields are the BIOS's to keep): a run across the end of video memory
// writes cell by cell, the cells past it on the open bus, and still stops
// where Ground stops drawing, as byte by byte does.
TEST(AnsiDriver, RunsAcrossTheEndOfVideoMemoryDrawAsByteByByte) {
    struct Result {
        std::vector<std::uint8_t> video;
        int column, row;
        std::uint64_t nanoseconds;
        std::uint32_t placements;
        bool operator==(const Result&) const = default;
    };
    auto render = [](void (*write)(std::span<const std::uint8_t>)) {
        // The reset comes first because it would undo the BIOS fields set below.
        ResetMachine({});
        Pc.bios.columns = 200;  // row 81 starts 32400 bytes into B800h: 184 cells before its end
        Pc.bios.rows = 100;
        Pc.bios.cursorColumn = 180;
        // These fields are 0-based, unlike those of StartState. From column 180, A to D fill the
        // last four cells of video memory, columns 180 to 183, and E to H fall past its end. CR
        // then comes back to column 0 of the same row, where X, Y and Z are drawn inside video
        // memory again.
        Pc.bios.cursorRow = 81;
        const std::string bytes = "ABCDEFGH\rX\x1b[1mYZ\n";
        write(Bytes(bytes));
        return Result{{Pc.video.begin(), Pc.video.end()}, Pc.bios.cursorColumn, Pc.bios.cursorRow,
                      Pc.clock.nanoseconds, Pc.bios.cursorPositionCalls};
    };
    const Result runs = render(ConsoleDeviceWrite);
    // EXPECT_TRUE reports only that the results differ, without printing the whole of video
    // memory.
    EXPECT_TRUE(runs == render(ansi_driver_checks::WriteByteByByte));
    // D is the fourth glyph, 6 bytes after A: 32400 + 360 + 6 = 32766, with its attribute in byte
    // 32767, the last of the segment's 32 KB.
    EXPECT_EQ(runs.video[ColourWindow + 32400 + 180 * CellBytes + 6], 'D');  // the last cell in video memory
    EXPECT_EQ(runs.video[ColourWindow + 32400], 'X');
    EXPECT_EQ(runs.video[ColourWindow + 32400 + 2], 'Y');
    EXPECT_EQ(runs.column, 3);  // LF keeps the column
    EXPECT_EQ(runs.row, 82);
}

// The figures worked out from the 386's cost table: a console byte 20 us, a
// BIOS video call 25 us, a video byte written 0.77 us and one read 1 us.
TEST(AnsiDriver, RunsChargeTheCostTable) {
    // Time and placements are counted from the start of the input. Both are exact, so a BIOS call
    // added to or taken from the driver shows up here.
    struct Figure {
        const char* name;
        Position start;
        std::string input;
        std::uint64_t nanoseconds;
        std::uint32_t placements;
    };
    // Every input byte costs 20000 ns, those inside a sequence too: CSI "3;10H" is 7 bytes and 5
    // calls, 140000 + 125000 = 265000. A TAB is charged as one byte but draws as separate glyphs:
    // from column 5 that is 1 placement to find the cursor and 2 for each of 4 spaces, 9 in all.
    // EL from column 71 writes 10 cells of 2 bytes.
    const Figure figures[] = {
        // Each glyph: 11 calls (the cursor found in 5, the cell, the screen's
        // size, the cursor placed in 3), 2 video bytes; 2 placements.
        {"two glyphs", {1, 1}, "AB", 2 * 20000 + 22 * 25000 + 4 * 770, 4},
        // The last column wraps: 21 calls, 4 placements.
        {"a wrap", {80, 3}, "A", 20000 + 21 * 25000 + 2 * 770, 4},
        // The last cell of the screen: 20 calls and the scroll's own, which
        // reads 24 rows of 160 bytes and writes 25.
        {"a scroll", {80, 25}, "A", 20000 + 21 * 25000 + 2 * 770 + 3840 * 1000 + 4000 * 770, 3},
        // The controls and commands: the cursor found costs 5 calls and a
        // placement, the screen's size 2, the cursor placed 3 and a placement.
        {"CR: found, placed", {5, 3}, "\r", 20000 + 8 * 25000, 2},
        {"LF: found, sized, placed", {5, 3}, "\n", 20000 + 10 * 25000, 2},
        {"LF on the last row: found, sized, the scroll sized and made", {5, 25}, "\n",
         20000 + 10 * 25000 + 3840 * 1000 + 4000 * 770, 1},
        {"BS: found, placed", {5, 3}, "\b", 20000 + 8 * 25000, 2},
        {"TAB from column 5: found, then 4 glyphs", {5, 3}, "\t", 20000 + 5 * 25000 + 4 * (11 * 25000 + 2 * 770), 9},
        {"CUF", {5, 3}, CSI "4C", 4 * 20000 + 8 * 25000, 2},
        {"CUU", {5, 3}, CSI "A", 3 * 20000 + 8 * 25000, 2},
        {"CUP: sized, placed", {5, 3}, CSI "3;10H", 7 * 20000 + 5 * 25000, 1},
        {"CUP below the screen: sized only", {5, 3}, CSI "30;10H", 8 * 20000 + 2 * 25000, 0},
        {"ED: the scroll sized and made, placed", {5, 3}, CSI "2J", 4 * 20000 + 6 * 25000 + 4000 * 770, 1},
        {"EL from column 71: found, 10 cells, sized", {71, 3}, CSI "K", 3 * 20000 + 8 * 25000 + 20 * 770, 1},
        {"SCP: found", {5, 3}, CSI "s", 3 * 20000 + 5 * 25000, 1},
        {"RCP: placed", {5, 3}, CSI "u", 3 * 20000 + 3 * 25000, 1},
        {"SGR: no call", {5, 3}, CSI "1;31m", 7 * 20000, 0},
        {"a final of no command: a glyph", {5, 3}, CSI "Z", 3 * 20000 + 11 * 25000 + 2 * 770, 2},
    };
    struct Writer {
        const char* name;
        void (*write)(std::span<const std::uint8_t>);
    };
    // The previous tests only show that the two ways agree. Here each must meet the worked
    // figures, so an error common to both is caught.
    const Writer writers[] = {{"byte by byte", ansi_driver_checks::WriteByteByByte},
                              {"the console device", ConsoleDeviceWrite}};
    for (const Writer& writer : writers) {
        for (const Figure& figure : figures) {
            SCOPED_TRACE(testing::Message() << figure.name << ", " << writer.name);
            StartState start;
            // The figures hold for this profile alone, as they are built from its costs.
            start.profile = *FindProfile("386");
            start.cursorColumn = static_cast<std::uint8_t>(figure.start.column);
            start.cursorRow = static_cast<std::uint8_t>(figure.start.row);
            const ansi_driver_checks::Rendering rendering = RenderAt(start, figure.input, writer.write);
            EXPECT_EQ(rendering.nanoseconds, figure.nanoseconds);
            // Checked apart from the time, since a placement has no cost of its own in the
            // figures: a scroll and a wrap take the same 21 calls but make 3 placements and 4.
            EXPECT_EQ(rendering.cursorPlacements, figure.placements);
        }
    }
}

}  // namespace
