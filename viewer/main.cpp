// The main procedure: bring the console into the viewer's state, run the
// viewer, put back the mode, the screen and the cursor found at start.
#include "screen/program_data.h"
#include "screen/runtime.h"
#include "screen/screen_services.h"
#include "viewer/viewer.h"

namespace viewer {

ProgramData Program;

namespace {

// The segment the start mode keeps its screen in: B000h for monochrome mode 7,
// so that a start there gets its own screen back, B800h otherwise.
std::uint16_t StartScreenSegment() { return screen::SegmentOfTextMode(Program.startMode); }

[[noreturn]] void ShowInterview() {
    // Rendering runs through standard output; anything but the console would
    // never fill a page, so refuse before the screen is touched.
    if (!screen::StandardOutputIsConsole()) {
        screen::WriteErrorLine("korvandel: standard output must be the console");
        screen::ExitProgram(1);
    }
    Program.startMode = screen::Program.recordedMode;
    screen::Program.breakExits = false;
    SaveScreen();
    screen::SetTextMode(screen::ColourText80x25);
    RunViewer();
    screen::SetTextMode(Program.startMode);
    RestoreScreen();
    screen::ExitProgram(255);
}

// The entry DOS jumps to: the viewer's data is cleared, then the run-time and
// the screen services start (clearing theirs), then the main procedure.
void StartProgram() {
    Program = ProgramData{};
    screen::StartRuntime();
    screen::StartScreenServices();
    ShowInterview();
}

}  // namespace

void SaveScreen() {
    Program.savedScreen.column = screen::CursorColumn();
    Program.savedScreen.row = screen::CursorRow();
    const auto video = screen::VideoSegment(StartScreenSegment());
    screen::MoveMemory(video.data(), Program.savedScreen.cells.data(), ScreenBytes);
}

void RestoreScreen() {
    const auto video = screen::VideoSegment(StartScreenSegment());
    screen::MoveMemory(Program.savedScreen.cells.data(), video.data(), ScreenBytes);
    screen::MoveCursor(Program.savedScreen.column, Program.savedScreen.row);
}

void RunViewer() {
    CaptureDocument();
    BrowseDocument();
}

const pc::ProgramImage KorvandelProgram = {StartProgram, StackBytes, MinHeapBytes, MaxHeapBytes};

}  // namespace viewer
