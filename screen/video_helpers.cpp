#include "screen/video_helpers.h"

#include "pc/bios_video.h"
#include "pc/vga.h"

void SetPaletteEntry(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    // Every call writes its own index, so nothing rests on the DAC's auto-advance.
    PortOut(DacWriteIndexPort, index);
    PortOut(DacDataPort, red);
    PortOut(DacDataPort, green);
    PortOut(DacDataPort, blue);
}

void HideCursor() {
    const CursorState cursor = Int10GetCursor();
    Int10SetCursorShape(cursor.start | CursorOffBit, cursor.end);
}
