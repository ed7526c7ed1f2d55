// The key decoder on byte strings as terminals send them: each case is the
// reads that arrive (a read ends where a pause comes: a wake-up by a signal
// inside the Esc delay, or the Esc delay running out) and the keystrokes that
// must come out. Every case is also fed cut at every byte of each read.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <iomanip>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/terminal/key_decoder.h"

namespace {

using namespace std::chrono_literals;
using host::KeyClock;
using host::KeyEvent;
using host::KeyEventKind;

// The PC's keystrokes, scan code and character.
constexpr std::uint16_t Up = 0x4800, Down = 0x5000, Left = 0x4B00, Right = 0x4D00;
// The high byte is the scan code and the low byte the character, so a low byte of 00h means the
// key has no character: Home is scan code 47h with nothing to type.
constexpr std::uint16_t Home = 0x4700, End = 0x4F00, PageUp = 0x4900, PageDown = 0x5100;
// These keys have both halves: Esc is scan code 01h with character 1Bh. Backspace carries
// character 08h whatever byte the terminal sends for it, so 7Fh under Xterm and 08h under Vt100
// must both come out as 0E08h.
constexpr std::uint16_t Esc = 0x011B, Enter = 0x1C0D, Backspace = 0x0E08, CtrlC = 0x2E03;
// Upper and lower case share a scan code and differ in the character only: q is 1071h and Q is
// 1051h. A comparison of scan codes alone would not tell them apart.
constexpr std::uint16_t SmallQ = 0x1071, CapitalQ = 0x1051, CapitalB = 0x3042, OpenBracket = 0x1A5B;
constexpr std::uint16_t CapitalA = 0x1E41, SmallX = 0x2D78, F1 = 0x3B00, F10 = 0x4400, KeypadCentre = 0x4C00;
constexpr std::uint16_t CapitalH = 0x2348, CapitalP = 0x1950, SmallJ = 0x246A;

// The encodings of the 8-bit controls: in a UTF-8 locale, in any other.
constexpr auto Utf8 = host::ControlEncoding::Utf8;
constexpr auto Bytes = host::ControlEncoding::Bytes;

using Description = std::map<std::string, std::string>;

// The strings of four kinds of terminal, as their descriptions have them.
const Description Xterm = {
    {"kcuu1", "\x1bOA"}, {"kcud1", "\x1bOB"}, {"kcub1", "\x1bOD"}, {"kcuf1", "\x1bOC"}, {"khome", "\x1bOH"},
    {"kend", "\x1bOF"},  {"kpp", "\x1b[5~"},  {"knp", "\x1b[6~"},  {"ka1", "\x1bOw"},   {"ka3", "\x1bOy"},
    {"kb2", "\x1bOu"},   {"kc1", "\x1bOq"},   {"kc3", "\x1bOs"},   {"kbs", "\x7f"},     {"kent", "\x1bOM"},
    {"kf1", "\x1bOP"},   {"kf10", "\x1b[21~"},
};
// F1 here is ESC [ [ A. The second bracket is itself in the range of CSI final bytes, so the plain
// grammar would end the sequence there and type the A; the table's entry has to carry the decoder
// past it.
const Description LinuxConsole = {
    {"kcuu1", "\x1b[A"}, {"kcud1", "\x1b[B"}, {"kcub1", "\x1b[D"}, {"kcuf1", "\x1b[C"}, {"khome", "\x1b[1~"},
    {"kend", "\x1b[4~"}, {"kpp", "\x1b[5~"},  {"knp", "\x1b[6~"},  {"kb2", "\x1b[G"},   {"kbs", "\x7f"},
    {"kf1", "\x1b[[A"},
};
// The keypad strings clash with Xterm's: ESC O q is Home here but End there, and ESC O s is PageUp
// here but PageDown there. Cases that use this description therefore show that the description
// decides, not a fixed list.
const Description Vt100 = {
    {"kcuu1", "\x1bOA"}, {"kcud1", "\x1bOB"}, {"ka1", "\x1bOq"}, {"ka3", "\x1bOs"},
    {"kc1", "\x1bOp"},   {"kc3", "\x1bOn"},   {"kbs", "\x08"},
};
// A description with strings of its own, which no common terminal sends.
const Description Unusual = {{"kcuu1", "\x1b[99~"}, {"knp", "\x1bOZ"}, {"kf1", "\x1b[M"}};

// Builds the decoder's table from a map in place of a real terminal description. A name the map
// lacks is answered with a null pointer, as Vt100 does for "khome". The pointers handed out point
// into the map's own strings, so they hold while the map lives and is not changed.
host::KeyTable TableOf(const Description& description) {
    return host::BuildKeyTable([&](const char* name) -> const char* {
        const auto found = description.find(name);
        return found == description.end() ? nullptr : found->second.c_str();
    });
}

// What happens between one read and the next. Decode turns it into steps of a simulated clock, so
// no test here sleeps and the outcome does not depend on the machine's speed.
enum class Pause {
    None,    // the next read comes at once
    Wakeup,  // a signal wakes the wait 5 ms later; then the next read, 5 ms after that
    Delay,   // the Esc delay runs out before the next read
};

// One arrival of bytes. A sequence may be spread over several reads, and the pause between them
// decides whether it is still one sequence: ESC, a wake-up, then "[B" is Down, but with the delay
// in between it is Esc, "[" and "B".
struct Read {
    std::string bytes;
    Pause after = Pause::None;
};

// One row of the tables below. The expected keys are in the order typed, and an empty list means
// that the input must give no keystroke.
struct KeyCase {
    const char* name;
    std::vector<Read> reads;
    std::vector<std::uint16_t> keys;
    // Only the address is kept, so a description must outlive its cases; the ones used here are
    // constants of this file. A case that names none is decoded as Xterm.
    const Description* description = &Xterm;
    host::ControlEncoding encoding = Utf8;
};

// A wake-up pause takes two of these steps, 10 ms from one read to the next. That must stay below
// the Esc delay, or the wake-up cases would turn into delay cases.
constexpr auto WakeupStep = 5ms;
// Must be longer than the Esc delay, so that a single step from the last byte passes the deadline.
// The KeyDeadline test below expects 25 ms from a decoder made with the default delay.
constexpr auto DelayStep = 30ms;

// Feeds the reads, each cut into pieces at `cut` bytes (0: whole), and gives
// the keystrokes; the Esc delay runs out after the last read.
std::vector<std::uint16_t> Decode(const KeyCase& keyCase, std::size_t cut, std::vector<KeyEvent>* all = nullptr) {
    // A new decoder for each call, so nothing left from one cut can influence the next.
    host::KeyDecoder decoder = host::MakeKeyDecoder(TableOf(*keyCase.description), host::EscDelay, keyCase.encoding);
    std::vector<KeyEvent> events;
    // Time starts at the clock's zero and moves only by the steps below; the real clock is not
    // read.
    KeyClock::time_point now{};
    for (const Read& read : keyCase.reads) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(read.bytes.data());
        // For an empty read with a cut of 0 the piece is 0 bytes long, but the loop below then
        // does not run at all, so it cannot stand still.
        const std::size_t piece = cut == 0 ? read.bytes.size() : cut;
        // All pieces of a read arrive at the same moment, with no time passed between them, so the
        // decoder has to carry a half-read sequence from call to call. "ESC [ B" cut at 2 is fed
        // as "ESC [" and then "B". The last piece is shortened to what is left.
        for (std::size_t at = 0; at < read.bytes.size(); at += piece)
            host::FeedKeyBytes(decoder, {bytes + at, std::min(piece, read.bytes.size() - at)}, now, events);
        // The decoder is told the time halfway, at 5 ms, and the next read comes at 10 ms. An open
        // sequence must survive both.
        if (read.after == Pause::Wakeup) {
            now += WakeupStep;
            host::PassKeyTime(decoder, now, events);
            now += WakeupStep;
        } else if (read.after == Pause::Delay) {
            // Time passes with no bytes, so whatever is open is settled before the next read: a
            // lone ESC becomes the Esc key and an unfinished sequence is dropped.
            now += DelayStep;
            host::PassKeyTime(decoder, now, events);
        }
    }
    // A last ESC could still be the start of a sequence, so it becomes a key only once the delay
    // has run out. Without this step LoneEsc would give nothing.
    now += DelayStep;
    host::PassKeyTime(decoder, now, events);
    EXPECT_EQ(decoder.state, host::DecoderState::Ground) << "a sequence still waits after the Esc delay";
    // Cursor reports are left out here, so the keystroke lists stay comparable when a terminal's
    // answer is mixed in. A caller that wants the reports passes `all`.
    std::vector<std::uint16_t> keys;
    for (const KeyEvent& event : events)
        if (event.kind == KeyEventKind::Keystroke) keys.push_back(event.keystroke);
    // Replaces what the caller's vector held, so the same vector may be used for several calls.
    if (all) *all = events;
    return keys;
}

