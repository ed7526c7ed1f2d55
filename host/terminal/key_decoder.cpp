#include "host/terminal/key_decoder.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>

#include "host/key_tables.h"
#include "pc/bios_keyboard.h"
#include "pc/keyboard_layout.h"

namespace host {

namespace {

constexpr std::uint8_t Bell = 0x07;
constexpr std::uint8_t Cancel = 0x18;      // CAN and SUB end any sequence
constexpr std::uint8_t Substitute = 0x1A;
constexpr std::uint8_t Esc = 0x1B;
constexpr std::uint8_t ControlLast = 0x1F;  // C0 controls: 00h..1Fh
constexpr std::uint8_t IntermediateFirst = 0x20;
constexpr std::uint8_t IntermediateLast = 0x2F;
constexpr std::uint8_t ParameterFirst = 0x30;
constexpr std::uint8_t ParameterLast = 0x3F;
constexpr std::uint8_t FinalFirst = 0x40;
constexpr std::uint8_t FinalLast = 0x7E;
constexpr std::uint8_t EscapeFinalFirst = 0x30;  // ESC + 30h..7Eh is an escape sequence of its own
constexpr std::uint8_t Delete = 0x7F;
constexpr std::uint8_t ControlSequenceIntroducer = '[';
constexpr std::uint8_t SingleShiftThree = 'O';
constexpr std::uint8_t OperatingSystemCommand = ']';
constexpr std::uint8_t DeviceControlString = 'P';
constexpr std::uint8_t StartOfString = 'X';
constexpr std::uint8_t PrivacyMessage = '^';
constexpr std::uint8_t ApplicationProgramCommand = '_';
constexpr std::uint8_t StringTerminator = '\\';  // ESC \ is ST
constexpr std::uint8_t MouseFinal = 'M';
constexpr std::uint8_t PositionFinal = 'R';
constexpr std::uint8_t ParameterSeparator = ';';
constexpr int LargestPosition = 9999;  // a report beyond it is no terminal's
// The 8-bit controls 80h..9Fh stand for ESC 40h..5Fh (CSI 9Bh is ESC [);
// in UTF-8 they are C2h 80h..C2h 9Fh.
constexpr std::uint8_t EightBitFirst = 0x80;
constexpr std::uint8_t EightBitLast = 0x9F;
constexpr std::uint8_t EightBitOffset = 0x40;
constexpr std::uint8_t Utf8ControlLead = 0xC2;
constexpr std::uint16_t EscKeystroke = pc::Keystroke(pc::ScanEsc, Esc);

struct KeyCapability {
    const char* name;
    std::uint16_t keystroke;
};

// The description's keys. The keypad's corner keys (application keypad mode)
// are Home, Page Up, End and Page Down, as on the PC's keypad with NumLock
// off; Find and Select are where some terminals put Home and End.
constexpr KeyCapability KeyCapabilities[] = {
    {"kcuu1", pc::Keystroke(pc::ScanUp, 0)},
    {"kcud1", pc::Keystroke(pc::ScanDown, 0)},
    {"kcub1", pc::Keystroke(pc::ScanLeft, 0)},
    {"kcuf1", pc::Keystroke(pc::ScanRight, 0)},
    {"khome", pc::Keystroke(pc::ScanHome, 0)},
    {"kend", pc::Keystroke(pc::ScanEnd, 0)},
    {"kpp", pc::Keystroke(pc::ScanPageUp, 0)},
    {"knp", pc::Keystroke(pc::ScanPageDown, 0)},
    {"ka1", pc::Keystroke(pc::ScanHome, 0)},
    {"ka3", pc::Keystroke(pc::ScanPageUp, 0)},
    {"kb2", pc::Keystroke(pc::ScanKeypadCentre, 0)},
    {"kc1", pc::Keystroke(pc::ScanEnd, 0)},
    {"kc3", pc::Keystroke(pc::ScanPageDown, 0)},
    {"kfnd", pc::Keystroke(pc::ScanHome, 0)},
    {"kslt", pc::Keystroke(pc::ScanEnd, 0)},
    {"kich1", pc::Keystroke(pc::ScanInsert, 0)},
    {"kdch1", pc::Keystroke(pc::ScanDelete, 0)},
    {"kbs", pc::Keystroke(pc::ScanBackspace, '\b')},
    {"kent", pc::Keystroke(pc::ScanEnter, '\r')},
    {"kf1", pc::Keystroke(pc::ScanF1, 0)},
    {"kf2", pc::Keystroke(pc::ScanF1 + 1, 0)},
    {"kf3", pc::Keystroke(pc::ScanF1 + 2, 0)},
    {"kf4", pc::Keystroke(pc::ScanF1 + 3, 0)},
    {"kf5", pc::Keystroke(pc::ScanF1 + 4, 0)},
    {"kf6", pc::Keystroke(pc::ScanF1 + 5, 0)},
    {"kf7", pc::Keystroke(pc::ScanF1 + 6, 0)},
    {"kf8", pc::Keystroke(pc::ScanF1 + 7, 0)},
    {"kf9", pc::Keystroke(pc::ScanF1 + 8, 0)},
    {"kf10", pc::Keystroke(pc::ScanF1 + 9, 0)},
};

void AddKey(KeyTable& table, std::string bytes, std::uint16_t keystroke) {
    // A key is one byte (Backspace's, say) or a sequence from its ESC.
    if (bytes.empty() || (bytes.size() > 1 && static_cast<std::uint8_t>(bytes[0]) != Esc)) return;
    if (bytes.size() > MaxSequenceBytes) return;
    const bool known = std::any_of(table.begin(), table.end(), [&](const KeyTableEntry& e) { return e.bytes == bytes; });
    if (!known) table.push_back({std::move(bytes), keystroke});
}

std::string_view Stored(const KeyDecoder& decoder) {
    return {reinterpret_cast<const char*>(decoder.bytes.data()), decoder.length};
}

const KeyTableEntry* FindEntry(const KeyDecoder& decoder, std::string_view bytes) {
    for (const KeyTableEntry& entry : decoder.table)
        if (entry.bytes == bytes) return &entry;
    return nullptr;
}

bool BeginsLongerEntry(const KeyDecoder& decoder, std::string_view bytes) {
    return std::any_of(decoder.table.begin(), decoder.table.end(), [&](const KeyTableEntry& entry) {
        return entry.bytes.size() > bytes.size() && std::string_view(entry.bytes).starts_with(bytes);
    });
}

void Reset(KeyDecoder& decoder) {
    decoder.state = DecoderState::Ground;
    decoder.lone = decoder.alt = decoder.firstLone = decoder.intermediate = decoder.malformed = false;
    decoder.payloadLeft = 0;
    decoder.length = 0;
}

void Store(KeyDecoder& decoder, std::uint8_t byte) {
    if (decoder.length < MaxSequenceBytes)
        decoder.bytes[decoder.length++] = byte;
    else
        decoder.malformed = true;
}

void BeginEscape(KeyDecoder& decoder, bool lone) {
    Reset(decoder);
    decoder.state = DecoderState::Escape;
    decoder.lone = lone;
    Store(decoder, Esc);
}

void EmitKeystroke(std::vector<KeyEvent>& events, std::uint16_t keystroke, std::size_t end) {
    events.push_back({KeyEventKind::Keystroke, keystroke, {}, end});
}

// A byte typed on its own: the description's one-byte key, or the PC key
// the layout gives it, or nothing.
void TypeByte(const KeyDecoder& decoder, std::uint8_t byte, std::size_t end, std::vector<KeyEvent>& events) {
    const char text[] = {static_cast<char>(byte)};
    if (const KeyTableEntry* entry = FindEntry(decoder, {text, 1}))
        EmitKeystroke(events, entry->keystroke, end);
    else if (const auto keystroke = KeystrokeOfByte(byte))
        EmitKeystroke(events, *keystroke, end);
}

// One parameter of a position report: digits, none meaning 1.
std::optional<int> PositionParameter(std::string_view digits) {
    if (digits.empty()) return 1;
    int value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > LargestPosition) return std::nullopt;
    }
    return value;
}

