// Fuzz harness for the console's ANSI driver.
//
// An input is a header and a payload. The header picks the screen the BIOS
// reports, where its cursor starts (possibly off the screen, as the BIOS
// allows) and a split point; the payload is written to the console device
// once whole and once as two writes cut at the split point. Checked each time
// (ansi_driver_checks.h, which the unit tests share): the cursor on the
// screen, no video memory outside the screen changed, the parser in a state;
// and the split rendering, and one driven a byte at a time past the console
// device's runs, equal to the whole one (video, cursor, driver state, the
// machine's time, the cursor placements). The 8-bit controls of a terminal
// (80h..9Fh: CSI 9Bh, DCS 90h, ST 9Ch, ...) are glyphs of code page 437 to
// this driver, in a sequence or out of one: the payload with each of them
// made the glyph 20h above it (A0h..BFh) renders the same, but for those
// glyphs themselves.
// A broken invariant aborts, which the fuzzer reports as a crash.
//
// Built with KORVANDEL_FUZZ_CORPUS, a main() runs the harness over a fixed,
// deterministic corpus instead, so every compiler exercises it as a test.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pc/ansi_driver.h"
#include "pc/bios_video.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "tests/fuzz/ansi_driver_checks.h"

namespace {
using namespace pc;
}  // namespace

namespace {

constexpr std::uint8_t EightBitFirst = 0x80, EightBitLast = 0x9F;
constexpr std::uint8_t GlyphOffset = 0x20;  // 80h..9Fh to A0h..BFh, glyphs that are no controls anywhere

bool IsEightBitControl(std::uint8_t byte) { return byte >= EightBitFirst && byte <= EightBitLast; }

}  // namespace

namespace {

constexpr std::size_t HeaderBytes = 4;  // geometry, start column, start row, split point
constexpr std::uint8_t MonoMode = 7;
constexpr std::uint8_t FortyColumnMode = 1;
constexpr std::uint8_t ColourMode = 3;
constexpr int StartColumnSpan = 96;  // start columns 1 to 96: some lie past an 80-column edge
constexpr int StartRowSpan = 56;     // start rows 1 to 56: some lie below a 50-row screen

struct Geometry {
    std::uint8_t mode;
    bool font8x8;
};

constexpr std::array<Geometry, 4> Geometries = {{
    {ColourMode, false},      // 80x25, the document's screen
    {FortyColumnMode, false}, // 40x25
    {ColourMode, true},       // 80x50
    {MonoMode, false},        // 80x25 at B000
}};

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "ANSI driver invariant broken: %s\n", what);
    std::abort();
}

StartState StartFrom(std::span<const std::uint8_t> header) {
    const Geometry& geometry = Geometries[header[0] % Geometries.size()];
    StartState start;
    start.mode = geometry.mode;
    start.font8x8 = geometry.font8x8;
    start.cursorColumn = static_cast<std::uint8_t>(1 + header[1] % StartColumnSpan);
    start.cursorRow = static_cast<std::uint8_t>(1 + header[2] % StartRowSpan);
    return start;
}

ansi_driver_checks::Rendering Render(const StartState& start, std::span<const std::uint8_t> payload, std::size_t split,
                                     void (*write)(std::span<const std::uint8_t>) = ConsoleDeviceWrite) {
    const std::span<const std::uint8_t> writes[] = {payload.first(split), payload.subspan(split)};
    ansi_driver_checks::Rendering rendering;
    if (const char* broken = ansi_driver_checks::RenderChecked(start, writes, rendering, write)) Fail(broken);
    return rendering;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < HeaderBytes) return 0;
    const std::span<const std::uint8_t> input(data, size);
    const StartState start = StartFrom(input.first(HeaderBytes));
    const std::span<const std::uint8_t> payload = input.subspan(HeaderBytes);
    const std::size_t split = payload.empty() ? 0 : input[HeaderBytes - 1] % (payload.size() + 1);

    static ansi_driver_checks::Rendering whole;  // 64 KiB each: kept off the stack
    static ansi_driver_checks::Rendering parts;
    whole = Render(start, payload, payload.size());
    parts = Render(start, payload, split);
    if (const char* broken = ansi_driver_checks::CompareRenderings(whole, parts)) Fail(broken);
    parts = Render(start, payload, split, ansi_driver_checks::WriteByteByByte);
    if (const char* broken = ansi_driver_checks::CompareRenderings(whole, parts)) Fail(broken);

    static std::vector<std::uint8_t> shifted;
    shifted.assign(payload.begin(), payload.end());
    bool anyControl = false;
    for (std::uint8_t& byte : shifted)
        if (IsEightBitControl(byte)) {
            byte = static_cast<std::uint8_t>(byte + GlyphOffset);
            anyControl = true;
        }
    if (!anyControl) return 0;
    parts = Render(start, shifted, shifted.size());
    // Character bytes are the even ones; a control's glyph stands where the shifted one does.
    for (std::size_t at = 0; at < parts.video.size(); at += ansi_driver_checks::CellBytes)
        if (IsEightBitControl(whole.video[at]) && parts.video[at] == whole.video[at] + GlyphOffset)
            parts.video[at] = whole.video[at];
    if (ansi_driver_checks::CompareRenderings(whole, parts) != nullptr) Fail("an 8-bit control acted as more than a glyph");
    return 0;
}