// Keystrokes as four hex digits each, so that a failed comparison shows readable codes: Esc and
// Down give "011b 5000 ". The width holds for one number only and is set again for each; base and
// fill stay set.
std::string Hex(const std::vector<std::uint16_t>& keys) {
    std::ostringstream text;
    for (std::uint16_t key : keys) text << std::hex << std::setw(4) << std::setfill('0') << key << " ";
    return text.str();
}

// GoogleTest finds this by the argument's type and prints the case's name in place of the object's
// raw bytes.
void PrintTo(const KeyCase& keyCase, std::ostream* out) { *out << keyCase.name; }

class KeyDecoding : public ::testing::TestWithParam<KeyCase> {};

// The whole reads come first, then pieces of every size from 1 up to one byte less than the
// longest read. Each inner position of a read is the first cut for some size: a sequence of 3
// bytes is fed as 1+1+1 and as 2+1. At the longest size nothing would be cut, which is the whole
// feed again.
TEST_P(KeyDecoding, GivesTheKeysTypedWhole) {
    const KeyCase& keyCase = GetParam();
    EXPECT_EQ(Hex(Decode(keyCase, 0)), Hex(keyCase.keys));
    std::size_t longest = 0;
    for (const Read& read : keyCase.reads) longest = std::max(longest, read.bytes.size());
    for (std::size_t cut = 1; cut < longest; ++cut) EXPECT_EQ(Hex(Decode(keyCase, cut)), Hex(keyCase.keys)) << "cut every " << cut;
}

