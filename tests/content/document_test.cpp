// DocumentLines against the layout of the interview: every fact about the
// document that its bytes show without drawing them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content/document.h"

namespace {
using namespace content;
}  // namespace

namespace {

using namespace std::string_view_literals;

constexpr char Esc = '\x1b';
constexpr char HorizontalLine = '\xc4';

constexpr int LongestLine = 12;  // the second rule with its two moves
constexpr std::size_t LongestLength = 98;
constexpr std::size_t ShortestNonEmpty = 6;
constexpr int EmptyLines = 31;
constexpr int RuleGlyphs = 79;

// A split row's first line: 73 bytes of the row and the 3-byte sequence.
constexpr std::size_t CutBytes = 73;
constexpr std::size_t SplitFirstLength = CutBytes + 3;

constexpr auto InterviewerPrefix = " \x1b[0mTR\x1b[1;30m: \x1b[37m"sv;
constexpr auto IntervieweePrefix = " \x1b[33mMS\x1b[30m: \x1b[37m"sv;
constexpr auto Continuation = "\x1b[5C"sv;
constexpr auto CursorUp = "\x1b[A"sv;
constexpr auto SavePosition = "\x1b[s"sv;
constexpr auto RestorePosition = "\x1b[u"sv;
constexpr auto BackToColumnOne = "\x1b[255D"sv;
constexpr auto ResetAttribute = "\x1b[0m"sv;

std::string_view Line(int k) { return DocumentLines[static_cast<std::size_t>(k - 1)].View(); }

bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
bool EndsWith(std::string_view s, std::string_view p) { return s.size() >= p.size() && s.substr(s.size() - p.size()) == p; }

// A line cut into text runs and control sequences ESC '[' params final.
struct Token {
    bool control;
    std::string_view bytes;
    std::string_view params;  // control only
    char final = 0;           // control only
};

std::vector<Token> Tokens(int k) {
    const std::string_view line = Line(k);
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] != Esc) {
            const std::size_t end = std::min(line.find(Esc, i), line.size());
            out.push_back({false, line.substr(i, end - i), {}, 0});
            i = end;
            continue;
        }
        std::size_t j = i + 2;
        while (j < line.size() && (std::isdigit(static_cast<unsigned char>(line[j])) || line[j] == ';')) ++j;
        const bool wellFormed = i + 1 < line.size() && line[i + 1] == '[' && j < line.size() &&
                                std::isalpha(static_cast<unsigned char>(line[j]));
        if (!wellFormed) {
            ADD_FAILURE() << "line " << k << ": ESC at byte " << i << " does not start ESC '[' params final";
            return out;
        }
        out.push_back({true, line.substr(i, j + 1 - i), line.substr(i + 2, j - i - 2), line[j]});
        i = j + 1;
    }
    return out;
}

// The columns a line moves the cursor right by: its text plus its forward moves.
int ColumnsFilled(int k) {
    int columns = 0;
    for (const Token& t : Tokens(k)) {
        if (!t.control) columns += static_cast<int>(t.bytes.size());
        if (t.control && t.final == 'C') columns += std::stoi(std::string(t.params));
    }
    return columns;
}

// Lines holding the sequence `bytes`, each once per occurrence, in order.
std::vector<int> LinesWith(std::string_view bytes) {
    std::vector<int> lines;
    for (int k = 1; k <= DocumentLineCount; ++k) {
        for (const Token& t : Tokens(k)) {
            if (t.control && t.bytes == bytes) lines.push_back(k);
        }
    }
    return lines;
}

TEST(DocumentLines, LengthsAndSlots) {
    int empty = 0;
    std::size_t shortest = DocumentLineCapacity;
    std::vector<int> longest;
    for (int k = 1; k <= DocumentLineCount; ++k) {
        const DocumentLine& slot = DocumentLines[static_cast<std::size_t>(k - 1)];
        EXPECT_LE(slot.length, LongestLength) << "line " << k;
        if (slot.length == 0) ++empty;
        if (slot.length > 0) shortest = std::min<std::size_t>(shortest, slot.length);
        if (slot.length == LongestLength) longest.push_back(k);
        for (std::size_t i = slot.length; i < slot.text.size(); ++i)
            ASSERT_EQ(slot.text[i], 0) << "line " << k << " byte " << i << " lies past the length";
    }
    EXPECT_EQ(empty, EmptyLines);
    EXPECT_EQ(shortest, ShortestNonEmpty);
    EXPECT_EQ(longest, std::vector<int>{LongestLine});
}

