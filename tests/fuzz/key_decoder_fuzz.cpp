// Fuzz harness for the terminal key decoder.
//
// An input is a byte that picks a terminal description (its key table, as
// the program builds it) and how the 8-bit controls 80h..9Fh come (UTF-8 or
// the bytes themselves), then records: a control byte, whose low five bits
// give the length of the chunk of terminal bytes that follows and whose top
// three bits what happens after the chunk is read:
//   0-3  nothing: the next chunk is the next read of the same burst;
//   4    a signal wakes the wait inside the Esc delay;
//   5    two wake-ups, the second just before the delay runs out;
//   6    the Esc delay runs out: the burst ends;
//   7    the next read comes just before the delay would run out.
// The bytes are decoded twice: as read, with the wake-ups, and as one read
// per burst; and once more with every 8-bit control written as the ESC
// sequence it stands for (C2h 9Bh or 9Bh as ESC [). Checked:
//  - both give the same events at the same places: no split and no wake-up
//    changes what the bytes mean;
//  - an 8-bit control means what its ESC sequence means: the same events, at
//    the same bytes (unless a mouse report's head, whose payload bytes are
//    taken as they are, came in); the checks below hold on that ESC form;
//  - a keystroke comes from a byte that gives it alone, or from the key
//    table's sequence for it, ending at that byte, all in one burst;
//  - Esc only when the delay runs out after an ESC byte, or at once for an
//    ESC just before a cursor position report; always for a burst that is
//    one ESC alone, and for one that is ESC and a report; a burst of one table sequence is its key,
//    a burst of one other sequence (CSI, SS3, a string, ESC and a plain key)
//    or an Alt-chord (ESC, then a sequence or a table key) gives none, and
//    ESC ESC alone is nothing;
//  - the state stays bounded (sequence bytes, mouse payload), every byte
//    gives one event at most (a report's last byte, the Esc before it too), and after the delay nothing is left waiting.
// A broken invariant aborts, which the fuzzer reports as a crash.
//
// Built with KORVANDEL_FUZZ_CORPUS, a main() runs the harness over the seed
// corpus in the repository and a generated one instead, so every compiler
// exercises it as a test; given a directory, it writes the seeds there.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/terminal/key_decoder.h"
#include "host/key_tables.h"
#include "pc/bios_keyboard.h"
#include "pc/keyboard_layout.h"