// Becomes part of the test's name, so it must be letters and digits and unique within its
// instantiation. The same name in another one, such as CsiAndSs3Keys, does not clash because the
// prefix differs.
std::string Name(const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; }

// The cursor and paging keys in both cursor modes, and the keypad's.
INSTANTIATE_TEST_SUITE_P(
    NormalKeys, KeyDecoding,
    ::testing::Values(
        KeyCase{"CursorModeArrows", {{"\x1b[A\x1b[B\x1b[C\x1b[D"}}, {Up, Down, Right, Left}},
        KeyCase{"ApplicationModeArrows", {{"\x1bOA\x1bOB\x1bOC\x1bOD"}}, {Up, Down, Right, Left}},
        KeyCase{"HomeEndBothModes", {{"\x1b[H\x1b[F\x1bOH\x1bOF"}}, {Home, End, Home, End}},
        KeyCase{"HomeEndTildes", {{"\x1b[1~\x1b[4~\x1b[7~\x1b[8~"}}, {Home, End, Home, End}},
        KeyCase{"Paging", {{"\x1b[5~\x1b[6~"}}, {PageUp, PageDown}},
        KeyCase{"KeypadCorners", {{"\x1bOw\x1bOy\x1bOq\x1bOs\x1bOu"}}, {Home, PageUp, End, PageDown, KeypadCentre}},
        KeyCase{"KeypadEnterAndEnter", {{"\x1bOM\r"}}, {Enter, Enter}},
        KeyCase{"FunctionKeys", {{"\x1bOP\x1b[21~"}}, {F1, F10}},
        KeyCase{"PlainBytes", {{"qQ\x03\x7f"}}, {SmallQ, CapitalQ, CtrlC, Backspace}},
        KeyCase{"NonAsciiIsNoKey", {{"\xc3\xa9q"}}, {SmallQ}},
        KeyCase{"Vt100Keypad", {{"\x1bOq\x1bOn\x1bOp"}}, {Home, PageDown, End}, &Vt100},
        KeyCase{"Vt100Backspace", {{"\x08"}}, {Backspace}, &Vt100},
        KeyCase{"LinuxConsoleKeys", {{"\x1b[A\x1b[1~\x1b[4~\x1b[G\x1b[[A"}}, {Up, Home, End, KeypadCentre, F1},
                &LinuxConsole},
        KeyCase{"LinuxFunctionKeyCutShort", {{"\x1b[[x"}}, {SmallX}, &LinuxConsole},
        KeyCase{"DescriptionsOwnStrings", {{"\x1b[99~\x1bOZ\x1b[M"}}, {Up, PageDown, F1}, &Unusual},
        KeyCase{"TaughtSequencesBesideTheDescription", {{"\x1b[B\x1bOB"}}, {Down, Down}, &Unusual}),
    Name);

