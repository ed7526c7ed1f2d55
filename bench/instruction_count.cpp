// instruction_count PART: runs one part once, for callgrind to count the
// instructions inside its Count... procedure alone (--toggle-collect), which
// a noisy machine does not change. PART: capture, redraw, end-animation,
// console (the document once through the console driver).
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/bench_machine.h"
#include "content/document.h"
#include "host/headless_run.h"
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
using namespace host;
using namespace content;
}  // namespace

namespace {

constexpr std::uint8_t MiddleTop = 70;

using bench_machine::StartServices;

[[gnu::noinline]] void CountCapture() { CaptureDocument(); }

[[gnu::noinline]] void CountRedraw() {
    ShowWindow(static_cast<std::uint16_t>(MiddleTop * RowBytes));
    UpdateBar(MiddleTop, ContentRows);
}

[[gnu::noinline]] void CountConsole(const std::string& stream) {
    AnsiWrite({reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size()});
}

// The End animation runs inside the program; callgrind counts it inside
// the viewer's own procedure (ScrollToEnd) while this runs the whole program.
[[gnu::noinline]] void CountEndAnimation() {
    SimSetup setup;
    setup.keys = *ParseScript("End Esc");
    RunSimulation(setup);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string part = argc == 2 ? argv[1] : "";
    if (part == "capture") {
        StartServices();
        CountCapture();
    } else if (part == "redraw") {
        StartServices();
        CaptureDocument();
        CountRedraw();
    } else if (part == "end-animation") {
        CountEndAnimation();
    } else if (part == "console") {
        std::string stream;
        for (int k = 1; k <= DocumentLineCount; ++k) {
            const auto line = DocumentLineAt(static_cast<std::uint16_t>(k)).View();
            stream.append(line.begin(), line.end());
            stream += "\r\n";
        }
        ResetMachine({});
        CountConsole(stream);
    } else {
        std::fputs("usage: instruction_count capture|redraw|end-animation|console\n", stderr);
        return 64;
    }
    return 0;
}
