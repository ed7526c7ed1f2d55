// The browse phase: the frame screen with a 21-row window onto the captured
// rows and the progress bar, moved by the keys until Esc.
#include "content/frame.h"
#include "screen/program_data.h"
#include "screen/runtime.h"
#include "screen/screen_services.h"
#include "screen/text_channel.h"
#include "screen/video_helpers.h"
#include "viewer/viewer.h"

namespace viewer {

namespace {

// Key codes as WaitKey delivers them: Esc as itself, the others as the scan
// code that follows an extended key's 0 (so "O", "G", "Q", "I", "P" and "H",
// which share the codes, act alike).
constexpr std::uint8_t EscKey = 27;
constexpr std::uint8_t EndKey = 79;
constexpr std::uint8_t HomeKey = 71;
constexpr std::uint8_t PageDownKey = 81;
constexpr std::uint8_t PageUpKey = 73;
constexpr std::uint8_t DownKey = 80;
constexpr std::uint8_t UpKey = 72;

// The window in video memory (and in the page buffer, from a row's start):
// its first row's first byte, and its rows whole.
constexpr std::uint16_t WindowStartByte = (WindowFirstRow - 1) * RowBytes;
constexpr std::uint16_t WindowBytes = WindowRows * RowBytes;
constexpr std::uint8_t ResetRendition[] = {0x1B, '[', '0', 'm'};

// Every sum or difference on the scroll position is formed on its value
// widened to int, so ScrollTop + WindowBottomOffset never wraps.
void Redraw(std::uint8_t ScrollTop) {
    ShowWindow(static_cast<std::uint16_t>(ScrollTop * RowBytes));
    UpdateBar(ScrollTop, ContentRows);
}

// The animated keys check their bounds, then the keyboard (last), before
// each step; Page Up checks after each step, so it always moves one row.
void ScrollToEnd(std::uint8_t& ScrollTop) {
    while (ScrollTop < ContentRows - WindowRows && !screen::KeyWaiting()) Redraw(++ScrollTop);
    Redraw(ScrollTop);
}

void ScrollToHome(std::uint8_t& ScrollTop) {
    while (ScrollTop > 1 && !screen::KeyWaiting()) Redraw(--ScrollTop);
    Redraw(ScrollTop);
}

void PageDown(std::uint8_t& ScrollTop) {
    if (!(ScrollTop + WindowRows < ContentRows)) return;
    const std::int16_t target = static_cast<std::int16_t>(ScrollTop + WindowRows);
    while (ScrollTop < target && ScrollTop + WindowBottomOffset < ContentRows - 1 && !screen::KeyWaiting())
        Redraw(++ScrollTop);
    if (ScrollTop + WindowRows == ContentRows - 1) ++ScrollTop;
    Redraw(ScrollTop);
}

void PageUp(std::uint8_t& ScrollTop) {
    if (!(ScrollTop > 1)) return;
    const std::int16_t target = static_cast<std::int16_t>(ScrollTop - WindowRows);
    do {
        Redraw(--ScrollTop);
    } while (!(ScrollTop == target || ScrollTop == 1 || screen::KeyWaiting()));
    Redraw(ScrollTop);
}

void LineDown(std::uint8_t& ScrollTop) {
    if (ScrollTop + WindowRows < ContentRows) Redraw(++ScrollTop);
}

void LineUp(std::uint8_t& ScrollTop) {
    if (ScrollTop > 1) Redraw(--ScrollTop);
}

struct KeyAction {
    std::uint8_t code;
    void (*act)(std::uint8_t& ScrollTop);
};

// The key loop tests Esc first, then this table in this order; a code
// matches one entry at most.
constexpr KeyAction KeyTable[] = {
    {EndKey, ScrollToEnd}, {HomeKey, ScrollToHome}, {PageDownKey, PageDown},
    {PageUpKey, PageUp},   {DownKey, LineDown},     {UpKey, LineUp},
};

void LeaveViewer() {
    const std::string_view reset(reinterpret_cast<const char*>(ResetRendition), sizeof ResetRendition);
    screen::WriteString(screen::Program.consoleOut, reset);
    screen::EndWrite(screen::Program.consoleOut);
    screen::CheckIO();
    screen::CloseChannel(screen::Program.consoleOut);
    screen::CheckIO();
    screen::FreeBlock(Program.pageBuffer, PageBufferBytes);
    Program.pageBuffer = nullptr;
}

}  // namespace

void ShowWindow(std::uint16_t offset) {
    const auto video = screen::VideoSegment(screen::ColourTextSegment);
    screen::MoveMemory(Program.pageBuffer + offset + WindowStartByte, video.data() + WindowStartByte, WindowBytes);
}

void BrowseDocument() {
    screen::SetTextMode(screen::ColourText80x25);
    screen::HideCursor();
    std::uint8_t ScrollTop = 1;
    const auto video = screen::VideoSegment(screen::ColourTextSegment);
    screen::MoveMemory(content::FrameScreen.cells.data(), video.data(), content::FrameCellBytes);
    UpdateBar(ScrollTop, ContentRows);
    ShowWindow(static_cast<std::uint16_t>(ScrollTop * RowBytes));

    for (;;) {
        const std::uint8_t key = screen::WaitKey();
        if (key == EscKey) break;
        for (const KeyAction& action : KeyTable)
            if (action.code == key) action.act(ScrollTop);
    }
    LeaveViewer();
}

}  // namespace viewer