// Esc only alone; an Alt-chord is ignored whole, and the keys after it count.
INSTANTIATE_TEST_SUITE_P(
    EscAndAlt, KeyDecoding,
    ::testing::Values(
        KeyCase{"LoneEsc", {{"\x1b"}}, {Esc}},
        KeyCase{"EscAfterKeys", {{"\x1b[Bq\x1b"}}, {Down, SmallQ, Esc}},
        KeyCase{"EscThenKeyAfterTheDelay", {{"\x1b", Pause::Delay}, {"\x1b[B"}}, {Esc, Down}},
        KeyCase{"EscDelayRunsOutInsideASplit", {{"\x1b", Pause::Delay}, {"[B"}}, {Esc, OpenBracket, CapitalB}},
        KeyCase{"TwoLoneEscs", {{"\x1b", Pause::Delay}, {"\x1b"}}, {Esc, Esc}},
        KeyCase{"AltBackspace", {{"\x1b\x7f", Pause::Delay}, {"\x1b[B"}}, {Down}},
        KeyCase{"AltEsc", {{"\x1b\x1b", Pause::Delay}, {"\x1b[B"}}, {Down}},
        KeyCase{"AltUp", {{"\x1b\x1b[A\x1b[B"}}, {Down}},
        KeyCase{"AltUpApplicationMode", {{"\x1b\x1bOA\x1b[B"}}, {Down}},
        KeyCase{"AltBackTab", {{"\x1b\x1b[Z\x1b[B"}}, {Down}},
        KeyCase{"AltLetter", {{"\x1bx\x1b[B"}}, {Down}},
        KeyCase{"AltCtrlC", {{"\x1b\x03\x1b[B"}}, {Down}},
        KeyCase{"AltNonAscii", {{"\x1b\xc3\xa9q"}}, {SmallQ}},
        KeyCase{"AltBracketWaitsOutTheDelay", {{"\x1b[", Pause::Delay}, {"B"}}, {CapitalB}},
        KeyCase{"EscCuttingASequenceIsNoEsc", {{"\x1b[1;\x1b", Pause::Delay}, {"q"}}, {SmallQ}}),
    Name);

// A signal's wake-up inside the Esc delay cuts no sequence short.
INSTANTIATE_TEST_SUITE_P(
    Wakeups, KeyDecoding,
    ::testing::Values(KeyCase{"ResizeBetweenEscAndRest", {{"\x1b", Pause::Wakeup}, {"[B"}}, {Down}},
                      KeyCase{"WakeupsInsideASequence", {{"\x1b", Pause::Wakeup}, {"[", Pause::Wakeup}, {"6~"}},
                              {PageDown}},
                      KeyCase{"WakeupInsideAString", {{"\x1b]0;Q", Pause::Wakeup}, {"Q\x07q"}}, {SmallQ}},
                      KeyCase{"WakeupAfterLoneEscKeepsIt", {{"\x1b", Pause::Wakeup}}, {Esc}}),
    Name);