// ESC [ row ; column R, the terminal's answer to ESC [ 6 n.
std::optional<CursorPosition> PositionReport(std::string_view sequence) {
    constexpr std::size_t IntroducerBytes = 2;
    if (sequence.size() < IntroducerBytes + 2 || sequence[1] != ControlSequenceIntroducer ||
        sequence.back() != PositionFinal)
        return std::nullopt;
    const std::string_view parameters = sequence.substr(IntroducerBytes, sequence.size() - IntroducerBytes - 1);
    const std::size_t separator = parameters.find(ParameterSeparator);
    if (separator == std::string_view::npos) return std::nullopt;
    const auto row = PositionParameter(parameters.substr(0, separator));
    const auto column = PositionParameter(parameters.substr(separator + 1));
    if (!row || !column) return std::nullopt;
    return CursorPosition{*row, *column};
}

// A sequence has its final byte: a key if the table knows it, the start of
// a longer key of the table, a mouse report's head, a position report, or
// nothing, and ignored whole.
void CompleteSequence(KeyDecoder& decoder, std::size_t end, std::vector<KeyEvent>& events) {
    const std::string_view sequence = Stored(decoder);
    if (!decoder.malformed) {
        if (const KeyTableEntry* entry = FindEntry(decoder, sequence)) {
            if (!decoder.alt) EmitKeystroke(events, entry->keystroke, end);
            Reset(decoder);
            return;
        }
        if (BeginsLongerEntry(decoder, sequence)) {
            decoder.state = DecoderState::TableSequence;
            return;
        }
        constexpr std::size_t MouseHeadBytes = 3;  // ESC [ M
        if (sequence.size() == MouseHeadBytes && sequence[1] == ControlSequenceIntroducer && sequence[2] == MouseFinal) {
            decoder.state = DecoderState::MouseReport;
            decoder.payloadLeft = MouseReportBytes;
            return;
        }
        if (const auto position = PositionReport(sequence)) {
            // No key is typed with Alt as a report: an Esc typed just before
            // the terminal's answer is the Esc key.
            if (decoder.alt && decoder.firstLone) EmitKeystroke(events, EscKeystroke, end);
            events.push_back({KeyEventKind::CursorReport, 0, *position, end});
        }
    }
    Reset(decoder);
}

