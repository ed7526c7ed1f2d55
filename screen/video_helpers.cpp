#include "screen/video_helpers.h"

#include "pc/bios_video.h"
#include "pc/vga.h"

namespace screen {

void SetPaletteEntry(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    // Every call writes its own index, so nothing rests on the DAC's auto-advance.
    pc::PortOut(pc::DacWriteIndexPort, index);
    pc::PortOut(pc::DacDataPort, red);
    pc::PortOut(pc::DacDataPort, green);
    pc::PortOut(pc::DacDataPort, blue);
}

void HideCursor() {
    const pc::CursorState cursor = pc::Int10GetCursor();
    pc::Int10SetCursorShape(cursor.start | pc::CursorOffBit, cursor.end);
}

}  // namespace screen