namespace {

using namespace std::chrono_literals;
using host::KeyClock;
using host::KeyEvent;
using host::KeyEventKind;

constexpr std::uint8_t LengthMask = 0x1F;
constexpr int ActionShift = 5;
constexpr int WakeupAction = 4;
constexpr int TwoWakeupsAction = 5;
constexpr int DelayAction = 6;
constexpr int NearlyDelayAction = 7;
constexpr std::uint8_t EscByte = 0x1B;
constexpr std::uint16_t EscKeystroke = pc::Keystroke(pc::ScanEsc, EscByte);
constexpr auto WakeupAfter = 3ms;
constexpr auto JustBefore = 1ms;  // of the delay running out

using Description = std::map<std::string, std::string>;

// Terminal descriptions' key strings (as their terminfo entries have them).
const Description Descriptions[] = {
    {{"kcuu1", "\x1bOA"}, {"kcud1", "\x1bOB"}, {"kcub1", "\x1bOD"}, {"kcuf1", "\x1bOC"}, {"khome", "\x1bOH"},
     {"kend", "\x1bOF"},  {"kpp", "\x1b[5~"},  {"knp", "\x1b[6~"},  {"ka1", "\x1bOw"},   {"ka3", "\x1bOy"},
     {"kb2", "\x1bOu"},   {"kc1", "\x1bOq"},   {"kc3", "\x1bOs"},   {"kbs", "\x7f"},     {"kent", "\x1bOM"},
     {"kf1", "\x1bOP"},   {"kf10", "\x1b[21~"}, {"kich1", "\x1b[2~"}, {"kdch1", "\x1b[3~"}},
    {{"kcuu1", "\x1b[A"}, {"kcud1", "\x1b[B"}, {"kcub1", "\x1b[D"}, {"kcuf1", "\x1b[C"}, {"khome", "\x1b[1~"},
     {"kend", "\x1b[4~"}, {"kpp", "\x1b[5~"},  {"knp", "\x1b[6~"},  {"kb2", "\x1b[G"},   {"kbs", "\x7f"},
     {"kf1", "\x1b[[A"},  {"kf2", "\x1b[[B"},  {"kf10", "\x1b[21~"}},
    {{"kcuu1", "\x1bOA"}, {"kcud1", "\x1bOB"}, {"ka1", "\x1bOq"}, {"ka3", "\x1bOs"}, {"kc1", "\x1bOp"},
     {"kc3", "\x1bOn"},   {"kbs", "\x08"},     {"kf1", "\x1bOP"}},
    {{"kcuu1", "\x1b[A"}, {"kcud1", "\x1b[B"}, {"khome", "\x1b[7~"}, {"kend", "\x1b[8~"}, {"kfnd", "\x1b[1~"},
     {"kslt", "\x1b[4~"}, {"kf1", "\x1b[11~"}, {"kmous", "\x1b[M"}, {"kent", "\x1bOM"}},
};
constexpr std::size_t DescriptionCount = std::size(Descriptions);
constexpr host::ControlEncoding Encodings[] = {host::ControlEncoding::Utf8, host::ControlEncoding::Bytes};
constexpr std::size_t EncodingCount = std::size(Encodings);

constexpr std::uint8_t EightBitFirst = 0x80, EightBitLast = 0x9F;
constexpr std::uint8_t EightBitOffset = 0x40;   // 9Bh stands for ESC 5Bh
constexpr std::uint8_t Utf8ControlLead = 0xC2;  // C2h 9Bh is U+009B
constexpr std::uint8_t NoControlOffset = 0x20;  // 80h..9Fh alone in UTF-8 act as A0h..BFh do: no controls

const host::KeyTable& TableOf(std::size_t index) {
    static const auto tables = [] {
        std::vector<host::KeyTable> built;
        for (const Description& description : Descriptions)
            built.push_back(host::BuildKeyTable([&](const char* name) -> const char* {
                const auto found = description.find(name);
                return found == description.end() ? nullptr : found->second.c_str();
            }));
        return built;
    }();
    return tables[index];
}

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "key decoder invariant broken: %s\n", what);
    std::abort();
}

// An event where it happened: after byte `at` of the whole input (counting
// from 1), or when the delay ran out after it.
struct Placed {
    KeyEvent event;
    std::size_t at;
    bool fromDelay;
    bool operator==(const Placed& other) const {
        return event.kind == other.event.kind && event.keystroke == other.event.keystroke &&
               event.position == other.event.position && at == other.at && fromDelay == other.fromDelay;
    }
};

struct Chunk {
    std::span<const std::uint8_t> bytes;
    int action;
};

struct Decoding {
    std::vector<Placed> events;
    std::vector<std::uint8_t> bytes;       // every byte read, in order
    std::vector<std::size_t> burstStarts;  // where each burst begins in `bytes`
};

void CheckBounded(const host::KeyDecoder& decoder) {
    if (decoder.length > host::MaxSequenceBytes) Fail("sequence bytes beyond the bound");
    if (decoder.payloadLeft < 0 || decoder.payloadLeft > host::MouseReportBytes) Fail("mouse payload out of range");
    if (decoder.state > host::DecoderState::MouseReport) Fail("decoder in no state");
    if ((decoder.state == host::DecoderState::Ground) != !host::KeyDecoderDeadline(decoder))
        Fail("a deadline without an open sequence, or none with one");
}