TEST(DocumentLines, BytesArePrintableRulesOrSequences) {
    std::map<int, int> ruleGlyphs;  // line -> its C4h bytes
    for (int k = 1; k <= DocumentLineCount; ++k) {
        for (const Token& t : Tokens(k)) {
            if (t.control) continue;
            for (const char c : t.bytes) {
                if (c == HorizontalLine) {
                    ++ruleGlyphs[k];
                } else {
                    EXPECT_TRUE(c >= 0x20 && c <= 0x7E) << "line " << k << " holds byte " << int(c & 0xFF);
                }
            }
        }
    }
    // The top rule is drawn by lines 1 and 2 together, the second by line 12.
    std::set<int> ruleLines;
    for (const auto& [k, count] : ruleGlyphs) ruleLines.insert(k);
    EXPECT_EQ(ruleLines, (std::set<int>{1, 2, LongestLine}));
    EXPECT_EQ(ruleGlyphs[1] + ruleGlyphs[2], RuleGlyphs);
    EXPECT_EQ(Line(LongestLine), "\x1b[13;1H\x1b[30m" + std::string(RuleGlyphs, HorizontalLine) + "\x1b[14;1H");
    // Line 1 holds nothing but its colours, its glyphs and the save; line 2 the
    // restore and the rest of the glyphs.
    EXPECT_EQ(Line(1), "\x1b[0;1;30m\x1b[40m" + std::string(static_cast<std::size_t>(ruleGlyphs[1]), HorizontalLine) + "\x1b[s");
    EXPECT_EQ(Line(2), "\x1b[u" + std::string(static_cast<std::size_t>(ruleGlyphs[2]), HorizontalLine));
}

TEST(DocumentLines, SequenceInventory) {
    struct Kind {
        std::string_view bytes;
        int count;
    };
    const Kind kinds[] = {
        {"\x1b[37m", 40},   {"\x1b[0m", 27},   {"\x1b[1;30m", 25}, {"\x1b[30m", 17},
        {"\x1b[33m", 16},   {"\x1b[0;1;30m", 1}, {"\x1b[0;1m", 1}, {"\x1b[40m", 1},
        {"\x1b[5C", 82},    {"\x1b[58C", 14},  {"\x1b[57C", 12},   {"\x1b[74C", 8},
        {"\x1b[62C", 1},    {"\x1b[A", 35},    {"\x1b[s", 7},      {"\x1b[u", 7},
        {"\x1b[255D", 2},
    };
    std::map<std::string, int> seen;
    int total = 0;
    for (int k = 1; k <= DocumentLineCount; ++k) {
        for (const Token& t : Tokens(k)) {
            if (!t.control) continue;
            ++total;
            ++seen[t.final == 'H' ? std::string("H") : std::string(t.bytes)];
        }
    }
    constexpr int Total = 307;
    constexpr int AbsoluteMoves = 11;
    EXPECT_EQ(total, Total);
    EXPECT_EQ(seen["H"], AbsoluteMoves);
    for (const Kind& kind : kinds) {
        EXPECT_EQ(seen[std::string(kind.bytes)], kind.count) << "ESC" << kind.bytes.substr(1);
        seen.erase(std::string(kind.bytes));
    }
    seen.erase("H");
    for (const auto& [bytes, count] : seen) ADD_FAILURE() << "unexpected ESC" << bytes.substr(1) << " x" << count;
}

TEST(DocumentLines, FirstPagePlacesRowsAbsolutely) {
    // Each row from 13 to 23 is reached by one move, in order, in these lines.
    const std::vector<std::pair<int, int>> moves = {
        {12, 13}, {12, 14}, {13, 15}, {13, 16}, {13, 17}, {14, 18},
        {15, 19}, {15, 20}, {16, 21}, {17, 22}, {18, 23},
    };
    std::vector<std::pair<int, int>> found;
    for (int k = 1; k <= DocumentLineCount; ++k) {
        for (const Token& t : Tokens(k)) {
            if (!t.control || t.final != 'H') continue;
            ASSERT_TRUE(EndsWith(t.params, ";1")) << "line " << k << ": a move to column 1";
            found.emplace_back(k, std::stoi(std::string(t.params)));
        }
    }
    EXPECT_EQ(found, moves);

    // In lines 14, 16, 17 and 18 a move to the next row starts a continuation row.
    for (const int k : {14, 16, 17, 18}) {
        const std::string_view line = Line(k);
        const std::size_t move = line.find("\x1b[", RestorePosition.size());
        ASSERT_NE(move, std::string_view::npos);
        const std::size_t moveEnd = line.find('H', move) + 1;
        EXPECT_TRUE(StartsWith(line.substr(moveEnd), Continuation)) << "line " << k;
    }
    EXPECT_EQ(Line(20), "");
}