// Sequences the table does not know are ignored whole, by the grammar.
INSTANTIATE_TEST_SUITE_P(
    UnknownSequences, KeyDecoding,
    ::testing::Values(
        KeyCase{"Ss3WithParameters", {{"\x1bO1;2Q\x1bO2P\x1b[B"}}, {Down}},
        KeyCase{"ModifiedCursorKey", {{"\x1b[1;5B\x1b[1;2A"}}, {}},
        KeyCase{"X10MouseReport", {{"\x1b[M QQ\x1b[M HH\x1b[B"}}, {Down}},
        KeyCase{"X10MouseReportSplit", {{"\x1b[M", Pause::Wakeup}, {" Q", Pause::Wakeup}, {"Q\x1b[B"}}, {Down}},
        KeyCase{"SgrMouseReport", {{"\x1b[<0;10;5M\x1b[<0;10;5m"}}, {}},
        KeyCase{"OscToBell", {{"\x1b]0;PPP\x07\x1b[B"}}, {Down}},
        KeyCase{"OscToStringTerminator", {{"\x1b]11;rgb:0000/0000/0000\x1b\\q"}}, {SmallQ}},
        KeyCase{"DcsToStringTerminator", {{"\x1bP1$r0m\x1b\\\x1b[B"}}, {Down}},
        KeyCase{"DcsIgnoresBell", {{"\x1bPQ\x07QQ\x1b\\q"}}, {SmallQ}},
        KeyCase{"ApcPmSos", {{"\x1b_QQ\x1b\\\x1b^QQ\x1b\\\x1bXQQ\x1b\\q"}}, {SmallQ}},
        KeyCase{"StringCutShortByASequence", {{"\x1bPQQ\x1b[B"}}, {Down}},
        KeyCase{"UnterminatedStringWaitsOutTheDelay", {{"\x1b]0;QQ", Pause::Delay}, {"q"}}, {SmallQ}},
        KeyCase{"SequenceCutShortByEsc", {{"\x1b[1;\x1b[B\x1b[B"}}, {Down, Down}},
        KeyCase{"Ss3CutShortByEsc", {{"\x1bO\x1bOB"}}, {Down}},
        KeyCase{"PrivateAndIntermediateBytes", {{"\x1b[?1;2c\x1b[2 q\x1b[>0;95;0c"}}, {}},
        KeyCase{"ParameterAfterIntermediate", {{"\x1b[ 1A\x1b[B"}}, {Down}},
        KeyCase{"EscapeWithIntermediate", {{"\x1b(B\x1b#8q"}}, {SmallQ}},
        KeyCase{"CancelEndsASequence", {{"\x1b[1\x18q\x1b[2\x1aQ"}}, {SmallQ, CapitalQ}},
        KeyCase{"ControlInsideASequenceIsTyped", {{"\x1b[5\x03~"}}, {CtrlC, PageUp}},
        KeyCase{"OverlongSequence", {{"\x1b[" + std::string(200, '1') + "B\x1b[B"}}, {Down}},
        KeyCase{"OverlongString", {{"\x1b]" + std::string(5000, 'Q') + "\x07q"}}, {SmallQ}},
        KeyCase{"UnknownFinalAfterCut", {{"\x1b[1;", Pause::Delay}, {"5A"}}, {0x0635, CapitalA}},
        // DEL inside a sequence is nothing and the sequence goes on; @ is a final byte.
        KeyCase{"DeleteInsideASequence", {{"\x1b[\x7f" "B\x1bO\x7f" "A"}}, {Down, Up}},
        KeyCase{"AtEndsASequence", {{"\x1b[@P\x1b[1@P"}}, {CapitalP, CapitalP}}),
    Name);

