// What a UTF-8 terminal should show after a key script: korvandel-sim's last
// frame as text rows, trailing blanks and blank rows at the bottom dropped,
// in the form pty_terminal's screens are read back.
#pragma once

#include <cstdint>
#include <string>

#include "host/headless_run.h"
#include "pc/code_page_437.h"
#include "pty_terminal.h"

namespace sim_screen {

inline constexpr int Columns = 80;
inline constexpr int ScreenRows = 25;

inline pty_terminal::Rows SimScreen(const std::string& keys) {
    host::SimSetup setup;
    setup.keys = *host::ParseScript(keys);
    const host::SimRun run = host::RunSimulation(setup);
    const host::Frame& frame = run.frames.back();  // the run always ends with a frame
    pty_terminal::Rows screen;
    for (int row = 0; row < ScreenRows; ++row) {
        std::string line;
        for (int column = 0; column < Columns; ++column) {
            const std::uint8_t character = frame[(row * Columns + column) * 2];
            line += pty_terminal::Utf8(character == 0x00 || character == 0xFF ? U' ' : pc::CodePage437Glyphs[character]);
        }
        screen.push_back(pty_terminal::TrimRight(line));
    }
    while (!screen.empty() && screen.back().empty()) screen.pop_back();
    return screen;
}

}  // namespace sim_screen
