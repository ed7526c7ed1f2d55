// korvandel on a web page: the program on the modelled PC, shown in a canvas
// by the VGA raster. The page is the monitor and the keyboard: the model's
// hooks ask for a redraw when the program waits for a key (and at the
// monitor's rate while it scrolls), and the page types its keys into the
// BIOS buffer. The program's blocking key read sleeps in the browser's event
// loop (ASYNCIFY), so a waiting program costs no CPU.
//
// The scrolls keep to the machine's clock: while the program polls the
// keyboard between its steps, its time is held against the page's, and the
// program yields to the browser until the next animation frame whenever it
// runs ahead, so End scrolls as fast as the modelled machine did.
#include <emscripten.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "host/terminal_keys.h"
#include "host/vga_raster.h"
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

namespace {

// What the page shows beside the canvas (page.js has the same numbers).
enum PageState : int { Starting = 0, Waiting = 1, Scrolling = 2, Ended = 3 };

constexpr double NanosecondsPerMillisecond = 1e6;
// The monitor's refresh: a scrolling program that is slower than the
// machine it models still lets the page draw and take keys this often.
constexpr double RefreshMilliseconds = 1000.0 / 70;
constexpr int SpeedNameBytes = 32;
constexpr std::uint8_t SevenBitMask = 0x7F;

// VGA blink: the cursor toggles every 8 frames, blinking text every 16, of 70 a second.
constexpr double FramesPerMillisecond = 70.0 / 1000;
constexpr long CursorBlinkFrames = 8;
constexpr long TextBlinkFrames = 16;

struct Pacing {
    double pageAtStart = 0;                // the page's time when the machine's was taken
    std::uint64_t machineAtStart = 0;      // the machine's time then, in nanoseconds
    double lastYield = 0;
};
Pacing Pace;

// What the canvas shows now, to draw only what changed.
struct ShownScreen {
    std::array<std::uint8_t, host::TextScreenBytes> cells{};
    host::TextColours colours{};
    bool blinkEnabled = true;
    host::CursorShape cursor;
    host::BlinkPhase phase;
    bool valid = false;
};
ShownScreen Shown;
std::vector<std::uint8_t> Pixels(host::RasterBytes(host::TextRows));
double NextBlink = 0;
constexpr int KeyBufferBytes = 16;  // the longest terminal sequence and its NUL
std::array<char, KeyBufferBytes> KeyBuffer{};

std::uint64_t MachineNanoseconds() { return pc::MachineMicroseconds() * 1000; }

void RestartPacing() {
    Pace.pageAtStart = PageMilliseconds();
    Pace.machineAtStart = MachineNanoseconds();
    Pace.lastYield = Pace.pageAtStart;
}

void SleepUntilKey() {
    while (pc::QueuedKeystrokes() == 0) WaitForPageKey();
}

// Each key the program takes starts the pace afresh: the time it waited
// for the key is no time the machine worked.
void OnKeyRead() {
    TellPageState(Waiting, 0);
    RestartPacing();
}

// The program waits for a key: the page shows the screen and the program
// sleeps until a key is typed.
void OnKeyboardIdle() {
    AskForRedraw();
    TellPageState(Waiting, 0);
    SleepUntilKey();
}

// Between the steps of a scroll: hold the machine's time against the page's.
void OnKeyStatus() {
    TellPageState(Scrolling, 0);
    const double machineMilliseconds =
        static_cast<double>(MachineNanoseconds() - Pace.machineAtStart) / NanosecondsPerMillisecond;
    double now = PageMilliseconds();
    const bool ahead = Pace.pageAtStart + machineMilliseconds > now;
    if (ahead || now - Pace.lastYield >= RefreshMilliseconds) {
        AskForRedraw();
        do {
            WaitForAnimationFrame();
            now = PageMilliseconds();
        } while (Pace.pageAtStart + machineMilliseconds > now);
        Pace.lastYield = now;
    }
}

pc::MachineProfile PageProfile() {
    char name[SpeedNameBytes] = {};
    const int length = PageSpeedName(name, sizeof name);
    if (length <= 0 || length >= SpeedNameBytes) return pc::DefaultProfile();
    const auto profile = pc::FindProfile(std::string_view(name, static_cast<std::size_t>(length)));
    return profile ? *profile : pc::DefaultProfile();
}

host::BlinkPhase PhaseAt(double milliseconds) {
    const auto frame = static_cast<long>(milliseconds * FramesPerMillisecond);
    return {(frame / TextBlinkFrames) % 2 == 0, (frame / CursorBlinkFrames) % 2 == 0};
}

bool HasBlinkingText(const ShownScreen& screen) {
    if (!screen.blinkEnabled) return false;
    for (int i = 1; i < host::TextScreenBytes; i += host::CellBytes)
        if (screen.cells[i] & host::BlinkBit) return true;
    return false;
}

}  // namespace

