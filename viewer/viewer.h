// The viewer: the main procedure, the capture of the document into pages,
// the browse loop and the progress bar.
#pragma once

#include <array>
#include <cstdint>

#include "pc/dos.h"
#include "screen/short_string.h"

namespace viewer {

// What the executable asks of DOS at load.
inline constexpr std::uint32_t StackBytes = 64000;
inline constexpr std::uint32_t MinHeapBytes = 70000;
inline constexpr std::uint32_t MaxHeapBytes = 655360;

// The screen as the viewer addresses it: 80x25 cells of character and attribute.
inline constexpr int ScreenColumns = 80;
inline constexpr int ScreenRows = 25;
inline constexpr int RowBytes = ScreenColumns * 2;
inline constexpr int ScreenBytes = ScreenRows * RowBytes;

// The page buffer: pages of 24 captured rows.
inline constexpr std::uint32_t PageBufferBytes = 64001;
inline constexpr int PageRows = 24;
inline constexpr int PageBytes = PageRows * RowBytes;
inline constexpr std::uint8_t ContentRows = 161;  // the document's last buffer row minus 1

// The window: screen rows 3..23 show buffer rows ScrollTop+2 .. ScrollTop+22.
inline constexpr int WindowRows = 21;
inline constexpr int WindowFirstRow = 3;
// ScrollTop + 23 is the 1-based number of the buffer row at the window's bottom.
inline constexpr int WindowBottomOffset = 23;

// The progress bar: row 1, columns 42..56.
inline constexpr int BarCells = 15;
inline constexpr std::uint8_t BarColumn = 42;
inline constexpr std::uint8_t BarRow = 1;
inline constexpr int BarGlyphCount = 40;
// The bar's two glyphs, in code page 437: a lit cell and a cell lit on its
// left half. BarGlyphs is made of them, and the tests read the bar by them.
inline constexpr std::uint8_t BarFullCell = 0xDB;
inline constexpr std::uint8_t BarHalfCell = 0xDD;
using BarGlyph = screen::ShortString<255>;
extern const std::array<BarGlyph, BarGlyphCount> BarGlyphs;  // entry n at index n-1

struct SavedScreenState {
    std::array<std::uint8_t, ScreenBytes> cells{};
    std::uint8_t column = 0;
    std::uint8_t row = 0;
};

// The viewer's share of the program's data segment. The program's entry
// clears it before the run-time starts (which clears screen::Program), so a
// run never sees what the run before left.
struct ProgramData {
    std::uint8_t* pageBuffer = nullptr;  // while the viewer owns it, from the capture to the exit
    SavedScreenState savedScreen;
    std::uint16_t startMode = 0;  // the mode recorded at start, as screen::Program.recordedMode
};
extern ProgramData Program;

void SaveScreen();
void RestoreScreen();
void RunViewer();
void CaptureDocument();
void ClearPageBuffer();
void BrowseDocument();
void ShowWindow(std::uint16_t offset);
void UpdateBar(std::uint8_t top, std::uint8_t total);
void ShowBar(const BarGlyph& glyphs);

// The executable: start-up of the run-time and screen services, then the main procedure.
extern const pc::ProgramImage KorvandelProgram;

}  // namespace viewer
