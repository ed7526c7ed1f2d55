// The program's run-time: its start-up, the heap, the run-time error report
// and the end of the program.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "screen/code_place.h"

namespace screen {

// The program's modules in link order (the viewer's sources, then the screen
// layer's, as their CMakeLists list them); a module's index is the code
// segment a run-time error report names.
inline constexpr std::array<std::string_view, 8> CodeModules = {
    "viewer/main.cpp",         "viewer/capture.cpp",         "viewer/browse.cpp",
    "viewer/progress_bar.cpp", "screen/screen_services.cpp", "screen/text_channel.cpp",
    "screen/runtime.cpp",      "screen/video_helpers.cpp",
};

inline constexpr std::uint16_t HeapOverflow = 203;
inline constexpr std::uint16_t InvalidPointer = 204;

// Start-up: the program's data (Program, screen/program_data.h) is cleared,
// so nothing is pending and the heap is empty; the vectors the run-time takes
// are saved and its Ctrl-C hook goes in.
void StartRuntime();

// A block of `size` bytes from the heap; none left: run-time error 203.
std::uint8_t* AllocBlock(std::uint32_t size, CodePlace where = CodePlace::current());
// Give a block back; one that was not given out with that size: run-time error 204.
void FreeBlock(std::uint8_t* block, std::uint32_t size,
               CodePlace where = CodePlace::current());

// Blocks given out and not yet given back.
int HeapBlocksInUse();

// The run-time's block move: `count` bytes from `source` to `destination`,
// which may overlap, done by the CPU's string move (so that a move into or
// out of video memory takes the card's time).
void MoveMemory(const std::uint8_t* source, std::uint8_t* destination, std::uint16_t count);

// End the program: the standard channels are closed, the vectors put back,
// nothing printed, DOS ends the process with `status`.
[[noreturn]] void ExitProgram(std::uint8_t status);

// The run-time error report, "Runtime error NNN at SSSS:OOOO.", then the
// same ending with the error number as status. The address names the failing
// statement: the segment is the program module's number, the offset its line.
// Cold, as is its address: a run without an error never calls them, and the
// linker keeps them off the pages a start maps.
[[noreturn, gnu::cold]] void RunError(std::uint16_t error, CodePlace where);

// The address a statement is reported at, as "SSSS:OOOO".
[[gnu::cold]] std::string FormatCodeAddress(CodePlace where);

// Whether DOS standard output is the console device.
bool StandardOutputIsConsole();
// A line on DOS standard error (the console), for a refusal before anything is shown.
void WriteErrorLine(std::string_view text);

}  // namespace screen
