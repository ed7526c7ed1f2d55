// The machine as the benchmarks start it: a fresh PC with the program
// loaded, its run-time and screen services started, in 80x25 colour text.
#pragma once

#include "pc/dos.h"
#include "pc/machine.h"
#include "screen/program_data.h"
#include "screen/runtime.h"
#include "screen/screen_services.h"
#include "viewer/viewer.h"

namespace bench_machine {

inline void StartServices() {
    pc::ResetMachine({});
    pc::LoadProgram(viewer::StackBytes, viewer::MinHeapBytes, viewer::MaxHeapBytes);
    screen::StartRuntime();
    screen::StartScreenServices();
    screen::SetTextMode(screen::ColourText80x25);
}

}  // namespace bench_machine
