// The console device's ANSI driver: interprets escape sequences in what is
// written to CON and draws at the BIOS cursor through the BIOS video service.
#pragma once

#include <cstdint>

struct AnsiState {
    std::uint8_t attribute = 0x07;  // the driver's current attribute (SGR)
};

// One byte written to the console device.
void AnsiOutput(std::uint8_t byte);
