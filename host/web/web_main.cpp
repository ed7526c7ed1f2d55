// korvandel on a web page: the program on the modelled PC, shown in a canvas
// by the VGA raster. The page is the monitor and the keyboard: the model's
// hooks ask for a redraw when the program waits for a key (and at the
// monitor's rate while it scrolls), and the page types its keys into the
// BIOS buffer. The program's blocking key read sleeps in the browser's event
// loop (ASYNCIFY), so a waiting program costs no CPU.
//
// The scrolls keep to the machine's clock (host/monitor_pacing, as in the
// terminal): while the program polls the keyboard between its steps, the
// machine's time is held against the page's, and the program yields to the
// browser until the next animation frame whenever it runs ahead, so End
// scrolls as fast as the modelled machine did.
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/document_export.h"
#include "host/monitor_pacing.h"
#include "host/key_tables.h"
#include "host/picture/png_export.h"
#include "host/picture/vga_raster.h"
#include "pc/bios_keyboard.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/machine_clock.h"
#include "viewer/viewer.h"

// The page's side (page.js): wakes the sleeping program when a key comes,
// or at the next animation frame; draws the canvas on animation frames.
EM_JS(void, WaitForPageKey, (), {
    Asyncify.handleSleep(function(wakeUp) { Module.korvandelPage.sleepUntilKey(wakeUp); });
});
EM_JS(void, WaitForAnimationFrame, (), {
    Asyncify.handleSleep(function(wakeUp) { Module.korvandelPage.sleepUntilFrame(wakeUp); });
});
EM_JS(void, AskForRedraw, (), { Module.korvandelPage.askForRedraw(); });
EM_JS(void, TellPageState, (int state, int status), { Module.korvandelPage.setState(state, status); });
EM_JS(double, PageMilliseconds, (), { return performance.now(); });
EM_JS(int, PageSpeedName, (char* name, int size), {
    var speed = new URLSearchParams(location.search).get("speed") || "";
    stringToUTF8(speed, name, size);
    return lengthBytesUTF8(speed);
});

