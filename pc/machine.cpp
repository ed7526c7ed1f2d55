#include "pc/machine.h"

#include <algorithm>

#include "pc/bios_keyboard.h"
#include "pc/bios_video.h"
#include "pc/dos.h"

namespace pc {

Machine Pc;

namespace {

// Room enough for a program's usual output (the capture writes some 10 KB).
constexpr std::size_t StandardOutputLogRoom = 16 * 1024;

std::uint8_t OpenBus = 0xFF;  // reads and writes outside the video windows land here

// True until the machine's first reset in this process: until then its video
// memory is still the zeroed storage the program was loaded with, whose pages
// a run in one window never needs to touch in the other. (Set, it lives among
// the initialised data, not on a page of that storage.)
bool NeverReset = true;

// The window the mode's screen is not in.
std::uint16_t OtherWindow(std::uint8_t mode) {
    return SegmentOfMode(mode) == MonoSegment ? ColourSegment : MonoSegment;
}

}  // namespace

std::uint8_t& VideoByte(std::uint16_t segment, std::uint16_t offset) {
    const std::uint32_t address = Linear(segment, offset);
    if (address < VideoBase || address >= VideoBase + VideoMemoryBytes) {
        OpenBus = 0xFF;
        return OpenBus;
    }
    return Pc.video[address - VideoBase];
}

void ResetMachine(const StartState& start) {
    // Each part made afresh in place (a whole machine built and moved in
    // would take its 64 KB of video memory on the stack); the hooks are kept.
    Pc.bios = {};
    Pc.vga = {};
    Pc.keyboard = {};
    Pc.vectors = {};
    Pc.dos = {};
    Pc.ansi = {};
    Pc.clock = {};
    InstallDosVectors();

    // A graphics mode at start is modelled as a blank colour text screen in
    // mode 3, which is what the program's start-up makes of it anyway.
    const std::uint8_t mode = IsTextMode(start.mode) ? start.mode : 3;
    // Video memory is all zero at power-on. The mode set blanks the whole of
    // its own window, so only the other one is cleared, and only once a run
    // may have written it.
    if (!NeverReset) std::fill_n(&VideoByte(OtherWindow(mode), 0), VideoWindowBytes, 0);
    NeverReset = false;
    Int10SetMode(mode);
    if (start.font8x8) Int10LoadFont8x8();
    Pc.bios.mode = start.mode;  // the number the BIOS reports, graphics included

    // The screen's bytes go where the start mode shows them.
    const std::uint16_t screenSegment = SegmentOfMode(start.mode);
    const std::size_t bytes = std::min<std::size_t>(start.screen.size(), 4000);
    for (std::size_t i = 0; i < bytes; ++i)
        VideoByte(screenSegment, static_cast<std::uint16_t>(i)) = start.screen[i];

    const std::uint8_t column = static_cast<std::uint8_t>(start.cursorColumn - 1);
    const std::uint8_t row = static_cast<std::uint8_t>(start.cursorRow - 1);
    Int10SetCursorPosition(column, row);
    if (start.screen.empty() && IsTextMode(mode))
        VideoByte(ScreenSegment(), static_cast<std::uint16_t>(CellOffset(column, row) + 1)) =
            start.attribute;

    for (std::uint16_t key : start.typed) TypeKeystroke(key);
    Pc.dos.standardOutput = start.standardOutput;
    Pc.dos.logsConsoleOutput = start.logsConsoleOutput;
    // The log of standard output holds the capture's writes from the start:
    // grown by doubling, it would leave each smaller copy behind in the heap.
    if (start.logsConsoleOutput || start.standardOutput == HandleTarget::File)
        Pc.dos.standardOutputBytes.reserve(StandardOutputLogRoom);
    Pc.dos.freeMemory = start.freeMemory;
    Pc.clock = pc::MachineClock{.profile = start.profile};
}

}  // namespace pc
