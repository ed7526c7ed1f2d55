// The main procedure: bring the console into the viewer's state, run the
// viewer, put back the mode, the screen and the cursor found at start.
#include <algorithm>

#include "screen/runtime.h"
#include "screen/screen_services.h"
#include "viewer/viewer.h"

SavedScreenState SavedScreen;
std::uint16_t StartMode = 0;

namespace {

// The segment the start mode keeps its screen in: B000h for monochrome mode 7,
// so that a start there gets its own screen back, B800h otherwise.
std::uint16_t StartScreenSegment() { return SegmentOfMode(static_cast<std::uint8_t>(StartMode & 0xFF)); }

[[noreturn]] void ShowInterview() {
    // Rendering runs through standard output; anything but the console would
    // never fill a page, so refuse before the screen is touched.
    if (!StandardOutputIsConsole()) {
        WriteErrorLine("korvandel: standard output must be the console");
        ExitProgram(1);
    }
    StartMode = RecordedMode;
    BreakExits = false;
    SaveScreen();
    SetTextMode(ColourText80x25);
    RunViewer();
    SetTextMode(StartMode);
    RestoreScreen();
    ExitProgram(255);
}

void StartProgram() {
    StartRuntime();
    StartScreenServices();
    ShowInterview();
}

}  // namespace

void SaveScreen() {
    SavedScreen.column = CursorColumn();
    SavedScreen.row = CursorRow();
    const auto screen = VideoSegment(StartScreenSegment());
    std::copy_n(screen.begin(), ScreenBytes, SavedScreen.cells.begin());
}

void RestoreScreen() {
    const auto screen = VideoSegment(StartScreenSegment());
    std::copy(SavedScreen.cells.begin(), SavedScreen.cells.end(), screen.begin());
    MoveCursor(SavedScreen.column, SavedScreen.row);
}

void RunViewer() {
    CaptureDocument();
    BrowseDocument();
}

const ProgramImage KorvandelProgram = {StartProgram, StackBytes, MinHeapBytes, MaxHeapBytes};