#ifdef KORVANDEL_FUZZ_CORPUS

#include "tests/fuzz/corpus_generator.h"

namespace {

constexpr int GeneratedInputs = 1500;
constexpr int GeneratedMaxBytes = 400;
constexpr std::uint32_t GeneratorSeed = 0x4B6F7276;

using fuzz_corpus::Generator;
using fuzz_corpus::PickByte;
using fuzz_corpus::PickShift;

// Bytes that make sequences: weighted towards ESC, '[', parameters and finals.
constexpr std::string_view Alphabet =
    "\x1b\x1b\x1b[[[[0123456789;;;;=?ABCDHfJKsumhlnpqR@~Xz \r\n\b\t\a\x7f\xc4\xff:\x9b\x9b\x90\x9c\x9d\x8f\xc2";

std::string WithHeader(std::uint8_t geometry, std::uint8_t column, std::uint8_t row, std::uint8_t split,
                       const std::string& payload) {
    return std::string{static_cast<char>(geometry), static_cast<char>(column), static_cast<char>(row),
                       static_cast<char>(split)} +
           payload;
}

std::vector<std::string> Corpus() {
    const std::string seeds[] = {
        "",
        "\x1b",
        "\x1b[",
        "\x1b[12;",
        "\x1b[1;30m\xc4\xc4\xc4\x1b[s\r\n\x1b[u\x1b[0;1mtext\x1b[A\r\n\x1b[58Cmore\x1b[0m",
        "\x1b[13;1H\x1b[5Cword\x1b[255D\x1b[2J\x1b[K\x1b[?7l" + std::string(100, 'w'),
        "\x1b[" + std::string(300, ';') + "H",
        "\x1b[" + std::string(1000, '9') + "B\x1b[999;999H\x1b[256;256f",
        "\x1b[255C\x1b[255B" + std::string(3000, 'X'),
        std::string(500, '\n') + std::string(500, '\t') + std::string(500, '\b'),
        std::string(600, '\x1b'),
        // A terminal's 8-bit controls, which this driver draws.
        "\x9b" "2J\x9b" "1;31mred\x90PPP\x9c\x9d" "0;t\x9c\x1b[\x9b" "5C\xc2\x9b" "A",
    };
    std::vector<std::string> corpus;
    for (std::uint8_t geometry = 0; geometry < Geometries.size(); ++geometry)
        for (const std::string& seed : seeds) {
            corpus.push_back(WithHeader(geometry, 0, 0, 7, seed));
            corpus.push_back(WithHeader(geometry, 40, 12, 200, seed));
            corpus.push_back(WithHeader(geometry, 95, 55, 1, seed));  // cursor off the screen
        }
    std::string everyByte;
    for (int byte = 0; byte < 256; ++byte) everyByte += static_cast<char>(byte);
    corpus.push_back(WithHeader(0, 0, 0, 128, everyByte + everyByte));

    Generator generator{GeneratorSeed};
    for (int i = 0; i < GeneratedInputs; ++i) {
        std::string input;
        const std::uint32_t length = HeaderBytes + generator.Next() % GeneratedMaxBytes;
        for (std::uint32_t j = 0; j < HeaderBytes; ++j) input += static_cast<char>(generator.Next() >> PickShift);
        for (std::uint32_t j = HeaderBytes; j < length; ++j) input += PickByte(generator, Alphabet);
        corpus.push_back(input);
    }
    return corpus;
}

}  // namespace

int main() {
    return fuzz_corpus::RunCorpus(Corpus());
}

#endif
