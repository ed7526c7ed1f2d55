/*
 * Sets up the program's data, hands out heap blocks and ends the program, all on the shared
 * Program record. StartRuntime has to run first, because it wipes that record and saves the
 * vectors that both endings put back. AllocBlock and FreeBlock keep only a table of offsets and
 * sizes; the bytes themselves lie in the DOS heap. A failure there goes to RunError, which flushes
 * the screen channel as ExitProgram does but also reports on standard error before DOS ends the
 * process.
 */
#include "screen/runtime.h"

#include <array>
#include <cstdio>
#include <span>

#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/memory_bus.h"
#include "screen/program_data.h"
#include "screen/text_channel.h"

namespace screen {

namespace {

constexpr std::uint16_t UnknownModule = 0xFFFF;

constexpr std::array<std::uint8_t, 2> TakenVectors = {pc::CtrlBreakVector, pc::CtrlCVector};
static_assert(TakenVectors.size() == TakenVectorCount);

// Once the program is on its way out a Ctrl-C changes nothing: the
// run-time's hook stays in until the report is written, so that DOS's own
// handler cannot end the run with status 0 and no report.
void CtrlCHook() {
    if (!Program.ending) ExitProgram(255);
}

void RestoreVectors() {
    for (std::size_t i = 0; i < TakenVectors.size(); ++i) pc::Pc.vectors[TakenVectors[i]] = Program.savedVectors[i];
}

void CloseStandardChannels() {
    if (Program.screenOut.open) FlushChannel(Program.screenOut);
    Program.screenOut.open = false;
}

// Matches by suffix, so a build directory in front of the path makes no difference; a file not in
// CodeModules gives FFFFh.
std::uint16_t ModuleNumber(std::string_view file) {
    for (std::size_t i = 0; i < CodeModules.size(); ++i)
        if (file.ends_with(CodeModules[i])) return static_cast<std::uint16_t>(i);
    return UnknownModule;
}

void WriteToStandardError(std::string_view text) {
    pc::Int21Write(pc::StandardErrorHandle,
               std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace

void StartRuntime() {
    Program = ProgramData{};
    // Both vectors are saved though only Ctrl-C is hooked here: StartScreenServices later replaces
    // the Ctrl-Break one, and RestoreVectors puts back the pair.
    for (std::size_t i = 0; i < TakenVectors.size(); ++i) Program.savedVectors[i] = pc::Pc.vectors[TakenVectors[i]];
    pc::Pc.vectors[pc::CtrlCVector] = CtrlCHook;
}

std::uint8_t* AllocBlock(std::uint32_t size, CodePlace where) {
    // First fit in the gaps between the blocks, which are kept in address order.
    std::uint32_t start = 0;
    int slot = 0;
    for (; slot < Program.blockCount; ++slot) {
        // With blocks {0,100} and {150,50}, a request for 40 fits the gap of 50 at 100 and takes
        // slot 1; a request for 60 passes it and goes behind the last block, at 200.
        if (Program.blocks[slot].offset - start >= size) break;
        start = Program.blocks[slot].offset + Program.blocks[slot].size;
    }
    if (Program.blockCount == MaxHeapBlocks || size == 0 || pc::Pc.dos.heapBytes < start + size)
        RunError(HeapOverflow, where);
    for (int i = Program.blockCount; i > slot; --i) Program.blocks[i] = Program.blocks[i - 1];
    Program.blocks[slot] = {start, size};
    ++Program.blockCount;
    return pc::HeapBytes(start, size);
}

void FreeBlock(std::uint8_t* block, std::uint32_t size, CodePlace where) {
    for (int slot = 0; slot < Program.blockCount; ++slot) {
        const HeapBlock& given = Program.blocks[slot];
        if (pc::Pc.dos.heap.get() + given.offset != block || given.size != size) continue;
        // Closing up the table keeps the address order on which AllocBlock's gap arithmetic
        // relies.
        for (int i = slot; i + 1 < Program.blockCount; ++i) Program.blocks[i] = Program.blocks[i + 1];
        --Program.blockCount;
        return;
    }
    RunError(InvalidPointer, where);
}

int HeapBlocksInUse() { return Program.blockCount; }

void MoveMemory(const std::uint8_t* source, std::uint8_t* destination, std::uint16_t count) {
    pc::MoveBytes(source, destination, count);
}

void ExitProgram(std::uint8_t status) {
    Program.ending = true;
    CloseStandardChannels();
    RestoreVectors();
    pc::Int21Terminate(status);
}

std::string FormatCodeAddress(CodePlace where) {
    char text[10];
    std::snprintf(text, sizeof text, "%04X:%04X", ModuleNumber(where.file_name()),
                  static_cast<unsigned>(where.line() & 0xFFFF));
    return text;
}

void RunError(std::uint16_t error, CodePlace where) {
    Program.ending = true;
    CloseStandardChannels();
    char number[4];
    // The remainder keeps the number to the three digits the buffer holds.
    std::snprintf(number, sizeof number, "%03u", static_cast<unsigned>(error % 1000));
    WriteToStandardError(std::string("Runtime error ") + number + " at " + FormatCodeAddress(where) + ".\r\n");
    RestoreVectors();
    pc::Int21Terminate(static_cast<std::uint8_t>(error));
}

bool StandardOutputIsConsole() {
    return (pc::Int21DeviceInfo(pc::StandardOutputHandle) & pc::DeviceIsConsoleOutput) != 0;
}

void WriteErrorLine(std::string_view text) {
    WriteToStandardError(text);
    WriteToStandardError("\r\n");
}

}  // namespace screen