namespace host {

namespace {

// What the page shows beside the canvas (page.js has the same numbers).
enum PageState : int { Starting = 0, Waiting = 1, Scrolling = 2, Ended = 3 };

constexpr double NanosecondsPerMillisecond = 1e6;
// The monitor's refresh: a scrolling program that is slower than the
// machine it models still lets the page draw and take keys this often.
constexpr double RefreshMilliseconds = 1000.0 / 70;
constexpr int SpeedNameBytes = 32;

// VGA blink: the cursor toggles every 8 frames, blinking text every 16, of 70 a second.
constexpr double FramesPerMillisecond = 70.0 / 1000;
constexpr long CursorBlinkFrames = 8;
constexpr long TextBlinkFrames = 16;

Pacing Pace;
double LastYield = 0;  // the page's time when the program last let it draw
PageState ToldState = Ended;
bool StateTold = false;

// The document as this run's capture left it in the page buffer, with the
// colours it is browsed in: the page's text and picture downloads.
struct CapturedDocument {
    std::vector<std::uint8_t> pages;
    TextLook look;
};
CapturedDocument Captured;
std::string PageText;                // what the last PageText* call made
std::vector<std::uint8_t> PagePng;  // the document's PNG, once asked for

// What the canvas shows now, to draw only what changed.
struct ShownScreen {
    std::array<std::uint8_t, TextScreenBytes> cells{};
    TextColours colours{};
    bool blinkEnabled = true;
    CursorShape cursor;
    BlinkPhase phase;
    bool valid = false;
};
ShownScreen Shown;
std::vector<std::uint8_t> Pixels(RasterBytes(TextRows));
double NextBlink = 0;
// The text rows the last DrawPageScreen redrew: all of them, or the
// cursor's alone when only its blink changed.
int DirtyFirstRow = 0;
int DirtyRowCount = 0;
constexpr int KeyBufferBytes = 16;  // the longest key name the page sends and its NUL
std::array<char, KeyBufferBytes> KeyBuffer{};

std::int64_t PageNanoseconds() { return static_cast<std::int64_t>(PageMilliseconds() * NanosecondsPerMillisecond); }

void SleepUntilKey() {
    while (pc::QueuedKeystrokes() == 0) WaitForPageKey();
}

// The page hears of a state only when it changes: writing it restyles the
// page, which a scroll would otherwise do at every step.
void TellState(PageState state, int status) {
    if (StateTold && state == ToldState && state != Ended) return;
    StateTold = true;
    ToldState = state;
    TellPageState(state, status);
}

// Once the capture is done, the page buffer holds the document.
void KeepCapturedDocument() {
    if (!Captured.pages.empty() || viewer::Program.pageBuffer == nullptr) return;
    Captured.pages.assign(viewer::Program.pageBuffer, viewer::Program.pageBuffer + viewer::PageBufferBytes);
    Captured.look = {TextColoursOf(pc::Pc.vga), pc::Pc.vga.blinkEnabled, {}};
}

void OnKeyRead() {
    KeepCapturedDocument();
    TellState(Waiting, 0);
}

// The program waits for a key: the page shows the screen and the program
// sleeps until a key is typed. The machine idled meanwhile: its clock
// catches up with the page's.
void OnKeyboardIdle() {
    KeepCapturedDocument();
    AskForRedraw();
    TellState(Waiting, 0);
    SleepUntilKey();
    pc::IdleFor(IdleTime(Pace, pc::ShownNanoseconds(), PageNanoseconds()));
}

// Between the steps of a scroll: while the machine is ahead of the page's
// clock the program sleeps, an animation frame at a time, and the page
// draws; a page slower than the machine still draws and takes keys at the
// monitor's rate. Keys typed meanwhile are in the buffer when it goes on.
void OnKeyStatus() {
    TellState(Scrolling, 0);
    const bool ahead = TimeAhead(Pace, pc::ShownNanoseconds(), PageNanoseconds()) > 0;
    if (!ahead && PageMilliseconds() - LastYield < RefreshMilliseconds) return;
    AskForRedraw();
    do {
        WaitForAnimationFrame();
    } while (pc::QueuedKeystrokes() == 0 && TimeAhead(Pace, pc::ShownNanoseconds(), PageNanoseconds()) > 0);
    LastYield = PageMilliseconds();
}

pc::MachineProfile PageProfile() {
    char name[SpeedNameBytes] = {};
    const int length = PageSpeedName(name, sizeof name);
    if (length <= 0 || length >= SpeedNameBytes) return pc::DefaultProfile();
    const auto profile = pc::FindProfile(std::string_view(name, static_cast<std::size_t>(length)));
    return profile ? *profile : pc::DefaultProfile();
}

BlinkPhase PhaseAt(double milliseconds) {
    const auto frame = static_cast<long>(milliseconds * FramesPerMillisecond);
    return {(frame / TextBlinkFrames) % 2 == 0, (frame / CursorBlinkFrames) % 2 == 0};
}

bool HasBlinkingText(const ShownScreen& screen) {
    if (!screen.blinkEnabled) return false;
    for (int i = 1; i < TextScreenBytes; i += CellBytes)
        if (screen.cells[i] & pc::BlinkBit) return true;
    return false;
}

}  // namespace

extern "C" {

// A key from the page, by the browser's name for it (KeyboardEvent.key),
// as the program's key table names it. Returns 1 if it was a key.
EMSCRIPTEN_KEEPALIVE int TypePageKey() {
    KeyBuffer.back() = 0;
    const std::optional<std::uint16_t> keystroke = KeystrokeOfPageKey(KeyBuffer.data());
    if (!keystroke) return 0;
    pc::TypeKeystroke(*keystroke);  // after the program has ended, it only starts it again
    return 1;
}

// Called by the page on an animation frame: redraws the picture if the
// screen changed; 1 if it did. PageNextBlink then gives the milliseconds
// until a blink changes the picture (0: nothing blinks).
EMSCRIPTEN_KEEPALIVE int DrawPageScreen() {
    ShownScreen now;
    for (int i = 0; i < TextScreenBytes; ++i) now.cells[i] = pc::VideoByte(pc::ColourSegment, static_cast<std::uint16_t>(i));
    now.colours = TextColoursOf(pc::Pc.vga);
    now.blinkEnabled = pc::Pc.vga.blinkEnabled;
    now.cursor = CursorOf(pc::Pc.bios);
    const double page = PageMilliseconds();
    now.phase = PhaseAt(page);
    const bool textBlinks = HasBlinkingText(now);
    if (!textBlinks) now.phase.textOn = true;
    if (!now.cursor.shown) now.phase.cursorOn = true;
    NextBlink = 0;
    if (textBlinks || now.cursor.shown) {
        const long blinkFrames = now.cursor.shown ? CursorBlinkFrames : TextBlinkFrames;
        const double frame = page * FramesPerMillisecond;
        const double nextFrame = (static_cast<long>(frame / blinkFrames) + 1) * blinkFrames;
        NextBlink = (nextFrame - frame) / FramesPerMillisecond;
    }
    const bool same = Shown.valid && now.cells == Shown.cells && now.colours == Shown.colours &&
                      now.blinkEnabled == Shown.blinkEnabled && now.cursor.shown == Shown.cursor.shown &&
                      now.cursor.column == Shown.cursor.column && now.cursor.row == Shown.cursor.row &&
                      now.cursor.startLine == Shown.cursor.startLine && now.cursor.endLine == Shown.cursor.endLine &&
                      now.phase.textOn == Shown.phase.textOn && now.phase.cursorOn == Shown.phase.cursorOn;
    if (same) return 0;
    const TextLook look{now.colours, now.blinkEnabled, now.phase};
    const bool onlyCursorBlinked = Shown.valid && now.cells == Shown.cells && now.colours == Shown.colours &&
                                   now.blinkEnabled == Shown.blinkEnabled && !textBlinks &&
                                   now.cursor.shown == Shown.cursor.shown && now.cursor.row == Shown.cursor.row &&
                                   now.cursor.column == Shown.cursor.column && now.cursor.startLine == Shown.cursor.startLine &&
                                   now.cursor.endLine == Shown.cursor.endLine;
    if (onlyCursorBlinked) {
        // The cursor's row alone, drawn again with or without it.
        const std::size_t row = static_cast<std::size_t>(now.cursor.row);
        DrawTextRows(std::span(now.cells).subspan(row * TextRowBytes, TextRowBytes), look,
                     std::span(Pixels).subspan(row * RasterBytes(1), RasterBytes(1)));
        DirtyFirstRow = now.cursor.row;
        DirtyRowCount = 1;
    } else {
        DrawTextRows(now.cells, look, Pixels);
        DirtyFirstRow = 0;
        DirtyRowCount = TextRows;
    }
    DrawCursor(now.cursor, now.cells, look, Pixels);
    now.valid = true;
    Shown = now;
    return 1;
}

EMSCRIPTEN_KEEPALIVE std::uint8_t* PageScreenPixels() { return Pixels.data(); }
EMSCRIPTEN_KEEPALIVE int PageDirtyFirstRow() { return DirtyFirstRow; }
EMSCRIPTEN_KEEPALIVE int PageDirtyRowCount() { return DirtyRowCount; }

// The window's 21 rows as the screen shows them now, as text: one line each
// (as korvandel --print --plain writes a row), in UTF-8; PageTextBytes
// gives the length. Empty while the program is not browsing.
EMSCRIPTEN_KEEPALIVE const char* PageWindowText() {
    PageText.clear();
    if (viewer::Program.pageBuffer != nullptr && ToldState != Starting && ToldState != Ended) {
        std::array<std::uint8_t, viewer::RowBytes> row;
        for (int line = 0; line < viewer::WindowRows; ++line) {
            const int screenRow = viewer::WindowFirstRow - 1 + line;
            for (int i = 0; i < viewer::RowBytes; ++i)
                row[i] = pc::VideoByte(pc::ColourSegment, static_cast<std::uint16_t>(screenRow * viewer::RowBytes + i));
            PageText += ExportRow(row, ExportStyle::Plain);
        }
    }
    return PageText.data();
}
EMSCRIPTEN_KEEPALIVE int PageTextBytes() { return static_cast<int>(PageText.size()); }

// How far down the document the window's bottom stands, in per cent, as the
// program's bar counts it; -1 while the program is not browsing. The window
// is found by its rows in the page buffer.
EMSCRIPTEN_KEEPALIVE int PageBarPercentage() {
    const std::uint8_t* pages = viewer::Program.pageBuffer;
    if (pages == nullptr || ToldState == Starting || ToldState == Ended) return -1;
    constexpr int Percent = 100;
    const int windowStart = (viewer::WindowFirstRow - 1) * viewer::RowBytes;
    for (int top = 1; top + viewer::WindowRows <= viewer::ContentRows; ++top) {
        bool matches = true;
        for (int i = 0; i < viewer::WindowRows * viewer::RowBytes && matches; ++i)
            matches = pages[top * viewer::RowBytes + windowStart + i] ==
                      pc::VideoByte(pc::ColourSegment, static_cast<std::uint16_t>(windowStart + i));
        if (matches) return std::min(Percent, (top + viewer::WindowBottomOffset) * Percent / viewer::ContentRows);
    }
    return -1;
}

// The whole interview as korvandel --print --plain writes it; empty before
// the first capture.
EMSCRIPTEN_KEEPALIVE const char* PageDocumentText() {
    PageText = Captured.pages.empty() ? std::string() : ExportDocument(Captured.pages, ExportStyle::Plain);
    return PageText.data();
}

// The document's PNG as korvandel --png writes it; PagePngBytes gives its
// length (0 before the first capture).
EMSCRIPTEN_KEEPALIVE const std::uint8_t* PageDocumentPng() {
    if (PagePng.empty() && !Captured.pages.empty()) PagePng = EncodePng(DrawDocumentPicture(Captured.pages, Captured.look));
    return PagePng.data();
}
EMSCRIPTEN_KEEPALIVE int PagePngBytes() { return static_cast<int>(PagePng.size()); }

// The page was out of sight, where it gets no animation frames: a scroll
// goes on from where it stood rather than catching up at once.
EMSCRIPTEN_KEEPALIVE void RestartPagePacing() { Pace = StartPacing(pc::ShownNanoseconds(), PageNanoseconds()); }
EMSCRIPTEN_KEEPALIVE double PageNextBlink() { return NextBlink; }
// Where the page writes a key's name for TypePageKey.
EMSCRIPTEN_KEEPALIVE char* PageKeyBuffer() { return KeyBuffer.data(); }

}  // extern "C"

// Runs the program; after it ends, shows the screen it restored and waits
// for a key to run it again.
[[noreturn]] void RunPage() {
    const pc::MachineProfile profile = PageProfile();
    for (;;) {
        pc::StartState start;
        start.profile = profile;
        pc::Pc.hooks = {OnKeyRead, OnKeyboardIdle, OnKeyStatus};
        pc::ResetMachine(start);
        TellState(Starting, 0);
        Pace = StartPacing(pc::ShownNanoseconds(), PageNanoseconds());
        const pc::ExecResult result = pc::Int21Exec(viewer::KorvandelProgram);
        pc::Pc.hooks = {};
        AskForRedraw();
        TellState(Ended, result.started ? result.status : pc::NotStartedStatus);
        pc::FlushKeyboard();
        SleepUntilKey();
        pc::FlushKeyboard();
    }
}

}  // namespace host

int main() { host::RunPage(); }
