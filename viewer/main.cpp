// The main procedure: bring the console into the viewer's state, run the
// viewer, put back the mode, the screen and the cursor found at start.
#include <algorithm>

#include "screen/runtime.h"
#include "screen/screen_services.h"
#include "viewer/viewer.h"

namespace viewer {

SavedScreenState SavedScreen;
std::uint16_t StartMode = 0;

namespace {

// The segment the start mode keeps its screen in: B000h for monochrome mode 7,
// so that a start there gets its own screen back, B800h otherwise.
std::uint16_t StartScreenSegment() { return screen::SegmentOfTextMode(StartMode); }

[[noreturn]] void ShowInterview() {
    // Rendering runs through standard output; anything but the console would
    // never fill a page, so refuse before the screen is touched.
    if (!screen::StandardOutputIsConsole()) {
        screen::WriteErrorLine("korvandel: standard output must be the console");
        screen::ExitProgram(1);
    }
    StartMode = screen::RecordedMode;
    screen::BreakExits = false;
    SaveScreen();
    screen::SetTextMode(screen::ColourText80x25);
    RunViewer();
    screen::SetTextMode(StartMode);
    RestoreScreen();
    screen::ExitProgram(255);
}

void StartProgram() {
    screen::StartRuntime();
    screen::StartScreenServices();
    ShowInterview();
}

}  // namespace

void SaveScreen() {
    SavedScreen.column = screen::CursorColumn();
    SavedScreen.row = screen::CursorRow();
    const auto video = screen::VideoSegment(StartScreenSegment());
    std::copy_n(video.begin(), ScreenBytes, SavedScreen.cells.begin());
}

void RestoreScreen() {
    const auto video = screen::VideoSegment(StartScreenSegment());
    std::copy(SavedScreen.cells.begin(), SavedScreen.cells.end(), video.begin());
    screen::MoveCursor(SavedScreen.column, SavedScreen.row);
}

void RunViewer() {
    CaptureDocument();
    BrowseDocument();
}

const pc::ProgramImage KorvandelProgram = {StartProgram, StackBytes, MinHeapBytes, MaxHeapBytes};

}  // namespace viewer
