// The capture: the document is written through standard output, whose
// console driver draws it while every colour register is black; each time a
// line leaves the cursor on row 25, rows 1..24 are copied into the next page.
#include <algorithm>

#include "content/document.h"
#include "screen/program_data.h"
#include "screen/runtime.h"
#include "screen/screen_services.h"
#include "screen/text_channel.h"
#include "screen/video_helpers.h"
#include "viewer/viewer.h"

namespace viewer {

namespace {

constexpr int PaletteEntries = 256;
constexpr std::uint8_t LastScreenRow = 25;
constexpr std::uint8_t FirstLineColumn = 1;
constexpr std::uint8_t FirstLineRow = 4;  // page 1's absolute rows assume this start

}  // namespace

void ClearPageBuffer() { std::fill_n(Program.pageBuffer, PageBufferBytes, 0); }

void CaptureDocument() {
    for (int index = 0; index < PaletteEntries; ++index)
        screen::SetPaletteEntry(static_cast<std::uint8_t>(index), 0, 0, 0);
    Program.pageBuffer = screen::AllocBlock(PageBufferBytes);
    ClearPageBuffer();
    screen::BindChannel(screen::Program.consoleOut, "");
    screen::OpenForOutput(screen::Program.consoleOut);
    screen::CheckIO();
    screen::MoveCursor(FirstLineColumn, FirstLineRow);

    std::uint16_t lineIndex = 0;
    std::uint16_t pageOffset = 0;
    const std::uint16_t pageCount = ContentRows / ScreenRows + 2;  // eight, though the document fills seven
    const auto video = screen::VideoSegment(screen::ColourTextSegment);
    for (std::uint16_t page = 1; page <= pageCount; ++page) {
        // The page ends only after a whole line and its CR LF leave the cursor on row 25.
        do {
            ++lineIndex;
            screen::WriteString(screen::Program.consoleOut, content::DocumentLineAt(lineIndex));
            screen::EndLine(screen::Program.consoleOut);
            screen::CheckIO();
        } while (screen::CursorRow() != LastScreenRow);
        screen::MoveMemory(video.data(), Program.pageBuffer + pageOffset, PageBytes);
        pageOffset = static_cast<std::uint16_t>(pageOffset + PageBytes);
        screen::ClearWindow();
    }
}

}  // namespace viewer