// The 8-bit controls, as the bytes themselves outside a UTF-8 locale: each is
// the ESC sequence it stands for (CSI 9Bh is ESC [, SS3 8Fh is ESC O, DCS 90h
// ESC P, OSC 9Dh ESC ], SOS 98h, PM 9Eh, APC 9Fh, ST 9Ch ESC \).
INSTANTIATE_TEST_SUITE_P(
    EightBitControls, KeyDecoding,
    ::testing::Values(
        KeyCase{"CsiAndSs3Keys", {{"\x9b" "A\x9b" "B\x8f" "A\x9b" "5~\x9b" "H\x8f" "F"}}, {Up, Down, Up, PageUp, Home, End},
                &Xterm, Bytes},
        KeyCase{"UnknownCsiIgnoredWhole", {{"\x9bO\x9b" "1;5B\x9b?1;2cq"}}, {SmallQ}, &Xterm, Bytes},
        KeyCase{"DcsToEightBitSt", {{"\x90PPP\x9cq"}}, {SmallQ}, &Xterm, Bytes},
        KeyCase{"OscToEightBitStOrBell", {{"\x9d" "0;QQ\x9c\x9d" "0;QQ\x07q"}}, {SmallQ}, &Xterm, Bytes},
        KeyCase{"SosPmApc", {{"\x98QQ\x9c\x9eQQ\x9c\x9fQQ\x9cq"}}, {SmallQ}, &Xterm, Bytes},
        KeyCase{"StringsEndByEitherSt", {{"\x90QQ\x1b\\\x1bPQQ\x9cq"}}, {SmallQ}, &Xterm, Bytes},
        KeyCase{"StringCutShortByCsi", {{"\x90QQ\x9b" "B"}}, {Down}, &Xterm, Bytes},
        KeyCase{"SequenceCutShortByCsi", {{"\x1b[1;\x9b" "B"}}, {Down}, &Xterm, Bytes},
        KeyCase{"LoneStAndOtherControlsIgnored", {{"\x9c\x85\x84q"}}, {SmallQ}, &Xterm, Bytes},
        KeyCase{"DeleteAndAtInsideCsi", {{"\x9b\x7f" "B\x9b@P"}}, {Down, CapitalP}, &Xterm, Bytes},
        KeyCase{"EscThenCsiIsAnAltChord", {{"\x1b\x9b" "A\x1b[B"}}, {Down}, &Xterm, Bytes},
        KeyCase{"CsiWaitsOutAWakeup", {{"\x9b", Pause::Wakeup}, {"A"}}, {Up}, &Xterm, Bytes},
        KeyCase{"Latin1LettersAreNoKeys", {{"\xe9\xa0q"}}, {SmallQ}, &Xterm, Bytes},
        KeyCase{"MousePayloadTakenAsItIs", {{"\x1b[M\x9b\x9c" "A\x9b" "B"}}, {Down}, &Xterm, Bytes}),
    Name);

// The same controls in a UTF-8 locale, as C2h 80h..C2h 9Fh; there the bytes
// 80h..9Fh alone are no controls, and C2h before another byte begins a letter.
INSTANTIATE_TEST_SUITE_P(
    Utf8EightBitControls, KeyDecoding,
    ::testing::Values(
        KeyCase{"CsiAndSs3Keys", {{"\xc2\x9b" "A\xc2\x9b" "B\xc2\x8f" "A\xc2\x9bH"}}, {Up, Down, Up, Home}},
        KeyCase{"DcsToSt", {{"\xc2\x90PPP\xc2\x9cq"}}, {SmallQ}},
        KeyCase{"OscSosPmApc", {{"\xc2\x9d" "0;Q\xc2\x9c\xc2\x98Q\xc2\x9c\xc2\x9eQ\xc2\x9c\xc2\x9fQ\xc2\x9cq"}}, {SmallQ}},
        KeyCase{"UnknownCsiIgnoredWhole", {{"\xc2\x9bO\xc2\x9b" "1;5Bq"}}, {SmallQ}},
        KeyCase{"DeleteAndAtInsideCsi", {{"\xc2\x9b\x7f" "B\xc2\x9b@P"}}, {Down, CapitalP}},
        KeyCase{"LeadAndControlSplitByADelay", {{"\xc2", Pause::Delay}, {"\x9b" "A"}}, {Up}},
        KeyCase{"LeadOutlivesTheSequenceADelayDrops", {{"\x1b[1\xc2", Pause::Delay}, {"\x9b" "A"}}, {Up}},
        KeyCase{"MousePayloadTakenAsItIs", {{"\x1b[M\xc2\x9b" "A\xc2\x9b" "B"}}, {Down}},
        KeyCase{"LettersAroundControls", {{"\xc2\xa9\xc2\xc2\x9b" "A\xc3\x9bq"}}, {Up, SmallQ}},
        KeyCase{"EightBitByteAloneIsNoControl", {{"\x9bH\x90" "A"}}, {CapitalH, CapitalA}},
        KeyCase{"EscThenCsiIsAnAltChord", {{"\x1b\xc2\x9b" "A\x1b[B"}}, {Down}}),
    Name);

