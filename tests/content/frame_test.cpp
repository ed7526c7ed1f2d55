// FrameScreen against the layout of the frame: which byte and attribute every
// cell of the title row, the blank rows and the caption row holds.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "content/frame.h"

namespace {
using namespace content;
}  // namespace

namespace {

constexpr std::uint8_t DarkGrey = 0x08;
constexpr std::uint8_t LightGrey = 0x07;
constexpr std::uint8_t White = 0x0F;

constexpr std::uint8_t Space = 0x20;
constexpr std::uint8_t HorizontalLine = 0xC4;
constexpr std::uint8_t FullBlock = 0xDB;
constexpr std::uint8_t NoBreakSpace = 0xFF;

constexpr int HeaderBytes = 6;
constexpr int RowBytes = FrameColumns * 2;

// Byte offset of cell (column, row), both from 1, in the cell data.
constexpr int CellOffset(int column, int row) { return RowBytes * (row - 1) + 2 * (column - 1); }

std::uint8_t CharAt(int column, int row) { return FrameScreen.cells[CellOffset(column, row)]; }
std::uint8_t AttrAt(int column, int row) { return FrameScreen.cells[CellOffset(column, row) + 1]; }

// A run of cells in one row. `fill` is one byte repeated over the run, or
// text exactly as long as the run, or empty where the characters are
// checked by a test of their own (the title, the captions).
struct Span {
    int first;
    int last;
    std::string_view fill;
    std::uint8_t attribute;
};

const std::string Line(1, static_cast<char>(HorizontalLine));
const std::string Block(1, static_cast<char>(FullBlock));
const std::string Blank(1, static_cast<char>(Space));

const std::vector<Span> TitleRow = {
    {1, 17, Line, DarkGrey},   {18, 18, Blank, DarkGrey}, {19, 35, "", LightGrey},
    {36, 36, Blank, White},    {37, 37, Line, DarkGrey},  {38, 38, Blank, DarkGrey},
    {39, 40, "0%", White},     {41, 41, Blank, White},    {42, 56, Block, LightGrey},
    {57, 57, Blank, LightGrey}, {58, 61, "100%", White},  {62, 62, Blank, White},
    {63, 80, Line, DarkGrey},
};

constexpr int FirstCaptionStart = 15;
constexpr int FirstCaptionLength = 31;
constexpr int SecondCaptionStart = 51;
constexpr int SecondCaptionLength = 16;

const std::vector<Span> CaptionRow = {
    {1, 13, Line, DarkGrey},
    {14, 14, Blank, DarkGrey},
    {FirstCaptionStart, FirstCaptionStart + FirstCaptionLength - 1, "", LightGrey},
    {46, 46, Blank, White},
    {47, 49, Line, DarkGrey},
    {50, 50, Blank, DarkGrey},
    {SecondCaptionStart, SecondCaptionStart + SecondCaptionLength - 1, "", LightGrey},
    {67, 67, Blank, White},
    {68, 80, Line, DarkGrey},
};

void ExpectRowMatches(int row, const std::vector<Span>& spans) {
    int nextColumn = 1;
    for (const Span& span : spans) {
        ASSERT_EQ(span.first, nextColumn) << "spans of row " << row << " must tile it";
        const int length = span.last - span.first + 1;
        ASSERT_TRUE(span.fill.size() <= 1 || static_cast<int>(span.fill.size()) == length);
        for (int column = span.first; column <= span.last; ++column) {
            SCOPED_TRACE("cell (" + std::to_string(column) + ", " + std::to_string(row) + ")");
            EXPECT_EQ(AttrAt(column, row), span.attribute);
            if (span.fill.empty()) continue;
            const char expected = span.fill.size() == 1 ? span.fill[0] : span.fill[column - span.first];
            EXPECT_EQ(CharAt(column, row), static_cast<std::uint8_t>(expected));
        }
        nextColumn = span.last + 1;
    }
    EXPECT_EQ(nextColumn, FrameColumns + 1) << "spans of row " << row << " must reach the last column";
}

TEST(FrameScreen, HeaderStatesTheScreenItHolds) {
    EXPECT_EQ(FrameScreen.header.width, 80);
    EXPECT_EQ(FrameScreen.header.height, 25);
    EXPECT_EQ(FrameScreen.header.cellBytes, 4000);

    // Three little-endian words, then the cells from offset 6.
    const std::uint8_t expected[HeaderBytes] = {0x50, 0x00, 0x19, 0x00, 0xA0, 0x0F};
    std::uint8_t raw[HeaderBytes];
    std::memcpy(raw, &FrameScreen, HeaderBytes);
    for (int i = 0; i < HeaderBytes; ++i) EXPECT_EQ(raw[i], expected[i]) << "header byte " << i;
    EXPECT_EQ(offsetof(FrameObject, cells), static_cast<std::size_t>(HeaderBytes));
}

TEST(FrameScreen, TitleRowMatchesLayout) { ExpectRowMatches(1, TitleRow); }

TEST(FrameScreen, CaptionRowMatchesLayout) { ExpectRowMatches(FrameRows, CaptionRow); }

TEST(FrameScreen, RowsBetweenAreWhiteSpaces) {
    for (int row = 2; row <= FrameRows - 1; ++row) {
        for (int column = 1; column <= FrameColumns; ++column) {
            SCOPED_TRACE("cell (" + std::to_string(column) + ", " + std::to_string(row) + ")");
            EXPECT_EQ(CharAt(column, row), Space);
            EXPECT_EQ(AttrAt(column, row), White);
        }
    }
}

// KORVANDEL in every other column from 19; the gap after K is a real space,
// the seven later gaps are FFh. Both show blank, but they are different bytes.
TEST(FrameScreen, TitleIsLetterSpacedWithTwoKindsOfGap) {
    struct TitleCell {
        int column;
        std::uint8_t character;
    };
    const TitleCell cells[] = {
        {19, 'K'}, {20, Space},        {21, 'O'}, {22, NoBreakSpace}, {23, 'R'}, {24, NoBreakSpace},
        {25, 'V'}, {26, NoBreakSpace}, {27, 'A'}, {28, NoBreakSpace}, {29, 'N'}, {30, NoBreakSpace},
        {31, 'D'}, {32, NoBreakSpace}, {33, 'E'}, {34, NoBreakSpace}, {35, 'L'},
    };
    for (const TitleCell& cell : cells) {
        EXPECT_EQ(CharAt(cell.column, 1), cell.character) << "column " << cell.column;
    }
}

// The viewer copies the cells as a block; bytes that a console would treat
// as special must sit in the data as they are, at the documented offsets.
TEST(FrameScreen, RawBytesSitAtDocumentedOffsets) {
    struct RawByte {
        int objectOffset;
        std::uint8_t value;
    };
    const RawByte bytes[] = {
        {88, FullBlock},  // (42, 1): first cell of the track, cell byte 82
        {89, LightGrey},
        {HeaderBytes + CellOffset(22, 1), NoBreakSpace},  // first FFh gap of the title
        {HeaderBytes + 3840, HorizontalLine},             // (1, 25): row 25 begins at cell byte 3840
        {HeaderBytes + 3840 + 1, DarkGrey},
    };
    const auto* object = reinterpret_cast<const std::uint8_t*>(&FrameScreen);
    for (const RawByte& expected : bytes) {
        EXPECT_EQ(object[expected.objectOffset], expected.value) << "object offset " << expected.objectOffset;
    }
}

// The caption spans hold for captions of exactly 31 and 16 characters, so each
// caption must fill its span: printable ASCII, no padding at either end.
TEST(FrameScreen, CaptionsArePrintableAndFillTheirSpans) {
    struct Caption {
        int start;
        int length;
    };
    for (const Caption caption : {Caption{FirstCaptionStart, FirstCaptionLength},
                                  Caption{SecondCaptionStart, SecondCaptionLength}}) {
        std::string text;
        for (int column = caption.start; column < caption.start + caption.length; ++column) {
            text.push_back(static_cast<char>(CharAt(column, FrameRows)));
        }
        SCOPED_TRACE("caption \"" + text + "\"");
        for (const char c : text) {
            EXPECT_TRUE(c >= 0x20 && c <= 0x7E) << "byte " << static_cast<int>(static_cast<unsigned char>(c));
        }
        EXPECT_NE(text.front(), ' ');
        EXPECT_NE(text.back(), ' ');
    }
}

}  // namespace
