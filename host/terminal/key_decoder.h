// The terminal's input as keystrokes: bytes go in as they are read (split
// anywhere), keystrokes of the modelled keyboard come out. The bytes are cut
// into sequences by the standard grammar of escape sequences (CSI, SS3, OSC,
// DCS, SOS, PM, APC); a sequence is a key when the key table knows it and is
// ignored whole when it does not, so no byte of an unknown sequence is typed.
// The 8-bit controls 80h..9Fh (CSI 9Bh, SS3 8Fh, DCS 90h, OSC 9Dh, SOS 98h,
// PM 9Eh, APC 9Fh, ST 9Ch, ...) are read as the ESC and byte 40h..5Fh that
// stand for them, so their sequences are keys or ignored whole as those of
// ESC are; a terminal sends them as the bytes themselves in a locale that is
// not UTF-8, as their UTF-8 encodings (C2h 80h..C2h 9Fh) in one that is.
// An ESC byte is the Esc key only when it comes alone: the Esc delay passes
// after it with no more input. ESC in front of a key (an Alt-chord) is
// ignored with that key. A cursor position report is the terminal's answer,
// no key: an ESC just before one is the Esc key even inside the Esc delay. Time is what the caller says it is: a wake-up by a
// signal is only a call with the time, which cuts nothing short.
//
// No curses here: the key table is built from the terminal description's
// strings through a lookup the caller gives.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace host {

using KeyClock = std::chrono::steady_clock;

// How long an ESC byte waits for the rest of a sequence before it is the Esc
// key: longer than a terminal takes to send a sequence, too short to notice.
inline constexpr std::chrono::milliseconds EscDelay{25};
// A delay asked for (curses' ESCDELAY) is kept within these.
inline constexpr std::chrono::milliseconds ShortestEscDelay{1};
inline constexpr std::chrono::milliseconds LongestEscDelay{10'000};

// The longest sequence kept for the table; a longer one is still read to its
// end, and ignored.
inline constexpr std::size_t MaxSequenceBytes = 32;
// The bytes of an X10 mouse report after its ESC [ M.
inline constexpr int MouseReportBytes = 3;

// How the terminal sends the 8-bit controls 80h..9Fh.
enum class ControlEncoding : std::uint8_t {
    Utf8,   // C2h 80h..C2h 9Fh; 80h..9Fh alone are no controls (a UTF-8 locale)
    Bytes,  // 80h..9Fh themselves (any other locale)
};

struct KeyTableEntry {
    std::string bytes;
    std::uint16_t keystroke;
};
using KeyTable = std::vector<KeyTableEntry>;

// A terminal description's string capability by its name, or nothing.
using DescriptionLookup = std::function<const char*(const char* name)>;

// The key table: the description's cursor, paging, keypad and function keys
// (its strings are what the keypad's transmit mode sends), then the
// sequences of both cursor modes that common terminals send whatever their
// description says. The first entry for a byte string wins.
KeyTable BuildKeyTable(const DescriptionLookup& description);

struct CursorPosition {
    int row;     // 1-based, as the terminal reports it
    int column;
    bool operator==(const CursorPosition&) const = default;
};

enum class KeyEventKind : std::uint8_t { Keystroke, CursorReport };

struct KeyEvent {
    KeyEventKind kind;
    std::uint16_t keystroke;  // of a Keystroke
    CursorPosition position;  // of a CursorReport (ESC [ row ; column R)
    // How many bytes of the feed that gave it were read when it was complete;
    // 0 for an event of the Esc delay running out.
    std::size_t end;
    bool operator==(const KeyEvent&) const = default;
};

enum class DecoderState : std::uint8_t {
    Ground,
    Escape,              // ESC read
    EscapeIntermediate,  // ESC, then bytes 20h..2Fh
    ControlSequence,     // ESC [ (CSI) or ESC O (SS3), parameters and intermediates
    TableSequence,       // a complete sequence that a longer table entry begins with
    StringToBellOrEnd,   // ESC ] (OSC): to BEL or ST
    StringToEnd,         // ESC P, X, ^, _ (DCS, SOS, PM, APC): to ST
    StringEscape,        // ESC inside a string: ST, or the start of a new sequence
    MouseReport,         // the payload of an X10 mouse report
};

struct KeyDecoder {
    KeyTable table;
    std::chrono::milliseconds escDelay = EscDelay;
    ControlEncoding encoding = ControlEncoding::Utf8;
    DecoderState state = DecoderState::Ground;
    bool lone = false;          // the ESC being read came with no sequence before it
    bool alt = false;           // ESC ESC: the key that follows is an Alt-chord
    bool firstLone = false;     // of ESC ESC: the first ESC came alone
    bool utf8Lead = false;      // a C2h read, which with 80h..9Fh after it is an 8-bit control
    bool intermediate = false;  // the sequence has an intermediate byte (20h..2Fh)
    bool malformed = false;     // a parameter after an intermediate, or more than MaxSequenceBytes
    int payloadLeft = 0;        // of a mouse report
    // The sequence so far, from its ESC, for the table.
    std::array<std::uint8_t, MaxSequenceBytes> bytes{};
    std::size_t length = 0;
    KeyClock::time_point lastInput{};
};

KeyDecoder MakeKeyDecoder(KeyTable table, std::chrono::milliseconds escDelay = EscDelay,
                          ControlEncoding encoding = ControlEncoding::Utf8);

// Bytes read at `now`; the keystrokes and reports they complete are appended.
void FeedKeyBytes(KeyDecoder& decoder, std::span<const std::uint8_t> bytes, KeyClock::time_point now,
                  std::vector<KeyEvent>& events);
// Time has come to `now` without input (a poll ran out, a signal woke the
// wait). Once the Esc delay has passed since the last byte, a lone ESC is the
// Esc key and any other sequence still open is dropped.
void PassKeyTime(KeyDecoder& decoder, KeyClock::time_point now, std::vector<KeyEvent>& events);
// When the Esc delay of the sequence waiting runs out; nothing when none waits.
std::optional<KeyClock::time_point> KeyDecoderDeadline(const KeyDecoder& decoder);

}  // namespace host
