// A headless run of the program on the model: a start state and a key
// script in, what the run showed and wrote out. korvandel-sim and the tests
// both drive the program through this.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/key_tables.h"
#include "pc/start_state.h"

namespace host {

inline constexpr int ScriptExhaustedStatus = 2;
inline constexpr int FrameBytes = 4000;

struct ScriptKey {
    std::uint16_t keystroke;  // or ScriptCtrlBreak
    long at = -1;             // -1: typed when the program waits; N: just before the Nth status check
    long after = -1;          // N >= 0: arrives N ms of machine time after the script's key before it
};

struct SimSetup {
    pc::StartState start;
    std::vector<ScriptKey> keys;
    std::uint32_t failWriteAt = 0;  // that write on standard output fails
    std::uint16_t failWriteError = 0;
};

using Frame = std::array<std::uint8_t, FrameBytes>;

struct SimRun {
    bool started = true;  // false: too little memory, the program never ran
    int status = 0;
    bool scriptExhausted = false;
    std::vector<Frame> frames;            // the displayed screen at each keystroke taken, and at the end
    std::vector<std::uint64_t> clockAtKeys;  // the machine's nanoseconds at each keystroke taken
    std::vector<std::uint64_t> shownAtKeys;  // and of those, the time the screen was not all black
    // The displayed screen at each 1/70 s of machine time at which it differs from the frame before.
    std::vector<Frame> monitorFrames;
    std::vector<std::uint8_t> pages;      // the page buffer after the capture (empty: no capture)
    std::vector<std::uint16_t> keyboardChecks;  // status checks made since the keystroke before
    std::vector<std::uint32_t> cursorCalls;     // BIOS cursor placements so far, at each keystroke taken
    std::uint32_t consoleWritesAtFirstKey = 0;  // DOS writes on standard output before the first key read
    bool paletteDefaultAtFirstKey = false;      // the DAC as the first key read found it
    bool cursorOffAtFirstKey = false;           // and the cursor's shape
};

// The keys a script names are host::NamedKeys (host/key_tables.h); any
// other key is one printable character.
// "Esc", "PgDn", "Q", "CtrlBreak", ... with an optional "@N" or "@+N"; nullopt if unknown.
std::optional<ScriptKey> ParseScriptKey(const std::string& word);
// A whole script of space-separated keys; nullopt if any is unknown.
std::optional<std::vector<ScriptKey>> ParseScript(const std::string& script);

// Run the program from `setup`; the machine is left as the run ended it. The
// run never sleeps: while the program waits for a key that arrives later, the
// machine's clock is moved on to the key's arrival.
SimRun RunSimulation(const SimSetup& setup);

}  // namespace host