void Place(std::vector<KeyEvent>& fresh, std::size_t base, bool fromDelay, Decoding& out) {
    for (const KeyEvent& event : fresh) out.events.push_back({event, fromDelay ? base : base + event.end, fromDelay});
    fresh.clear();
}

// Decodes the chunks; `asRead` keeps every read and wake-up, otherwise each
// burst is one read and only the delays running out are kept.
Decoding Decode(std::size_t description, host::ControlEncoding encoding, const std::vector<Chunk>& chunks,
                bool asRead) {
    host::KeyDecoder decoder = host::MakeKeyDecoder(TableOf(description), host::EscDelay, encoding);
    Decoding out;
    out.burstStarts.push_back(0);
    std::vector<KeyEvent> fresh;
    std::vector<std::uint8_t> burst;
    KeyClock::time_point now{};
    KeyClock::time_point lastRead{};
    auto feed = [&](std::span<const std::uint8_t> bytes) {
        if (bytes.empty()) return;
        const std::size_t base = out.bytes.size();
        host::FeedKeyBytes(decoder, bytes, now, fresh);
        // Every byte gives one event at most; a report's last byte may give
        // the Esc typed just before it too.
        std::size_t counted = 0;
        for (std::size_t i = 0; i < fresh.size(); ++i)
            if (!(fresh[i].kind == KeyEventKind::Keystroke && fresh[i].keystroke == EscKeystroke && i + 1 < fresh.size() &&
                  fresh[i + 1].kind == KeyEventKind::CursorReport && fresh[i + 1].end == fresh[i].end))
                ++counted;
        if (counted > bytes.size()) Fail("more events than bytes");
        for (const KeyEvent& event : fresh)
            if (event.end == 0 || event.end > bytes.size()) Fail("event placed outside its read");
        out.bytes.insert(out.bytes.end(), bytes.begin(), bytes.end());
        Place(fresh, base, false, out);
        lastRead = now;
        CheckBounded(decoder);
        if (decoder.state != host::DecoderState::Ground && *host::KeyDecoderDeadline(decoder) != now + host::EscDelay)
            Fail("the deadline is not the Esc delay after the last read");
    };
    auto wake = [&](KeyClock::time_point at) {
        now = std::max(now, at);
        host::PassKeyTime(decoder, now, fresh);
        if (!fresh.empty()) Fail("a wake-up inside the Esc delay gave an event");
        CheckBounded(decoder);
    };
    for (const Chunk& chunk : chunks) {
        if (asRead) {
            feed(chunk.bytes);
        } else {
            burst.insert(burst.end(), chunk.bytes.begin(), chunk.bytes.end());
        }
        if (chunk.action == DelayAction) {
            if (!asRead) feed(burst);
            burst.clear();
            now = lastRead + host::EscDelay;
            host::PassKeyTime(decoder, now, fresh);
            if (fresh.size() > 1) Fail("more than one event when the delay ran out");
            for (const KeyEvent& event : fresh)
                if (event.kind != KeyEventKind::Keystroke || event.keystroke != EscKeystroke)
                    Fail("the delay running out gave something other than Esc");
            Place(fresh, out.bytes.size(), true, out);
            if (decoder.state != host::DecoderState::Ground) Fail("a sequence still open after the Esc delay");
            out.burstStarts.push_back(out.bytes.size());
        } else if (asRead && chunk.action == WakeupAction) {
            wake(lastRead + WakeupAfter);
        } else if (asRead && chunk.action == TwoWakeupsAction) {
            wake(lastRead + WakeupAfter);
            wake(lastRead + host::EscDelay - JustBefore);
        } else if (asRead && chunk.action == NearlyDelayAction) {
            now = lastRead + host::EscDelay - JustBefore;
        }
    }
    if (!asRead) feed(burst);
    now = lastRead + host::EscDelay;
    host::PassKeyTime(decoder, now, fresh);
    Place(fresh, out.bytes.size(), true, out);
    if (decoder.state != host::DecoderState::Ground) Fail("a sequence still open at the end");
    return out;
}

