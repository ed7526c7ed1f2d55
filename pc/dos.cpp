#include "pc/dos.h"

#include <algorithm>

#include "pc/bios_keyboard.h"
#include "pc/machine.h"
#include "pc/machine_clock.h"

namespace pc {

namespace {

// What a program finds in memory it has not written: whatever ran before.
constexpr std::uint8_t UninitialisedMemory = 0xCC;

// DOS's own Ctrl-C handler: end the program.
void DefaultCtrlC() { Int21Terminate(0); }
void IgnoreInterrupt() {}

// DOS looks at the keyboard at each console write: a Ctrl-C at the head is
// taken, echoed, and reported to the program through INT 23h.
void CheckCtrlC() {
    const auto head = PeekKeystroke();
    if (!head || *head != CtrlCKeystroke) return;
    TakeKeystroke();
    static constexpr std::uint8_t Echo[] = {'^', 'C', '\r', '\n'};
    ConsoleDeviceWrite(Echo);
    if (InterruptHandler handler = Pc.vectors[CtrlCVector]) handler();
}

bool IsConsole(std::uint16_t handle) {
    return handle == StandardErrorHandle ||
           (handle == StandardOutputHandle && Pc.dos.standardOutput == HandleTarget::Console);
}

}  // namespace

void InstallDosVectors() {
    Pc.vectors[CtrlBreakVector] = IgnoreInterrupt;
    Pc.vectors[CtrlCVector] = DefaultCtrlC;
}

DosResult Int21Write(std::uint16_t handle, std::span<const std::uint8_t> bytes) {
    pc::ChargeDosCall();
    if (handle != StandardOutputHandle && handle != StandardErrorHandle)
        return {DosErrorInvalidHandle, 0};
    if (handle == StandardOutputHandle) {
        ++Pc.dos.consoleWrites;
        if (Pc.dos.failWriteAt != 0 && Pc.dos.consoleWrites == Pc.dos.failWriteAt)
            return {Pc.dos.failWriteError ? Pc.dos.failWriteError : DosErrorWriteFault, 0};
    }
    if (IsConsole(handle)) CheckCtrlC();
    auto& log = handle == StandardOutputHandle ? Pc.dos.standardOutputBytes : Pc.dos.standardErrorBytes;
    if (handle == StandardErrorHandle || !IsConsole(handle) || Pc.dos.logsConsoleOutput)
        log.insert(log.end(), bytes.begin(), bytes.end());
    if (IsConsole(handle)) ConsoleDeviceWrite(bytes);
    return {0, static_cast<std::uint16_t>(bytes.size())};
}

std::uint16_t Int21DeviceInfo(std::uint16_t handle) {
    pc::ChargeDosCall();
    return IsConsole(handle) ? DeviceIsCharacter | DeviceIsConsoleOutput : 0;
}

void Int21Terminate(std::uint8_t status) {
    pc::ChargeDosCall();
    Pc.dos.running = false;
    throw ProcessEnded{status};
}

bool LoadProgram(std::uint32_t stack, std::uint32_t minHeap, std::uint32_t maxHeap) {
    if (Pc.dos.freeMemory < stack + minHeap) return false;
    const std::uint32_t heap = Pc.dos.freeMemory - stack < maxHeap ? Pc.dos.freeMemory - stack : maxHeap;
    // Storage left unset (no page of it touched) until HeapBytes hands it out.
    Pc.dos.heap.reset(new std::uint8_t[heap]);
    Pc.dos.heapBytes = heap;
    Pc.dos.heapFilled = 0;
    Pc.dos.running = true;
    return true;
}

std::uint8_t* HeapBytes(std::uint32_t offset, std::uint32_t size) {
    const std::uint32_t end = offset + size;
    if (end > Pc.dos.heapFilled) {
        std::fill(Pc.dos.heap.get() + Pc.dos.heapFilled, Pc.dos.heap.get() + end, UninitialisedMemory);
        Pc.dos.heapFilled = end;
    }
    return Pc.dos.heap.get() + offset;
}

ExecResult Int21Exec(const ProgramImage& program) {
    if (!LoadProgram(program.stackBytes, program.minHeapBytes, program.maxHeapBytes)) return {false, 0};
    try {
        program.entry();
    } catch (const ProcessEnded& end) {
        return {true, end.status};
    }
    // A program whose entry returns ends like one that terminates with 0.
    Pc.dos.running = false;
    return {true, 0};
}

}  // namespace pc
