// The parts a person waits for, one at a time: the capture of the whole
// document, one redraw of the window and the bar, and the console driver
// on a long stream of mixed ANSI art (its throughput in bytes a second).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_machine.h"
#include "content/document.h"
#include "pc/ansi_driver.h"
#include "pc/bios_video.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "screen/runtime.h"
#include "screen/screen_services.h"
#include "viewer/viewer.h"

namespace {
using namespace pc;
using namespace screen;
using namespace viewer;
using namespace content;
}  // namespace

namespace {

constexpr std::uint8_t MiddleTop = 70;  // a scroll position with text above and below
constexpr int StreamCopies = 64;        // the document this many times over: some 640 KB

using bench_machine::StartServices;

void BM_Capture(benchmark::State& state) {
    StartServices();
    for (auto _ : state) {
        CaptureDocument();
        benchmark::DoNotOptimize(viewer::Program.pageBuffer[PageBufferBytes - 1]);
        FreeBlock(viewer::Program.pageBuffer, PageBufferBytes);
        viewer::Program.pageBuffer = nullptr;
    }
}
BENCHMARK(BM_Capture)->Unit(benchmark::kMicrosecond);

// One step of every animation: the window copy and the bar.
void BM_Redraw(benchmark::State& state) {
    StartServices();
    CaptureDocument();
    for (auto _ : state) {
        ShowWindow(static_cast<std::uint16_t>(MiddleTop * RowBytes));
        UpdateBar(MiddleTop, ContentRows);
        benchmark::DoNotOptimize(Pc.video[0x8000]);
    }
    FreeBlock(viewer::Program.pageBuffer, PageBufferBytes);
    viewer::Program.pageBuffer = nullptr;
}
BENCHMARK(BM_Redraw)->Unit(benchmark::kNanosecond);

// The document's lines, colours, cursor saves and all, many times over,
// through the driver alone; the screen scrolls as a terminal's would.
std::string MixedArt() {
    std::string stream;
    for (int copy = 0; copy < StreamCopies; ++copy)
        for (int k = 1; k <= DocumentLineCount; ++k) {
            const auto line = DocumentLineAt(static_cast<std::uint16_t>(k)).View();
            stream.append(line.begin(), line.end());
            stream += "\r\n";
        }
    return stream;
}

void BM_ConsoleThroughput(benchmark::State& state) {
    const std::string stream = MixedArt();
    ResetMachine({});
    for (auto _ : state) {
        AnsiWrite({reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size()});
        benchmark::DoNotOptimize(Pc.video[0x8000]);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(stream.size()));
}
BENCHMARK(BM_ConsoleThroughput)->Unit(benchmark::kMillisecond);

}  // namespace