bool ByteGives(const host::KeyTable& table, std::uint8_t byte, std::uint16_t keystroke) {
    for (const host::KeyTableEntry& entry : table)
        if (entry.bytes.size() == 1 && static_cast<std::uint8_t>(entry.bytes[0]) == byte)
            return entry.keystroke == keystroke;
    return host::KeystrokeOfByte(byte) == keystroke;
}

// A byte the grammar lets stand inside a sequence without ending it: a
// control acts on its own there (and comes out as its key), DEL is nothing.
bool StandsInside(std::uint8_t byte) {
    constexpr std::uint8_t Cancel = 0x18, Substitute = 0x1A, ControlLast = 0x1F, Delete = 0x7F;
    return (byte <= ControlLast && byte != EscByte && byte != Cancel && byte != Substitute) || byte == Delete;
}

// The sequence's bytes end at `end` (its last byte there), all after
// `start`, with only bytes that stand inside a sequence between them.
bool SequenceEndsAt(std::string_view sequence, const std::vector<std::uint8_t>& bytes, std::size_t start,
                    std::size_t end) {
    std::size_t at = end;
    for (std::size_t i = sequence.size(); i-- > 0;) {
        if (i + 1 < sequence.size())
            while (at > start && StandsInside(bytes[at - 1]) && bytes[at - 1] != static_cast<std::uint8_t>(sequence[i]))
                --at;
        if (at == start || bytes[at - 1] != static_cast<std::uint8_t>(sequence[i])) return false;
        --at;
    }
    return true;
}

// The burst that byte `index` belongs to begins at.
std::size_t BurstStartOf(const Decoding& decoding, std::size_t index) {
    const auto after = std::upper_bound(decoding.burstStarts.begin(), decoding.burstStarts.end(), index);
    return *(after - 1);
}

void CheckTypedWhole(std::size_t description, const Decoding& decoding) {
    const host::KeyTable& table = TableOf(description);
    const std::vector<std::uint8_t>& bytes = decoding.bytes;
    for (auto at = decoding.events.begin(); at != decoding.events.end(); ++at) {
        const Placed& placed = *at;
        if (placed.event.kind != KeyEventKind::Keystroke) continue;
        const std::size_t end = placed.at;
        if (placed.fromDelay) {
            if (end == 0 || bytes[end - 1] != EscByte) Fail("Esc without an ESC byte before the delay");
            continue;
        }
        if (placed.event.keystroke == EscKeystroke) {
            // Only the ESC of ESC ESC and a cursor report is Esc at once.
            const auto next = at + 1;
            if (next == decoding.events.end() || next->event.kind != KeyEventKind::CursorReport || next->at != end)
                Fail("Esc before the delay ran out, and not before a cursor report");
            continue;
        }
        if (ByteGives(table, bytes[end - 1], placed.event.keystroke)) continue;
        const std::size_t burstStart = BurstStartOf(decoding, end - 1);
        const bool whole = std::any_of(table.begin(), table.end(), [&](const host::KeyTableEntry& entry) {
            return entry.keystroke == placed.event.keystroke && SequenceEndsAt(entry.bytes, bytes, burstStart, end);
        });
        if (!whole) Fail("a keystroke whose sequence was not typed whole in one burst");
    }
}

// ESC [ row ; column R, each number of no more than four digits' worth.
bool IsPositionReport(std::string_view burst) {
    constexpr int LargestPosition = 9999;
    if (!burst.starts_with("\x1b[") || !burst.ends_with('R')) return false;
    const std::string_view parameters = burst.substr(2, burst.size() - 3);
    const std::size_t separator = parameters.find(';');
    if (separator == std::string_view::npos) return false;
    for (const std::string_view number : {parameters.substr(0, separator), parameters.substr(separator + 1)}) {
        int value = 0;
        for (const char c : number) {
            if (c < '0' || c > '9') return false;
            value = std::min(value * 10 + (c - '0'), LargestPosition + 1);
        }
        if (value > LargestPosition) return false;
    }
    return true;
}

