// korvandel on a pseudo-terminal of the test's own, which plays a terminal
// that draws ambiguous-width glyphs two cells wide (or one): it answers the
// cursor position request korvandel sends with the first screen, and reads
// what korvandel draws after the answer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "host/terminal/glyphs.h"
#include "pc/code_page_437.h"
#include "tests/host/pty_run.h"

namespace {

using tests::PtyRun;

const std::string PositionRequest = "\x1b[6n";
const std::string LineDrawingOn = "\x1b(0";  // xterm's smacs
const std::string ClearScreen = "\x1b[2J";   // the end of xterm's clear
// The probe's glyph stands at row 2, column 1: narrow leaves the cursor at
// column 2, wide at column 3.
const std::string NarrowAnswer = "\x1b[2;2R";
const std::string WideAnswer = "\x1b[2;3R";
const std::string LastText = "Code by Jo Lindt";  // the end of the screen's bottom row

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
    PtyRun run("xterm-256color", "C.UTF-8");
    ASSERT_GT(run.child, 0);
    ASSERT_TRUE(run.ReadUntil(PositionRequest)) << run.output.size() << " bytes";
    // Unanswered, the first screen is drawn all the same, with its lines
    // from the line-drawing set (a narrow terminal's, as it is taken).
    const std::size_t asked = run.output.find(PositionRequest) + PositionRequest.size();
    ASSERT_TRUE(run.ReadUntil(LastText, asked));
    EXPECT_NE(run.output.find(LineDrawingOn, asked), std::string::npos);
    EXPECT_EQ(run.Leave(), 255);
}

// Bytes the terminal sends, each write after a pause (the first at once).
struct AnswerCase {
    const char* name;
    std::vector<std::string> writes;
};

void PrintTo(const AnswerCase& answerCase, std::ostream* out) { *out << answerCase.name; }

constexpr auto BetweenWrites = std::chrono::milliseconds(50);  // past the Esc delay: reads of their own
const std::string ShiftF3 = "\x1b[1;2R";  // xterm's Shift-F3, a report of row 1

class WideAnswers : public ::testing::TestWithParam<AnswerCase> {};

// The answer counts whatever other report comes before or with it.
TEST_P(WideAnswers, RedrawsTheScreenOneCellPerGlyph) {
    PtyRun run("xterm-256color", "C.UTF-8");
    ASSERT_GT(run.child, 0);
    ASSERT_TRUE(run.ReadUntil(PositionRequest));
    ASSERT_TRUE(run.ReadUntil(LastText, run.output.find(PositionRequest)));  // the first screen is out
    const std::size_t answered = run.output.size();
    for (const std::string& bytes : GetParam().writes) {
        if (&bytes != &GetParam().writes.front()) std::this_thread::sleep_for(BetweenWrites);
        run.Type(bytes);
    }
    // The whole screen again, after a clear, its text as it was.
    ASSERT_TRUE(run.ReadUntil(ClearScreen, answered)) << "no redraw after the answer";
    const std::size_t cleared = run.output.find(ClearScreen, answered);
    ASSERT_TRUE(run.ReadUntil(LastText, cleared));
    EXPECT_EQ(run.Leave(), 255);
    const std::string after = run.output.substr(cleared);
    // Such a terminal draws the line-drawing set wide too: lines and blocks in ASCII.
    EXPECT_EQ(after.find(LineDrawingOn), std::string::npos);
    EXPECT_NE(after.find("-"), std::string::npos);
    int ambiguous = 0;
    for (const char32_t point : DecodeUtf8(after)) ambiguous += IsAmbiguousPicture(point) ? 1 : 0;
    EXPECT_EQ(ambiguous, 0) << "glyphs of ambiguous width drawn after the answer";
}

INSTANTIATE_TEST_SUITE_P(
    Reports, WideAnswers,
    ::testing::Values(AnswerCase{"Alone", {WideAnswer}}, AnswerCase{"AfterShiftF3", {ShiftF3, WideAnswer}},
                      AnswerCase{"AfterShiftF3InOneRead", {ShiftF3 + WideAnswer}},
                      AnswerCase{"BeforeShiftF3InOneRead", {WideAnswer + ShiftF3}},
                      AnswerCase{"AfterAKey", {"\x1b[B", WideAnswer}}),
    [](const auto& info) { return std::string(info.param.name); });

class EscBeforeTheAnswer : public ::testing::TestWithParam<int> {};

// An Esc typed as the answer comes, in the same read or inside the Esc
// delay, is the Esc key: korvandel leaves with the program's status.
TEST_P(EscBeforeTheAnswer, LeavesAsEsc) {
    PtyRun run("xterm-256color", "C.UTF-8");
    ASSERT_GT(run.child, 0);
    ASSERT_TRUE(run.ReadUntil(PositionRequest));
    ASSERT_TRUE(run.ReadUntil(LastText, run.output.find(PositionRequest)));
    const auto gap = std::chrono::milliseconds(GetParam());
    if (gap.count() == 0) {
        run.Type("\x1b" + WideAnswer);
    } else {
        run.Type("\x1b");
        std::this_thread::sleep_for(gap);
        // korvandel may have left already (after the Esc delay): the answer then goes nowhere.
        [[maybe_unused]] const ssize_t sent = write(run.master, WideAnswer.data(), WideAnswer.size());
    }
    EXPECT_EQ(run.Finish(), 255);
}

INSTANTIATE_TEST_SUITE_P(Milliseconds, EscBeforeTheAnswer, ::testing::Values(0, 1, 10, 30),
                         [](const auto& info) { return std::to_string(info.param) + "ms"; });

TEST(WidthProbe, ANarrowAnswerChangesNothing) {
    PtyRun run("xterm-256color", "C.UTF-8");
    ASSERT_GT(run.child, 0);
    ASSERT_TRUE(run.ReadUntil(PositionRequest));
    ASSERT_TRUE(run.ReadUntil(LastText, run.output.find(PositionRequest)));
    const std::size_t answered = run.output.size();
    run.Type(NarrowAnswer);  // read in one batch with the Esc that follows: a redraw would come first
    EXPECT_EQ(run.Leave(), 255);
    EXPECT_EQ(run.output.find(LineDrawingOn, answered), std::string::npos);
}

}  // namespace
