// How long the program takes to do what a person waits for: start to the
// first screen (the whole capture), a full scroll animation, and the console
// driver drawing the document.
#include <benchmark/benchmark.h>

#include <span>

#include "content/document.h"
#include "host/headless_run.h"
#include "pc/ansi_driver.h"
#include "pc/bios_video.h"
#include "pc/machine.h"

namespace {
using namespace pc;
using namespace host;
using namespace content;
}  // namespace

namespace {

constexpr std::uint8_t LineEndBytes[] = {'\r', '\n'};
constexpr std::span<const std::uint8_t> LineEnd = LineEndBytes;

void RunScript(benchmark::State& state, const char* keys) {
    SimSetup setup;
    setup.keys = *ParseScript(keys);
    for (auto _ : state) {
        SimRun run = RunSimulation(setup);
        benchmark::DoNotOptimize(run.status);
    }
}

void BM_StartToFirstScreenAndLeave(benchmark::State& state) { RunScript(state, "Esc"); }
BENCHMARK(BM_StartToFirstScreenAndLeave);

// End from the top: 139 steps, each a window copy, a bar and a poll.
void BM_EndAnimation(benchmark::State& state) { RunScript(state, "End Esc"); }
BENCHMARK(BM_EndAnimation);

// The document's lines through the console driver alone, a page at a time
// as the capture draws them.
void BM_ConsoleDrawsTheDocument(benchmark::State& state) {
    constexpr std::uint8_t LastRow = 24;  // 0-based row 25: the page is full
    for (auto _ : state) {
        ResetMachine({});
        Int10SetCursorPosition(0, 3);
        for (int k = 1; k <= DocumentLineCount; ++k) {
            const auto line = DocumentLineAt(static_cast<std::uint16_t>(k)).View();
            AnsiWrite({reinterpret_cast<const std::uint8_t*>(line.data()), line.size()});
            AnsiWrite(LineEnd);
            if (Int10GetCursor().row == LastRow) {
                Int10ScrollUp(0, 0x07, 0, 0, LastRow, 79);
                Int10SetCursorPosition(0, 0);
            }
        }
        benchmark::DoNotOptimize(Pc.video[0x8000]);
    }
}
BENCHMARK(BM_ConsoleDrawsTheDocument);

}  // namespace