// A report is told from a key by its final R and its two numbers. It must come out once with its
// numbers, and must neither become a keystroke nor disturb the Down typed after it.
TEST(CursorReports, AreEventsOfTheirOwnAndNoKeys) {
    const KeyCase keyCase{"", {{"\x1b[12;40R\x1b[B", Pause::Wakeup}, {"\x1b[", Pause::Wakeup}, {"1;1R"}}, {Down}};
    // Cut at 3, the first read arrives as "ESC [ 1", "2;4", "0 R ESC" and "[ B", so numbers are
    // split between feeds and one feed holds the end of the report and the start of the key.
    for (std::size_t cut : {0, 1, 3}) {
        std::vector<KeyEvent> events;
        EXPECT_EQ(Decode(keyCase, cut, &events), std::vector<std::uint16_t>{Down});
        std::vector<host::CursorPosition> reports;
        for (const KeyEvent& event : events)
            if (event.kind == KeyEventKind::CursorReport) reports.push_back(event.position);
        EXPECT_EQ(reports, (std::vector<host::CursorPosition>{{12, 40}, {1, 1}})) << "cut " << cut;
    }
}

// Each string ends in R but is no report: the first has one number, the second a private "?", the
// third a space before the R, the fourth a row of 99999. They must give no event at all, neither a
// report nor stray keys from their digits.
TEST(CursorReports, NeedTwoNumbers) {
    for (const char* bytes : {"\x1b[12R", "\x1b[?12;40R", "\x1b[12;40 R", "\x1b[99999;1R"}) {
        std::vector<KeyEvent> events;
        Decode(KeyCase{"", {{bytes}}, {}}, 0, &events);
        // Skips the ESC, so the message shows only printable characters.
        EXPECT_TRUE(events.empty()) << bytes + 1;
    }
}

// A key case with the reports expected beside the keys. The numbers of a report stand in the order
// they are sent: ESC [ 2;3R is {2, 3}.
struct ReportCase {
    KeyCase keyCase;  // its keys are the keystrokes expected
    std::vector<host::CursorPosition> reports;
};

void PrintTo(const ReportCase& reportCase, std::ostream* out) { *out << reportCase.keyCase.name; }

class ReportDecoding : public ::testing::TestWithParam<ReportCase> {};

// The terminal's answer comes whatever was typed just before it: an Esc
// inside the Esc delay stays the Esc key, a key stays that key.
TEST_P(ReportDecoding, KeepsTheKeysTypedBeforeIt) {
    const ReportCase& reportCase = GetParam();
    // Cut at 1, the decoder sees ESC and ESC before it knows what follows. It cannot settle the
    // first one yet: ESC ESC [ A is an Alt-chord and gives nothing, while ESC ESC [ 2;3R is the
    // Esc key and then a report.
    for (std::size_t cut : {0, 1, 2}) {
        std::vector<KeyEvent> events;
        EXPECT_EQ(Hex(Decode(reportCase.keyCase, cut, &events)), Hex(reportCase.keyCase.keys)) << "cut " << cut;
        std::vector<host::CursorPosition> reports;
        for (const KeyEvent& event : events)
            if (event.kind == KeyEventKind::CursorReport) reports.push_back(event.position);
        EXPECT_EQ(reports, reportCase.reports) << "cut " << cut;
    }
}

// Only an ESC that stands alone before the report counts as the key. In EscCuttingASequenceIsNoEsc
// it has already cut "ESC [ 1;" short, and in AltEscIsNoEsc the first two are a chord, so both
// give the report and no key. With two reports after one ESC, the key still comes once.
INSTANTIATE_TEST_SUITE_P(
    Answers, ReportDecoding,
    ::testing::Values(
        ReportCase{{"EscInTheSameRead", {{"\x1b\x1b[2;3R"}}, {Esc}}, {{2, 3}}},
        ReportCase{{"EscAMomentBefore", {{"\x1b", Pause::Wakeup}, {"\x1b[2;3R"}}, {Esc}}, {{2, 3}}},
        ReportCase{{"EscThenTwoReports", {{"\x1b\x1b[1;2R\x1b[2;2R"}}, {Esc}}, {{1, 2}, {2, 2}}},
        ReportCase{{"EscCuttingASequenceIsNoEsc", {{"\x1b[1;\x1b\x1b[2;3R"}}, {}}, {{2, 3}}},
        ReportCase{{"AltEscIsNoEsc", {{"\x1b\x1b\x1b[2;3R"}}, {}}, {{2, 3}}},
        ReportCase{{"KeysBefore", {{"j\x1b[F\x1b[2;3R"}}, {SmallJ, End}}, {{2, 3}}},
        ReportCase{{"EightBitCsi", {{"\x9b" "2;3R\x1b\x9b" "2;2R"}}, {Esc}, &Xterm, Bytes}, {{2, 3}, {2, 2}}},
        ReportCase{{"Utf8EightBitCsi", {{"\xc2\x9b" "2;3R\x1b\xc2\x9b" "2;2R"}}, {Esc}}, {{2, 3}, {2, 2}}}),
    [](const ::testing::TestParamInfo<ReportCase>& info) { return std::string(info.param.keyCase.name); });