// One sequence by the grammar, whole, with nothing in it the grammar lets
// stand apart (no controls, no ESC but a string's terminator).
bool IsOneSequence(std::string_view burst) {
    constexpr char Esc = '\x1b', Bell = '\x07', Cancel = '\x18', Substitute = '\x1a';
    if (burst.size() < 2 || burst[0] != Esc) return false;
    const char introducer = burst[1];
    const std::string_view body = burst.substr(2);
    auto in = [](char c, int first, int last) { return c >= first && c <= last; };
    constexpr std::size_t MouseReportLength = 6;  // ESC [ M and three bytes
    if (burst.size() == MouseReportLength && burst.starts_with("\x1b[M")) return true;
    if (introducer == '[' || introducer == 'O') {
        if (body.empty() || !in(body.back(), 0x40, 0x7E)) return false;
        bool intermediate = false;
        for (char c : body.substr(0, body.size() - 1)) {
            if (in(c, 0x20, 0x2F))
                intermediate = true;
            else if (!in(c, 0x30, 0x3F) || intermediate)
                return false;
        }
        return true;
    }
    const bool command = introducer == ']';
    if (command || introducer == 'P' || introducer == 'X' || introducer == '^' || introducer == '_') {
        std::string_view inner;
        if (command && !body.empty() && body.back() == Bell)
            inner = body.substr(0, body.size() - 1);
        else if (body.size() >= 2 && body.ends_with("\x1b\\"))
            inner = body.substr(0, body.size() - 2);
        else
            return false;
        return std::none_of(inner.begin(), inner.end(), [&](char c) {
            return c == Esc || c == Cancel || c == Substitute || (command && c == Bell);
        });
    }
    return burst.size() == 2 && in(introducer, 0x20, 0x7F);  // an Alt-chord of a plain key
}

// Bursts whose meaning is plain, each on its own between two delays.
void CheckPlainBursts(std::size_t description, const Decoding& decoding) {
    const host::KeyTable& table = TableOf(description);
    // The events are in the order of their places: a burst's are the next ones.
    auto next = decoding.events.begin();
    for (std::size_t i = 0; i + 1 < decoding.burstStarts.size(); ++i) {
        const std::size_t start = decoding.burstStarts[i], end = decoding.burstStarts[i + 1];
        while (next != decoding.events.end() && (next->at < start || (next->at == start && next->fromDelay))) ++next;
        std::vector<std::uint16_t> keys;
        for (; next != decoding.events.end() && next->at <= end; ++next)
            if (next->event.kind == KeyEventKind::Keystroke) keys.push_back(next->event.keystroke);
        const std::string_view burst(reinterpret_cast<const char*>(decoding.bytes.data()) + start, end - start);
        if (burst == "\x1b" && keys != std::vector<std::uint16_t>{EscKeystroke}) Fail("a lone ESC is not Esc");
        if (burst == "\x1b\x1b" && !keys.empty()) Fail("ESC ESC gave a key");
        const bool escThenReport = burst.size() > 1 && burst[0] == '\x1b' && IsPositionReport(burst.substr(1));
        if (escThenReport && keys != std::vector<std::uint16_t>{EscKeystroke}) Fail("an Esc just before a report is lost");
        const auto entry = std::find_if(table.begin(), table.end(),
                                        [&](const host::KeyTableEntry& e) { return e.bytes == burst; });
        if (burst.size() > 1 && entry != table.end() && keys != std::vector<std::uint16_t>{entry->keystroke})
            Fail("a table sequence alone is not its key");
        if (entry == table.end() && IsOneSequence(burst) && !keys.empty()) Fail("an unknown sequence gave a key");
        if (!escThenReport && burst.size() > 1 && burst[0] == '\x1b' && burst[1] == '\x1b' && !keys.empty() &&
            (IsOneSequence(burst.substr(1)) ||
             std::any_of(table.begin(), table.end(), [&](const host::KeyTableEntry& e) { return e.bytes == burst.substr(1); })))
            Fail("an Alt-chord gave a key");
    }
}

