// The modelled PC: one global Machine holding every piece of state the
// platform keeps (video memory, BIOS data, the VGA DAC, the keyboard buffer,
// interrupt vectors, DOS). Deterministic and free of host I/O: the host drives
// it through StartState and HostHooks and reads its state back.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pc/address_space.h"
#include "pc/ansi_driver.h"
#include "pc/machine_clock.h"
#include "pc/start_state.h"

// The viewer reaches the machine through the screen services alone; its
// target defines KORVANDEL_VIEWER_LAYER, so the compiler holds that wall.
#ifdef KORVANDEL_VIEWER_LAYER
#error "viewer/ sees no pc::Pc: include the screen services, or pc/address_space.h for an address"
#endif

namespace pc {

inline constexpr int DacEntries = 256;
inline constexpr int PaletteRegisters = 16;
inline constexpr int KeyBufferWords = 16;  // the BIOS ring holds 15 keystrokes

// What the BIOS keeps about the display (the fields of its data area the
// video and keyboard services use). Cursor positions are 0-based here, as the
// BIOS holds them.
struct BiosVideoState {
    std::uint8_t mode = 3;
    std::uint16_t columns = 80;
    std::uint8_t rows = 25;
    std::uint8_t charHeight = 16;  // scan lines per character: 16, or 8 with the 8x8 font
    std::uint8_t cursorColumn = 0;
    std::uint8_t cursorRow = 0;
    std::uint8_t cursorStart = 0x06;  // bit 5 set: cursor off
    std::uint8_t cursorEnd = 0x07;
    std::uint32_t cursorPositionCalls = 0;  // AH=02h calls so far, for tests that count drawing

    bool operator==(const BiosVideoState&) const = default;
};

struct VgaState {
    std::array<std::array<std::uint8_t, 3>, DacEntries> dac{};  // 6-bit red, green, blue
    std::uint8_t dacWriteIndex = 0;
    std::uint8_t dacWriteComponent = 0;  // 0 red, 1 green, 2 blue
    std::uint8_t dacReadIndex = 0;
    std::uint8_t dacReadComponent = 0;
    std::array<std::uint8_t, PaletteRegisters> palette{};  // attribute colour -> DAC entry
    bool blinkEnabled = true;  // attribute bit 7 blinks rather than brightening the background
    bool showsOnlyBlack = true;  // every colour the palette registers select is black

    bool operator==(const VgaState&) const = default;
};

struct KeyboardState {
    std::array<std::uint16_t, KeyBufferWords> buffer{};  // scan code << 8 | character
    std::uint8_t head = 0;
    std::uint8_t tail = 0;

    bool operator==(const KeyboardState&) const = default;
};

// How the host takes part: called from inside the model's services.
struct HostHooks {
    void (*keyRead)() = nullptr;       // INT 16h read entered: the program takes a keystroke
    void (*keyboardIdle)() = nullptr;  // the read found the buffer empty: type a key or end the run
    void (*keyStatus)() = nullptr;     // INT 16h status entered: the program polls the keyboard
};

struct DosState {
    HandleTarget standardOutput = HandleTarget::Console;
    std::vector<std::uint8_t> standardOutputBytes;  // every byte written to handle 1 (to the console, where logged)
    bool logsConsoleOutput = true;
    std::vector<std::uint8_t> standardErrorBytes;   // every byte written to handle 2
    std::uint32_t consoleWrites = 0;                // write calls on handle 1 so far
    std::uint32_t failWriteAt = 0;                  // that write call on handle 1 fails (0: never)
    std::uint16_t failWriteError = 0;
    std::uint32_t freeMemory = 0;  // conventional memory free for the program at load
    // The heap granted at load. Its bytes take what a program finds in memory
    // it has not written as they are first handed out (HeapBytes), not all at
    // load: filling 640 KB at each start touched every page of it.
    std::unique_ptr<std::uint8_t[]> heap;
    std::uint32_t heapBytes = 0;
    std::uint32_t heapFilled = 0;  // bytes from the start that have been filled
    bool running = false;
};

// The host's memory pages: the machine starts on one, so that each video
// window takes whole pages of its own and a run in one never touches the other's.
inline constexpr std::size_t HostPageBytes = 4096;

// ResetMachine makes each part afresh: a part added here is reset there too.
struct alignas(HostPageBytes) Machine {
    // B000:0000 .. BFFF:000F. No initialiser: the one Machine lives in zeroed
    // static storage, and its start writes no page of the 64 KB.
    std::array<std::uint8_t, VideoMemoryBytes> video;
    BiosVideoState bios;
    VgaState vga;
    KeyboardState keyboard;
    std::array<InterruptHandler, InterruptVectors> vectors{};
    DosState dos;
    AnsiState ansi;
    HostHooks hooks;
    pc::MachineClock clock;
};

extern Machine Pc;

// Power on, set the start state's mode and screen, type its keys. The hooks
// are kept; the clock starts at 0 after all that, on the start state's profile.
// Nothing but the hooks may be set before a process's first reset, which
// takes video memory to be as the program was loaded: all zero.
void ResetMachine(const StartState& start);

// The program ended (DOS terminate); carries its exit status to the host.
struct ProcessEnded {
    int status;
};

// A key read found the buffer empty and no host to type one: the run cannot go on.
struct KeyboardStarved {};

// Byte of video memory at segment:offset (segment B000h or B800h windows).
std::uint8_t& VideoByte(std::uint16_t segment, std::uint16_t offset);

}  // namespace pc
