// The state a run of the program begins from, as the host sets it up: what
// was on the screen and typed before the program was started, where its
// standard output goes, the memory free and the machine's speed.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/machine_clock.h"

namespace pc {

enum class HandleTarget : std::uint8_t { Console, File };

struct StartState {
    std::uint8_t mode = 3;
    bool font8x8 = false;
    std::uint8_t cursorColumn = 1;  // 1-based
    std::uint8_t cursorRow = 1;
    std::uint8_t attribute = 0x07;  // attribute of the cell under the cursor
    std::vector<std::uint8_t> screen;  // up to 4000 bytes placed at B800:0000 (B000:0000 in mode 7); empty: blanks
    std::vector<std::uint16_t> typed;  // keystrokes already in the buffer
    HandleTarget standardOutput = HandleTarget::Console;
    // Whether DOS's log of handle 1 keeps what the console is sent too
    // (korvandel-sim's --stdout and the tests read it; a terminal shows the
    // screen and reads none). A file's bytes are kept whatever this says.
    bool logsConsoleOutput = true;
    std::uint32_t freeMemory = 600 * 1024;
    MachineProfile profile = DefaultProfile();  // the machine's speed
};

}  // namespace pc