bool IsControl(std::uint8_t byte) { return byte <= ControlLast; }
bool Cancels(std::uint8_t byte) { return byte == Cancel || byte == Substitute || byte > Delete; }

void StepState(KeyDecoder& decoder, std::uint8_t byte, std::size_t end, std::vector<KeyEvent>& events);

// ESC has been read (possibly as the start of a string's terminator that
// turned out to be a new sequence).
void StepEscape(KeyDecoder& decoder, std::uint8_t byte, std::size_t end, std::vector<KeyEvent>& events) {
    if (byte == Esc) {
        // ESC ESC: Alt with a key that is itself a sequence (Alt-Esc, Alt-Up).
        decoder.firstLone = decoder.lone && !decoder.alt;
        decoder.alt = true;
        decoder.lone = false;
        return;
    }
    Store(decoder, byte);
    switch (byte) {
        case ControlSequenceIntroducer:
        case SingleShiftThree: decoder.state = DecoderState::ControlSequence; return;
        case OperatingSystemCommand: decoder.state = DecoderState::StringToBellOrEnd; return;
        case DeviceControlString:
        case StartOfString:
        case PrivacyMessage:
        case ApplicationProgramCommand: decoder.state = DecoderState::StringToEnd; return;
        default: break;
    }
    if (byte >= IntermediateFirst && byte <= IntermediateLast) {
        decoder.state = DecoderState::EscapeIntermediate;
        decoder.intermediate = true;
    } else if (byte >= EscapeFinalFirst && byte <= FinalLast) {
        CompleteSequence(decoder, end, events);
    } else {
        // ESC with a control, DEL or a non-ASCII byte: an Alt-chord, ignored.
        Reset(decoder);
    }
}

// Inside an escape or control sequence, before its final byte: ESC starts a
// new sequence (the old one was cut short), CAN, SUB or a non-ASCII byte
// ends it, DEL is nothing and other controls are typed, as the standard has
// them act in the middle of a sequence.
bool StepInsideSequence(KeyDecoder& decoder, std::uint8_t byte, std::size_t end, std::vector<KeyEvent>& events) {
    if (byte == Esc) {
        BeginEscape(decoder, false);
    } else if (Cancels(byte)) {
        Reset(decoder);
    } else if (byte == Delete) {
    } else if (IsControl(byte)) {
        TypeByte(decoder, byte, end, events);
    } else {
        return false;
    }
    return true;
}

void StepState(KeyDecoder& decoder, std::uint8_t byte, std::size_t end, std::vector<KeyEvent>& events) {
    switch (decoder.state) {
        case DecoderState::Ground:
            if (byte == Esc)
                BeginEscape(decoder, true);
            else
                TypeByte(decoder, byte, end, events);
            return;
        case DecoderState::Escape: StepEscape(decoder, byte, end, events); return;
        case DecoderState::EscapeIntermediate:
            if (StepInsideSequence(decoder, byte, end, events)) return;
            Store(decoder, byte);
            if (byte >= EscapeFinalFirst) CompleteSequence(decoder, end, events);
            return;
        case DecoderState::ControlSequence:
            if (StepInsideSequence(decoder, byte, end, events)) return;
            Store(decoder, byte);
            if (byte >= FinalFirst) {
                CompleteSequence(decoder, end, events);
            } else if (byte >= ParameterFirst && byte <= ParameterLast) {
                if (decoder.intermediate) decoder.malformed = true;  // a parameter after an intermediate
            } else {
                decoder.intermediate = true;
            }
            return;
        case DecoderState::TableSequence: {
            // A complete sequence the table has only as the start of a longer key.
            Store(decoder, byte);
            const std::string_view sequence = Stored(decoder);
            if (const KeyTableEntry* entry = FindEntry(decoder, sequence)) {
                if (!decoder.alt) EmitKeystroke(events, entry->keystroke, end);
                Reset(decoder);
            } else if (decoder.malformed || !BeginsLongerEntry(decoder, sequence)) {
                // Not that key after all: the sequence is ignored and the byte begins afresh.
                Reset(decoder);
                StepState(decoder, byte, end, events);
            }
            return;
        }
        case DecoderState::StringToBellOrEnd:
        case DecoderState::StringToEnd:
            if (byte == Esc)
                decoder.state = DecoderState::StringEscape;
            else if (byte == Cancel || byte == Substitute ||
                     (byte == Bell && decoder.state == DecoderState::StringToBellOrEnd))
                Reset(decoder);
            return;
        case DecoderState::StringEscape:
            if (byte == StringTerminator) {
                Reset(decoder);
            } else {
                // The string was cut short by a new sequence.
                BeginEscape(decoder, false);
                StepEscape(decoder, byte, end, events);
            }
            return;
        case DecoderState::MouseReport:
            if (--decoder.payloadLeft == 0) Reset(decoder);
            return;
    }
}

