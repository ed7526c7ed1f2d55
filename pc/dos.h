// MS-DOS as the program sees it (INT 21h and the vectors DOS owns):
// handle writes to the console device or a file, device information, the
// program's memory, Ctrl-C, terminate.
#pragma once

#include <cstdint>
#include <span>

namespace pc {

inline constexpr std::uint16_t StandardOutputHandle = 1;
inline constexpr std::uint16_t StandardErrorHandle = 2;

inline constexpr std::uint16_t DosErrorInvalidHandle = 6;
inline constexpr std::uint16_t DosErrorWriteFault = 29;

// Device information word (AX=4400h): bit 7 a character device, bit 1 the console output.
inline constexpr std::uint16_t DeviceIsCharacter = 0x0080;
inline constexpr std::uint16_t DeviceIsConsoleOutput = 0x0002;

struct DosResult {
    std::uint16_t error;  // 0: done
    std::uint16_t count;  // bytes written
};

// AH=40h: write to a handle. Writes to the console first check for Ctrl-C.
DosResult Int21Write(std::uint16_t handle, std::span<const std::uint8_t> bytes);
// AX=4400h: device information of a handle.
std::uint16_t Int21DeviceInfo(std::uint16_t handle);
// AH=4Ch: end the program with `status`. Never returns.
[[noreturn]] void Int21Terminate(std::uint8_t status);

// The loader: grant `stack` bytes and a heap of at least `minHeap`, at most
// `maxHeap`, from the free memory. False: the program is not started.
bool LoadProgram(std::uint32_t stack, std::uint32_t minHeap, std::uint32_t maxHeap);

// The heap's `size` bytes from `offset` (inside the heap), for the program to
// use: bytes never handed out before hold what memory a program has not
// written holds; bytes handed out before keep what was written to them.
std::uint8_t* HeapBytes(std::uint32_t offset, std::uint32_t size);

// The vectors DOS sets at boot (Ctrl-Break and Ctrl-C handlers of its own).
void InstallDosVectors();

// The console device (CON): bytes written to it are drawn by its ANSI driver.
void ConsoleDeviceWrite(std::span<const std::uint8_t> bytes);

// An executable as DOS loads it: where it starts and the memory it asks for.
struct ProgramImage {
    void (*entry)();
    std::uint32_t stackBytes;
    std::uint32_t minHeapBytes;
    std::uint32_t maxHeapBytes;
};

// The status a shell reports for a program DOS could not load: error 8, not enough memory.
inline constexpr int NotStartedStatus = 8;

struct ExecResult {
    bool started;  // false: not enough memory, the program never ran
    int status;    // its exit status
};

// AH=4Bh as the host's shell would use it: load the program, run it to its end.
ExecResult Int21Exec(const ProgramImage& program);

}  // namespace pc
