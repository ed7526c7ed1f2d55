// The console driver's invariants, checked the same way by the fuzz harness
// and by the unit tests: render writes from a start state, then
//  - the cursor is on the screen (or, if the writes never used it, where it was);
//  - no byte of video memory outside the screen's cells has changed;
//  - the parser's state is one of its states and its parameter index in range.
// Renderings of the same bytes cut into other writes, or driven a byte at a
// time past the console device's runs, must be equal, down to the machine's
// time and the cursor placements counted.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include "pc/ansi_driver.h"
#include "pc/bios_video.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/machine_clock.h"

namespace ansi_driver_checks {

inline constexpr int CellBytes = 2;

struct Rendering {
    decltype(pc::Machine::video) video;
    pc::CursorState cursor;
    pc::AnsiState ansi;
    std::uint64_t nanoseconds;
    std::uint64_t unseenNanoseconds;
    std::uint32_t cursorPlacements;
};

// The console device without its runs: every byte through the parser alone,
// the device's own charge as it makes it.
inline void WriteByteByByte(std::span<const std::uint8_t> bytes) {
    pc::ChargeConsoleBytes(bytes.size());
    for (const std::uint8_t byte : bytes) pc::AnsiOutput(byte);
}

// Resets the machine to `start`, writes each of `writes` to the console
// device (or through `write`) and fills `out`. Returns the invariant broken,
// or nullptr.
inline const char* RenderChecked(const pc::StartState& start, std::span<const std::span<const std::uint8_t>> writes,
                                 Rendering& out,
                                 void (*write)(std::span<const std::uint8_t>) = pc::ConsoleDeviceWrite) {
    using namespace pc;
    ResetMachine(start);
    static decltype(Machine::video) before;  // 64 KiB: kept off the stack
    before = Pc.video;
    const CursorState startCursor = Int10GetCursor();
    const std::uint32_t screenStart = Linear(ScreenSegment(), 0) - VideoBase;
    const std::uint32_t screenBytes = static_cast<std::uint32_t>(Int10GetColumns()) * Int10GetRows() * CellBytes;

    const std::uint32_t placementsBefore = Pc.bios.cursorPositionCalls;
    const std::uint64_t nanosecondsBefore = Pc.clock.nanoseconds;
    const std::uint64_t unseenBefore = Pc.clock.unseenNanoseconds;
    for (const std::span<const std::uint8_t> bytes : writes) write(bytes);

    // The time and the placements first: asking for the cursor costs a BIOS call.
    const std::uint64_t nanoseconds = Pc.clock.nanoseconds - nanosecondsBefore;
    const std::uint64_t unseenNanoseconds = Pc.clock.unseenNanoseconds - unseenBefore;
    const std::uint32_t placements = Pc.bios.cursorPositionCalls - placementsBefore;
    out = {Pc.video, Int10GetCursor(), Pc.ansi, nanoseconds, unseenNanoseconds, placements};
    const CursorState& cursor = out.cursor;
    const bool untouched = cursor.column == startCursor.column && cursor.row == startCursor.row;
    if (!untouched && (cursor.column >= Int10GetColumns() || cursor.row >= Int10GetRows()))
        return "cursor off the screen";
    const auto screenBegin = Pc.video.begin() + screenStart;
    const auto screenEnd = screenBegin + screenBytes;
    if (!std::equal(Pc.video.begin(), screenBegin, before.begin()) ||
        !std::equal(screenEnd, Pc.video.end(), before.begin() + (screenEnd - Pc.video.begin())))
        return "video memory outside the screen changed";
    if (Pc.ansi.parser != AnsiParserState::Ground && Pc.ansi.parser != AnsiParserState::Escape &&
        Pc.ansi.parser != AnsiParserState::Sequence)
        return "parser in no state";
    if (Pc.ansi.parameterIndex > AnsiMaxParameters) return "parameter index out of range";
    return nullptr;
}

// How two renderings of the same bytes differ, or nullptr. ("split write"
// stands for any other way of writing them.)
inline const char* CompareRenderings(const Rendering& a, const Rendering& b) {
    if (a.video != b.video) return "split write drew differently";
    if (a.cursor.column != b.cursor.column || a.cursor.row != b.cursor.row)
        return "split write left the cursor elsewhere";
    if (!(a.ansi == b.ansi)) return "split write left the driver in another state";
    if (a.nanoseconds != b.nanoseconds || a.unseenNanoseconds != b.unseenNanoseconds)
        return "split write charged the machine other time";
    if (a.cursorPlacements != b.cursorPlacements) return "split write placed the cursor other times";
    return nullptr;
}

}  // namespace ansi_driver_checks