// Where each event ends, for a caller that reads many keys at once.
TEST(KeyEvents, SayWhereInTheReadTheyEnded) {
    host::KeyDecoder decoder = host::MakeKeyDecoder(TableOf(Xterm));
    std::vector<KeyEvent> events;
    // The bytes are q (1 byte), Down (3 bytes) and a report (6 bytes), 10 in all.
    const std::string bytes = "q\x1b[B\x1b[3;7R";
    host::FeedKeyBytes(decoder, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, {}, events);
    ASSERT_EQ(events.size(), 3u);
    // An end is the offset just past the event's last byte, counted from the start of the bytes
    // fed: 1, then 1 + 3 = 4, then 4 + 6 = 10. A caller can go on reading from there.
    EXPECT_EQ(events[0].end, 1u);
    EXPECT_EQ(events[1].end, 4u);
    EXPECT_EQ(events[2].end, 10u);
    EXPECT_EQ(events[2].kind, KeyEventKind::CursorReport);
}

TEST(KeyDeadline, IsTheEscDelayAfterTheLastByteOfAnOpenSequence) {
    host::KeyDecoder decoder = host::MakeKeyDecoder(TableOf(Xterm));
    std::vector<KeyEvent> events;
    const KeyClock::time_point start{};
    // With no sequence open there is no deadline, so a caller has nothing to wait for but input.
    EXPECT_FALSE(host::KeyDecoderDeadline(decoder));
    const std::uint8_t esc[] = {0x1B}, bracket[] = {'['}, down[] = {'B'};
    host::FeedKeyBytes(decoder, esc, start, events);
    EXPECT_EQ(host::KeyDecoderDeadline(decoder), start + 25ms);
    // One millisecond before the deadline the ESC must still be held. If it were given out as a
    // key here, the bracket and the B would be typed as characters.
    host::PassKeyTime(decoder, start + 24ms, events);  // a wake-up just before it
    host::FeedKeyBytes(decoder, bracket, start + 24ms, events);
    // Counted anew from the bracket: 24 + 25 = 49 ms, not 25 ms from the ESC. A slow line may thus
    // take longer than one delay for a whole sequence.
    EXPECT_EQ(host::KeyDecoderDeadline(decoder), start + 49ms);
    // 48 ms is past the first deadline of 25 ms but before the new one, so a decoder that kept the
    // old deadline would drop the sequence here.
    host::PassKeyTime(decoder, start + 48ms, events);
    host::FeedKeyBytes(decoder, down, start + 48ms, events);
    // The final byte closes the sequence, and the deadline goes with it.
    EXPECT_FALSE(host::KeyDecoderDeadline(decoder));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].keystroke, Down);
}

TEST(KeyTable, TakesTheDescriptionFirstAndKeepsOneEntryPerString) {
    // Two names claim the string that the decoder otherwise knows as Down, one value does not
    // begin with ESC, and one is empty.
    const Description conflicting = {{"kcuu1", "\x1b[B"}, {"khome", "\x1b[B"}, {"kend", "plain"}, {"kpp", ""}};
    const host::KeyTable table = TableOf(conflicting);
    int downs = 0;
    for (const host::KeyTableEntry& entry : table) {
        EXPECT_NE(entry.bytes, "plain");
        EXPECT_FALSE(entry.bytes.empty());
        // The description's Up wins over both the built-in Down and the later claim of "khome".
        if (entry.bytes == "\x1b[B") {
            ++downs;
            EXPECT_EQ(entry.keystroke, Up);
        }
    }
    // Exactly one entry, so what the string means does not depend on how the table is searched.
    EXPECT_EQ(downs, 1);
}

}  // namespace
