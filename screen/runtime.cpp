#include "screen/runtime.h"

#include <array>
#include <cstdio>
#include <span>

#include "pc/dos.h"
#include "pc/machine.h"
#include "screen/text_channel.h"

namespace screen {

namespace {

// The program's modules in link order; a module's index is the code segment
// a run-time error report names.
constexpr std::array<std::string_view, 8> CodeModules = {
    "viewer/main.cpp",         "viewer/capture.cpp",         "viewer/browse.cpp",
    "viewer/progress_bar.cpp", "screen/screen_services.cpp", "screen/text_channel.cpp",
    "screen/runtime.cpp",      "screen/video_helpers.cpp",
};
constexpr std::uint16_t UnknownModule = 0xFFFF;

constexpr std::array<std::uint8_t, 2> TakenVectors = {pc::CtrlBreakVector, pc::CtrlCVector};
std::array<pc::InterruptHandler, TakenVectors.size()> SavedVectors{};

// The heap: a few blocks carved from the memory DOS granted at load.
constexpr int MaxBlocks = 8;
struct HeapBlock {
    std::uint32_t offset;
    std::uint32_t size;
};
std::array<HeapBlock, MaxBlocks> Blocks{};
int BlockCount = 0;

void CtrlCHook() { ExitProgram(255); }

void RestoreVectors() {
    for (std::size_t i = 0; i < TakenVectors.size(); ++i) pc::Pc.vectors[TakenVectors[i]] = SavedVectors[i];
}

void CloseStandardChannels() {
    if (ScreenOut.open) FlushChannel(ScreenOut);
    ScreenOut.open = false;
}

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
    for (std::size_t i = 0; i < TakenVectors.size(); ++i) SavedVectors[i] = pc::Pc.vectors[TakenVectors[i]];
    pc::Pc.vectors[pc::CtrlCVector] = CtrlCHook;
    PendingResult = 0;
    ScreenOut = TextChannel{};
    ConsoleOut = TextChannel{};
    BlockCount = 0;
}

std::uint8_t* AllocBlock(std::uint32_t size, std::source_location where) {
    // First fit in the gaps between the blocks, which are kept in address order.
    std::uint32_t start = 0;
    int slot = 0;
    for (; slot < BlockCount; ++slot) {
        if (Blocks[slot].offset - start >= size) break;
        start = Blocks[slot].offset + Blocks[slot].size;
    }
    if (BlockCount == MaxBlocks || size == 0 || pc::Pc.dos.heap.size() < start + size) RunError(HeapOverflow, where);
    for (int i = BlockCount; i > slot; --i) Blocks[i] = Blocks[i - 1];
    Blocks[slot] = {start, size};
    ++BlockCount;
    return pc::Pc.dos.heap.data() + start;
}

void FreeBlock(std::uint8_t* block, std::uint32_t size, std::source_location where) {
    for (int slot = 0; slot < BlockCount; ++slot) {
        if (pc::Pc.dos.heap.data() + Blocks[slot].offset != block || Blocks[slot].size != size) continue;
        for (int i = slot; i + 1 < BlockCount; ++i) Blocks[i] = Blocks[i + 1];
        --BlockCount;
        return;
    }
    RunError(InvalidPointer, where);
}

int HeapBlocksInUse() { return BlockCount; }

void ExitProgram(std::uint8_t status) {
    CloseStandardChannels();
    RestoreVectors();
    pc::Int21Terminate(status);
}

std::string FormatCodeAddress(std::source_location where) {
    char text[10];
    std::snprintf(text, sizeof text, "%04X:%04X", ModuleNumber(where.file_name()),
                  static_cast<unsigned>(where.line() & 0xFFFF));
    return text;
}

void RunError(std::uint16_t error, std::source_location where) {
    CloseStandardChannels();
    RestoreVectors();
    char number[4];
    std::snprintf(number, sizeof number, "%03u", static_cast<unsigned>(error % 1000));
    WriteToStandardError(std::string("Runtime error ") + number + " at " + FormatCodeAddress(where) + ".\r\n");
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