extern "C" {

// A key from the page, as the bytes a terminal sends for it: decoded with
// the terminal's own table into a PC keystroke. Returns 1 if it was a key.
EMSCRIPTEN_KEEPALIVE int TypePageKey() {
    KeyBuffer.back() = 0;
    const std::string_view typed(KeyBuffer.data());
    std::optional<std::uint16_t> keystroke;
    for (const host::KeySequence& sequence : host::KeySequences)
        if (typed == sequence.bytes) keystroke = pc::Keystroke(sequence.scan, 0);
    if (!keystroke && typed.size() == 1) keystroke = host::KeystrokeOfByte(static_cast<unsigned char>(typed[0]) & SevenBitMask);
    if (!keystroke) return 0;
    pc::TypeKeystroke(*keystroke);  // after the program has ended, it only starts it again
    return 1;
}

// Called by the page on an animation frame: redraws the picture if the
// screen changed; 1 if it did. PageNextBlink then gives the milliseconds
// until a blink changes the picture (0: nothing blinks).
EMSCRIPTEN_KEEPALIVE int DrawPageScreen() {
    ShownScreen now;
    for (int i = 0; i < host::TextScreenBytes; ++i) now.cells[i] = pc::VideoByte(pc::ColourSegment, static_cast<std::uint16_t>(i));
    now.colours = host::TextColoursOf(pc::Pc.vga);
    now.blinkEnabled = pc::Pc.vga.blinkEnabled;
    now.cursor = host::CursorOf(pc::Pc.bios);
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
    const host::TextLook look{now.colours, now.blinkEnabled, now.phase};
    host::DrawTextRows(now.cells, look, Pixels);
    host::DrawCursor(now.cursor, now.cells, look, Pixels);
    now.valid = true;
    Shown = now;
    return 1;
}

EMSCRIPTEN_KEEPALIVE std::uint8_t* PageScreenPixels() { return Pixels.data(); }
EMSCRIPTEN_KEEPALIVE double PageNextBlink() { return NextBlink; }
// Where the page writes a key's bytes for TypePageKey.
EMSCRIPTEN_KEEPALIVE char* PageKeyBuffer() { return KeyBuffer.data(); }

}  // extern "C"

// Runs the program; after it ends, shows the screen it restored and waits
// for a key to run it again.
int main() {
    const pc::MachineProfile profile = PageProfile();
    for (;;) {
        pc::StartState start;
        start.profile = profile;
        pc::Pc.hooks = {OnKeyRead, OnKeyboardIdle, OnKeyStatus};
        pc::ResetMachine(start);
        TellPageState(Starting, 0);
        RestartPacing();
        const pc::ExecResult result = pc::Int21Exec(viewer::KorvandelProgram);
        pc::Pc.hooks = {};
        AskForRedraw();
        TellPageState(Ended, result.started ? result.status : pc::NotStartedStatus);
        pc::FlushKeyboard();
        SleepUntilKey();
        pc::FlushKeyboard();
    }
}
