// The screen layer's share of what the program keeps in its data segment:
// the screen services' window and keyboard state, the attributes and the
// recorded mode, the text channels with their pending result, the run-time's
// heap blocks and the vectors it took. None of it is the machine's: the
// run-time's start-up (StartRuntime) clears it in one assignment, as a DOS
// program's start-up code clears its data, so each run begins alike
// whatever the run before left.
#pragma once

#include <array>
#include <cstdint>

#include "pc/address_space.h"
#include "pc/bios_video.h"
#include "screen/text_channel.h"

namespace screen {

inline constexpr std::uint8_t ColourText80x25 = 3;

// The window, 0-based and inclusive; always the whole screen in this program.
struct Window {
    std::uint8_t left = 0;
    std::uint8_t top = 0;
    std::uint8_t right = 79;
    std::uint8_t bottom = 24;
};

// A block of the heap DOS granted at load: its offset there and its size.
struct HeapBlock {
    std::uint32_t offset;
    std::uint32_t size;
};
inline constexpr int MaxHeapBlocks = 8;
inline constexpr int TakenVectorCount = 2;  // Ctrl-Break (1Bh) and Ctrl-C (23h)

struct ProgramData {
    // The screen and keyboard services.
    Window window;
    std::uint8_t pendingScanCode = 0;  // second half of an extended key
    bool breakPressed = false;         // a Ctrl-Break press not yet acted on
    std::uint8_t currentAttribute = pc::DefaultAttribute;  // used by ClearWindow and screenOut
    std::uint8_t startAttribute = pc::DefaultAttribute;    // the attribute under the cursor at start, bit 7 clear
    std::uint16_t recordedMode = ColourText80x25;          // mode in the low byte, plus MoreThan25Rows
    bool breakExits = true;  // Ctrl-Break ends the program at the next key read or screen write

    // The text channels.
    TextChannel screenOut;
    TextChannel consoleOut;
    std::uint16_t pendingResult = 0;  // 0: no error

    // The run-time: the heap's blocks in address order, the vectors it took.
    std::array<HeapBlock, MaxHeapBlocks> blocks{};
    int blockCount = 0;
    std::array<pc::InterruptHandler, TakenVectorCount> savedVectors{};
    bool ending = false;  // ExitProgram or RunError has begun: a Ctrl-C no longer ends the program
};

extern ProgramData Program;

}  // namespace screen