bool IsEightBitControl(std::uint8_t byte) { return byte >= EightBitFirst && byte <= EightBitLast; }

// The chunks with their 8-bit controls as ESC sequences, to be read with the
// bytes themselves as the encoding (none are left). `origin` gives the byte
// of the input that each byte comes from: an ESC sequence's, its control's
// last byte; a C2h that began no control goes in with the byte after it, as
// the decoder takes it.
struct SevenBit {
    std::vector<std::vector<std::uint8_t>> bytes;  // one per chunk
    std::vector<Chunk> chunks;
    std::vector<std::size_t> origin;
    bool mouseHead = false;
};

SevenBit ToSevenBit(const std::vector<Chunk>& chunks, host::ControlEncoding encoding) {
    SevenBit out;
    std::size_t index = 0;
    bool lead = false;
    for (const Chunk& chunk : chunks) {
        std::vector<std::uint8_t>& bytes = out.bytes.emplace_back();
        auto put = [&](std::uint8_t byte) {
            bytes.push_back(byte);
            out.origin.push_back(index);
        };
        for (const std::uint8_t byte : chunk.bytes) {
            if (encoding == host::ControlEncoding::Bytes) {
                if (IsEightBitControl(byte)) put(EscByte);
                put(IsEightBitControl(byte) ? static_cast<std::uint8_t>(byte - EightBitOffset) : byte);
            } else if (lead && IsEightBitControl(byte)) {
                put(EscByte);
                put(static_cast<std::uint8_t>(byte - EightBitOffset));
                lead = false;
            } else {
                if (lead) put(Utf8ControlLead);
                lead = byte == Utf8ControlLead;
                if (!lead) put(IsEightBitControl(byte) ? static_cast<std::uint8_t>(byte + NoControlOffset) : byte);
            }
            ++index;
        }
    }
    std::vector<std::uint8_t> whole;
    for (std::size_t i = 0; i < out.bytes.size(); ++i) {
        out.chunks.push_back({out.bytes[i], chunks[i].action});
        whole.insert(whole.end(), out.bytes[i].begin(), out.bytes[i].end());
    }
    // ESC [ M, perhaps with bytes that stand inside a sequence between, in any chunks.
    for (std::size_t i = 0; i + 1 < whole.size(); ++i) {
        if (whole[i] != EscByte || whole[i + 1] != '[') continue;
        std::size_t next = i + 2;
        while (next < whole.size() && StandsInside(whole[next])) ++next;
        if (next < whole.size() && whole[next] == 'M') out.mouseHead = true;
    }
    return out;
}