bool IsEightBitControl(std::uint8_t byte) { return byte >= EightBitFirst && byte <= EightBitLast; }

// An 8-bit control acts as the ESC and the byte it stands for, in any state.
void StepEightBitControl(KeyDecoder& decoder, std::uint8_t byte, std::size_t end, std::vector<KeyEvent>& events) {
    StepState(decoder, Esc, end, events);
    StepState(decoder, static_cast<std::uint8_t>(byte - EightBitOffset), end, events);
}

// A byte as read: 8-bit controls in the terminal's encoding become what they
// stand for. A mouse report's payload is bytes of any value, taken as they are.
void Step(KeyDecoder& decoder, std::uint8_t byte, std::size_t end, std::vector<KeyEvent>& events) {
    if (decoder.state == DecoderState::MouseReport) {
        StepState(decoder, byte, end, events);
    } else if (decoder.encoding == ControlEncoding::Bytes) {
        if (IsEightBitControl(byte))
            StepEightBitControl(decoder, byte, end, events);
        else
            StepState(decoder, byte, end, events);
    } else if (decoder.utf8Lead) {
        decoder.utf8Lead = false;
        if (IsEightBitControl(byte)) {
            StepEightBitControl(decoder, byte, end, events);
            return;
        }
        // C2h began a character that is no control: it goes in as read, then this byte.
        StepState(decoder, Utf8ControlLead, end, events);
        Step(decoder, byte, end, events);
    } else if (byte == Utf8ControlLead) {
        decoder.utf8Lead = true;
    } else {
        StepState(decoder, byte, end, events);
    }
}

}  // namespace

KeyTable BuildKeyTable(const DescriptionLookup& description) {
    KeyTable table;
    // Room for every key at once: a table grown by doubling leaves each
    // smaller copy behind in the heap's pages.
    table.reserve(std::size(KeyCapabilities) + std::size(KeySequences));
    for (const KeyCapability& capability : KeyCapabilities)
        if (const char* bytes = description(capability.name); bytes != nullptr)
            AddKey(table, bytes, capability.keystroke);
    for (const KeySequence& sequence : KeySequences) AddKey(table, sequence.bytes, pc::Keystroke(sequence.scan, 0));
    return table;
}

KeyDecoder MakeKeyDecoder(KeyTable table, std::chrono::milliseconds escDelay, ControlEncoding encoding) {
    KeyDecoder decoder;
    decoder.table = std::move(table);
    decoder.encoding = encoding;
    decoder.escDelay = std::clamp(escDelay, ShortestEscDelay, LongestEscDelay);
    return decoder;
}

void FeedKeyBytes(KeyDecoder& decoder, std::span<const std::uint8_t> bytes, KeyClock::time_point now,
                  std::vector<KeyEvent>& events) {
    if (bytes.empty()) return;
    for (std::size_t i = 0; i < bytes.size(); ++i) Step(decoder, bytes[i], i + 1, events);
    decoder.lastInput = now;
}

void PassKeyTime(KeyDecoder& decoder, KeyClock::time_point now, std::vector<KeyEvent>& events) {
    if (decoder.state == DecoderState::Ground || now - decoder.lastInput < decoder.escDelay) return;
    if (decoder.state == DecoderState::Escape && decoder.lone && !decoder.alt) EmitKeystroke(events, EscKeystroke, 0);
    // A C2h waiting for its second byte stays: the two are one character however they come.
    Reset(decoder);
}

std::optional<KeyClock::time_point> KeyDecoderDeadline(const KeyDecoder& decoder) {
    if (decoder.state == DecoderState::Ground) return std::nullopt;
    return decoder.lastInput + decoder.escDelay;
}

}  // namespace host