TEST(DocumentLines, SavesAndRestoresAlternateOnTheFirstPage) {
    const std::vector<int> saves = LinesWith(SavePosition);
    const std::vector<int> restores = LinesWith(RestorePosition);
    ASSERT_EQ(saves.size(), 7u);
    ASSERT_EQ(restores.size(), saves.size());
    // Each save ends its line and the next line restores: save, restore, save...
    std::vector<int> saveLengths;
    for (std::size_t i = 0; i < saves.size(); ++i) {
        const int k = saves[i];
        EXPECT_LE(k, 18);
        EXPECT_EQ(restores[i], k + 1) << "the save in line " << k;
        if (i + 1 < saves.size()) {
            EXPECT_LE(restores[i], saves[i + 1]);
        }
        EXPECT_TRUE(EndsWith(Line(k), SavePosition)) << "line " << k;
        saveLengths.push_back(static_cast<int>(Line(k).size()));
    }
    // Five of the first lines are cut like every split row; the top rule's and
    // the panel row's are shorter.
    std::multiset<int> lengths(saveLengths.begin(), saveLengths.end());
    EXPECT_EQ(lengths, (std::multiset<int>{18, 60, 76, 76, 76, 76, 76}));
    EXPECT_EQ(Line(1).size(), 60u);

    for (const int k : restores) {
        // Line 6 writes the two blanks that begin the row below before it returns.
        const std::string_view expected = k == 6 ? "  \x1b[u"sv : RestorePosition;
        EXPECT_TRUE(StartsWith(Line(k), expected)) << "line " << k;
    }
    EXPECT_EQ(Line(5).size(), 18u);
}

TEST(DocumentLines, CursorUpPairsRejoinWhereTheFirstLineStopped) {
    struct Form {
        std::string_view firstStart;
        int rejoinColumn;
        int pairs;
    };
    const Form forms[] = {
        {InterviewerPrefix, 57, 12},
        {IntervieweePrefix, 58, 14},
        {Continuation, 74, 8},
    };
    std::map<int, int> pairsByColumn;
    int pairs = 0;
    for (int k = 1; k <= DocumentLineCount; ++k) {
        if (!EndsWith(Line(k), CursorUp)) continue;
        ++pairs;
        ASSERT_LT(k, DocumentLineCount);
        EXPECT_EQ(Line(k).size(), SplitFirstLength) << "line " << k;
        const std::vector<Token> second = Tokens(k + 1);
        ASSERT_FALSE(second.empty());
        ASSERT_TRUE(second.front().control && second.front().final == 'C') << "line " << k + 1;
        const int rejoin = std::stoi(std::string(second.front().params));
        EXPECT_EQ(rejoin, ColumnsFilled(k)) << "line " << k + 1;
        const auto form = std::find_if(std::begin(forms), std::end(forms),
                                       [&](const Form& f) { return StartsWith(Line(k), f.firstStart); });
        ASSERT_NE(form, std::end(forms)) << "line " << k;
        EXPECT_EQ(rejoin, form->rejoinColumn) << "line " << k + 1;
        ++pairsByColumn[rejoin];
    }
    EXPECT_EQ(pairs, 34);
    for (const Form& f : forms) EXPECT_EQ(pairsByColumn[f.rejoinColumn], f.pairs) << f.rejoinColumn;

    // Line 23 is the first of them; line 24 goes on at column 59.
    EXPECT_TRUE(EndsWith(Line(23), CursorUp));
    EXPECT_TRUE(StartsWith(Line(24), "\x1b[58C"sv));
}

TEST(DocumentLines, RowRestartedAfterLine112) {
    const std::vector<int> homes = LinesWith(BackToColumnOne);
    EXPECT_EQ(homes, (std::vector<int>{112, 113}));
    // Line 112 is a paragraph's first row that ends by resetting and going back.
    const std::string_view first = Line(112);
    EXPECT_TRUE(StartsWith(first, InterviewerPrefix) || StartsWith(first, IntervieweePrefix));
    EXPECT_TRUE(EndsWith(first, std::string(ResetAttribute) + std::string(BackToColumnOne)));
    EXPECT_LE(first.size(), CutBytes);
    // Line 113 states white again and holds the row's first 73 bytes; line 114
    // goes back up and on where 113 stopped.
    EXPECT_TRUE(StartsWith(Line(113), "\x1b[255D\x1b[0;1m\x1b[5C"sv));
    EXPECT_EQ(Line(113).size(), CutBytes);
    EXPECT_TRUE(StartsWith(Line(114), "\x1b[A\x1b[62C"sv));
    EXPECT_EQ(ColumnsFilled(113), 62);
}

