#include "pc/machine.h"

#include <algorithm>
#include <memory>

#include "pc/bios_keyboard.h"
#include "pc/bios_video.h"
#include "pc/dos.h"

namespace pc {

Machine Pc;

namespace {

std::uint8_t OpenBus = 0xFF;  // reads and writes outside the video windows land here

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
    const HostHooks hooks = Pc.hooks;
    // Made afresh in place: a fresh machine built first and then moved in
    // would take (and copy) its 64 KB of video memory on the stack.
    std::destroy_at(&Pc);
    std::construct_at(&Pc);
    Pc.hooks = hooks;
    InstallDosVectors();

    // A graphics mode at start is modelled as a blank colour text screen in
    // mode 3, which is what the program's start-up makes of it anyway.
    const std::uint8_t mode = IsTextMode(start.mode) ? start.mode : 3;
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
    Pc.dos.freeMemory = start.freeMemory;
    Pc.clock = pc::MachineClock{.profile = start.profile};
}

}  // namespace pc