// The same events, each at the input's byte its ESC form's event came from.
bool SameAsSevenBit(const Decoding& input, const Decoding& seven, const std::vector<std::size_t>& origin) {
    if (input.events.size() != seven.events.size()) return false;
    for (std::size_t i = 0; i < input.events.size(); ++i) {
        const Placed& a = input.events[i];
        const Placed& b = seven.events[i];
        if (a.event.kind != b.event.kind || a.event.keystroke != b.event.keystroke ||
            a.event.position != b.event.position || a.fromDelay != b.fromDelay)
            return false;
        if (!a.fromDelay && (b.at == 0 || origin[b.at - 1] + 1 != a.at)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::size_t description = data[0] % DescriptionCount;
    const host::ControlEncoding encoding = Encodings[data[0] / DescriptionCount % EncodingCount];
    std::vector<Chunk> chunks;
    for (std::size_t at = 1; at < size;) {
        const std::uint8_t control = data[at++];
        const std::size_t length = std::min<std::size_t>(control & LengthMask, size - at);
        chunks.push_back({{data + at, length}, control >> ActionShift});
        at += length;
    }
    const Decoding asRead = Decode(description, encoding, chunks, true);
    const Decoding inBursts = Decode(description, encoding, chunks, false);
    if (asRead.events != inBursts.events) Fail("reads or wake-ups changed the keys");
    const SevenBit seven = ToSevenBit(chunks, encoding);
    const Decoding sevenBursts = Decode(description, host::ControlEncoding::Bytes, seven.chunks, false);
    if (!seven.mouseHead && !SameAsSevenBit(inBursts, sevenBursts, seven.origin))
        Fail("an 8-bit control does not mean what its ESC sequence means");
    CheckTypedWhole(description, sevenBursts);
    CheckPlainBursts(description, sevenBursts);
    return 0;
}

#ifdef KORVANDEL_FUZZ_CORPUS

#include "tests/fuzz/corpus_generator.h"

#include <filesystem>
#include <fstream>

namespace {

constexpr int GeneratedInputs = 3000;
constexpr int GeneratedMaxRecords = 24;
constexpr std::uint32_t GeneratorSeed = 0x6B657973;

using fuzz_corpus::Generator;

struct SeedRead {
    std::string bytes;
    int action;
};

// The record format of a burst of reads: each read a chunk, long reads cut.
std::string Encode(std::uint8_t description, const std::vector<SeedRead>& reads) {
    std::string input(1, static_cast<char>(description));
    for (const SeedRead& read : reads) {
        std::string_view rest = read.bytes;
        do {
            const std::string_view piece = rest.substr(0, LengthMask);
            rest.remove_prefix(piece.size());
            const int action = rest.empty() ? read.action : 0;
            input += static_cast<char>(action << ActionShift | static_cast<int>(piece.size()));
            input += piece;
        } while (!rest.empty());
    }
    return input;
}

struct Seed {
    const char* name;
    std::uint8_t description;
    std::vector<SeedRead> reads;
};

// The cases that made faults, and the normal keys.
const std::vector<Seed>& Seeds() {
    static const std::vector<Seed> seeds = {
        {"keys-application-mode", 0, {{"\x1bOA\x1bOB\x1bOC\x1bOD\x1bOH\x1bOF\x1b[5~\x1b[6~q\r\x03", DelayAction}}},
        {"keys-cursor-mode", 1, {{"\x1b[A\x1b[B\x1b[1~\x1b[4~\x1b[[A", DelayAction}}},
        {"lone-esc", 0, {{"\x1b", DelayAction}, {"\x1b", DelayAction}}},
        {"alt-chords", 0, {{"\x1b\x7f", DelayAction}, {"\x1b\x1b", DelayAction}, {"\x1b\x1b[A", DelayAction},
                           {"\x1b\x1bOA", DelayAction}, {"\x1b\x1b[Z", DelayAction}, {"\x1bx", DelayAction},
                           {"\x1b\x1b[A\x1b\x1bOA\x1b\x1b[Z", DelayAction}}},
        {"esc-split-by-resize", 0, {{"\x1b", WakeupAction}, {"[B", TwoWakeupsAction}, {"\x1b", NearlyDelayAction}, {"[A", 0}}},
        {"ss3-parameters", 0, {{"\x1bO1;2Q", DelayAction}, {"\x1bO2P", DelayAction}, {"\x1bO1;2Q\x1bO2P", DelayAction}}},
        {"mouse-x10", 3, {{"\x1b[M HH", DelayAction}, {"\x1b[M QQ", WakeupAction}, {"\x1b[M", 0}, {"#\x1b\x1b", DelayAction}}},
        {"osc-dcs", 0, {{"\x1b]0;PPP\x07", DelayAction}, {"\x1bPq\x07q\x1b\\", DelayAction}, {"\x1b_a\x1b\\", DelayAction},
                        {"\x1b^b\x1b\\", DelayAction}, {"\x1bXc\x1b\\", DelayAction},
                        {"\x1b]0;PPP\x07\x1bPq\x07q\x1b\\\x1b_a\x1b\\\x1b^b\x1b\\\x1bXc\x1b\\", DelayAction}}},
        {"cut-by-esc", 0, {{"\x1b[1;\x1b[B\x1b[B", DelayAction}, {"\x1b[1;\x1b", DelayAction}}},
        {"cursor-report", 0, {{"\x1b[12;40R\x1b[", WakeupAction}, {"1;1R", DelayAction}}},
        {"linux-function-keys", 1, {{"\x1b[[", WakeupAction}, {"A\x1b[[x\x1b[[", DelayAction}}},
        {"overlong", 2, {{"\x1b[" + std::string(100, '1') + "B\x1b]" + std::string(300, 'x') + "\x07", DelayAction}}},
        // The 8-bit controls, as bytes (descriptions 4 to 7) and in UTF-8.
        {"eight-bit-keys", 4, {{"\x9b" "A\x9bH\x8f" "B\x9b" "5~", DelayAction}, {"\x9bO", DelayAction}}},
        {"eight-bit-strings", 4, {{"\x90PPP\x9c", DelayAction}, {"\x9d" "0;x\x9c\x98x\x9c\x9ex\x9c\x9fx\x9c", DelayAction},
                                  {"\x9d" "0;x\x07\x90x\x1b\\\x1bPx\x9c", DelayAction}}},
        {"eight-bit-report", 4, {{"\x1b", WakeupAction}, {"\x9b" "2;3R", DelayAction}, {"\x9b\x7f" "B\x9b@P", DelayAction}}},
        {"utf8-controls", 0, {{"\xc2\x9b" "A\xc2\x9bH\xc2\x90PPP\xc2\x9c", DelayAction}, {"\xc2", DelayAction},
                              {"\x9b" "B\xc2\xa9\xc2\xc2\x9b" "A\x9b" "A", DelayAction}}},
        {"esc-before-report", 0, {{"\x1b\x1b[2;3R", DelayAction}, {"\x1b", WakeupAction}, {"\x1b[1;2R\x1b[2;3R", DelayAction}}},
    };
    return seeds;
}

// Bytes that make sequences: weighted towards ESC, introducers, parameters and finals.
constexpr std::string_view Alphabet =
    "\x1b\x1b\x1b\x1b[[[OO]P_^X\\\\0123456789;;;?<@ABCDFHMPQRZ~qw\x07\x18\x7f\r\x03 "
    "\x9b\x9b\x8f\x90\x9d\x9c\x9c\x98\x9e\x9f\x85\xc2\xc2\xc2\xa9";

std::vector<std::string> Corpus() {
    std::vector<std::string> corpus;
    for (const Seed& seed : Seeds()) corpus.push_back(Encode(seed.description, seed.reads));
    fuzz_corpus::AddSeedFiles(corpus, std::filesystem::path(KORVANDEL_SOURCE_DIR) / "tests/fuzz/key_decoder_corpus");
    Generator generator{GeneratorSeed};
    for (int i = 0; i < GeneratedInputs; ++i) {
        std::string input(1, static_cast<char>(generator.Next()));
        const std::uint32_t records = 1 + generator.Next() % GeneratedMaxRecords;
        for (std::uint32_t r = 0; r < records; ++r) {
            const std::uint32_t control = generator.Next();
            const std::uint32_t length = control % (LengthMask + 1);
            input += static_cast<char>((control >> 8) % 8 << ActionShift | length);
            for (std::uint32_t j = 0; j < length; ++j) input += fuzz_corpus::PickByte(generator, Alphabet);
        }
        corpus.push_back(input);
    }
    return corpus;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2) {
        // Writes the seeds, one file each, for the fuzzer's corpus directory.
        for (const Seed& seed : Seeds()) {
            const std::string input = Encode(seed.description, seed.reads);
            std::ofstream(std::filesystem::path(argv[1]) / seed.name, std::ios::binary) << input;
        }
        return 0;
    }
    return fuzz_corpus::RunCorpus(Corpus());
}

#endif