TEST(DocumentLines, ParagraphsAlternateAndAreSeparated) {
    // Where each paragraph's first row begins: at a line's start, or after the
    // first page's moves.
    std::string speakers;
    std::vector<int> firstRows;
    for (int k = 1; k <= DocumentLineCount; ++k) {
        const std::string_view line = Line(k);
        for (const auto& [prefix, speaker] : {std::pair{InterviewerPrefix, 'T'}, std::pair{IntervieweePrefix, 'M'}}) {
            const std::size_t at = line.find(prefix);
            if (at == std::string_view::npos) continue;
            speakers += speaker;
            firstRows.push_back(k);
            for (const Token& t : Tokens(k)) {
                if (t.bytes.data() >= line.data() + at) break;
                EXPECT_TRUE(t.control && t.final == 'H') << "line " << k << ": only moves before the tag";
            }
        }
    }
    std::string alternating;
    for (std::size_t i = 0; i < speakers.size(); ++i) alternating += i % 2 == 0 ? 'T' : 'M';
    EXPECT_EQ(speakers, alternating);
    EXPECT_EQ(std::count(speakers.begin(), speakers.end(), 'T'), 17);
    EXPECT_EQ(std::count(speakers.begin(), speakers.end(), 'M'), 16);
    ASSERT_EQ(firstRows.size(), 33u);
    EXPECT_EQ((std::vector<int>{firstRows[0], firstRows[1], firstRows[2]}), (std::vector<int>{13, 15, 21}));

    // From the third paragraph on an empty line separates each two, and the
    // rows in between are first rows, continuation rows or second lines.
    for (int k = firstRows[2]; k <= DocumentLineCount; ++k) {
        const std::string_view line = Line(k);
        const bool first = std::find(firstRows.begin(), firstRows.end(), k) != firstRows.end();
        if (line.empty()) {
            ASSERT_LT(k, DocumentLineCount);
            EXPECT_TRUE(std::find(firstRows.begin(), firstRows.end(), k + 1) != firstRows.end())
                << "line " << k + 1 << " should begin a paragraph";
        } else if (first && k != firstRows[2]) {
            EXPECT_EQ(Line(k - 1), "") << "line " << k << " should follow an empty line";
        } else if (!first) {
            const std::vector<Token> t = Tokens(k);
            ASSERT_FALSE(t.empty());
            EXPECT_TRUE(t.front().control && (t.front().final == 'C' || t.front().final == 'A' ||
                                              t.front().bytes == BackToColumnOne))
                << "line " << k;
        }
    }
    EXPECT_TRUE(StartsWith(Line(DocumentLineCount), InterviewerPrefix));
    EXPECT_TRUE(EndsWith(Line(DocumentLineCount), ResetAttribute));
}

TEST(DocumentLines, PanelRows) {
    // Line 3 is the heading, lines 4 to 11 the seven label rows (row 7 in lines 5 and 6).
    EXPECT_TRUE(StartsWith(Line(3), "  \x1b[0m"sv));
    EXPECT_TRUE(EndsWith(Line(3), "\x1b[1;30m:"sv));
    for (const int k : {4, 5, 7, 8, 9, 10, 11}) EXPECT_TRUE(StartsWith(Line(k), "  \x1b[0m"sv)) << "line " << k;
    for (const int k : {4, 6, 7, 8, 9, 10, 11})
        EXPECT_NE(Line(k).find("\x1b[1;30m: \x1b[37m"sv), std::string_view::npos) << "line " << k;
}

TEST(DocumentLineAt, NumbersFromOneAndIsEmptyOutside) {
    for (int k = 1; k <= DocumentLineCount; ++k)
        EXPECT_EQ(&DocumentLineAt(static_cast<std::uint16_t>(k)), &DocumentLines[static_cast<std::size_t>(k - 1)]);
    for (const std::uint16_t outside : {std::uint16_t{0}, std::uint16_t{DocumentLineCount + 1}, std::uint16_t{65535}}) {
        const DocumentLine& line = DocumentLineAt(outside);
        EXPECT_EQ(line.length, 0) << outside;
        EXPECT_TRUE(std::all_of(line.text.begin(), line.text.end(), [](std::uint8_t b) { return b == 0; })) << outside;
    }
}

}  // namespace
