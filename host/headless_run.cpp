#include "host/headless_run.h"

#include "host/monitor_pacing.h"
#include "pc/bios_keyboard.h"
#include "pc/bios_video.h"
#include "pc/dos.h"
#include "pc/keyboard_layout.h"
#include "pc/machine.h"
#include "pc/machine_clock.h"
#include "pc/vga.h"
#include "viewer/viewer.h"

namespace host {

namespace {

constexpr std::uint64_t NanosecondsPerMillisecond = 1'000'000;

// The run in progress (the hooks are plain functions).
struct ActiveRun {
    std::vector<ScriptKey> script;
    std::vector<std::optional<std::uint64_t>> arrivals;  // per script key: the machine time it arrived
    std::vector<std::size_t> sequence;  // the plain and "@+N" keys, in the script's order
    std::size_t nextInSequence = 0;
    long statusChecks = 0;
    long checksAtLastRead = 0;
    std::uint64_t monitorFrame = 0;  // the last 1/70 s the monitor was looked at
    SimRun* run = nullptr;
};
ActiveRun Active;

struct ScriptExhausted {};

void Press(std::size_t index, std::uint64_t arrival) {
    Active.arrivals[index] = arrival;
    const std::uint16_t keystroke = Active.script[index].keystroke;
    if (keystroke == ScriptCtrlBreak)
        pc::TypeCtrlBreak();
    else
        pc::TypeKeystroke(keystroke);
}

// The screen the current mode displays: B000h in mode 7, B800h otherwise.
Frame ScreenNow() {
    Frame frame;
    const std::uint16_t segment = pc::ScreenSegment();
    for (int i = 0; i < FrameBytes; ++i) frame[i] = pc::VideoByte(segment, static_cast<std::uint16_t>(i));
    return frame;
}

void AppendFrame() { Active.run->frames.push_back(ScreenNow()); }

// The monitor shows video memory at each 1/70 s; the program is seen only
// from its hooks, so the screen a hook finds stands for the refreshes since
// the one before (a step of a scroll is far shorter than a refresh).
void WatchMonitor() {
    const std::uint64_t frame = pc::Pc.clock.nanoseconds / MonitorFrameNanoseconds;
    if (frame == Active.monitorFrame && !Active.run->monitorFrames.empty()) return;
    Active.monitorFrame = frame;
    std::vector<Frame>& frames = Active.run->monitorFrames;
    const Frame screen = ScreenNow();
    if (frames.empty() || frames.back() != screen) frames.push_back(screen);
}

// When the next key of the sequence arrives, if it can be told yet: a plain
// key when the program waits (nullopt), an "@+N" key N ms after the key
// before it in the script arrived (or after now, if that one never came).
std::optional<std::uint64_t> ArrivalOf(std::size_t index, std::uint64_t now) {
    const ScriptKey& key = Active.script[index];
    if (key.after < 0) return std::nullopt;
    const std::uint64_t since = index > 0 && Active.arrivals[index - 1] ? *Active.arrivals[index - 1] : now;
    return since + static_cast<std::uint64_t>(key.after) * NanosecondsPerMillisecond;
}

// The "@+N" keys at the head of the sequence whose time has come.
void PressArrivedKeys() {
    while (Active.nextInSequence < Active.sequence.size()) {
        const std::size_t index = Active.sequence[Active.nextInSequence];
        const bool waitsOnEarlier = index > 0 && !Active.arrivals[index - 1];
        const auto arrival = ArrivalOf(index, pc::Pc.clock.nanoseconds);
        if (!arrival || waitsOnEarlier || *arrival > pc::Pc.clock.nanoseconds) return;
        Press(index, *arrival);
        ++Active.nextInSequence;
    }
}

void OnKeyRead() {
    SimRun& run = *Active.run;
    if (run.frames.empty()) {
        run.consoleWritesAtFirstKey = pc::Pc.dos.consoleWrites;
        run.paletteDefaultAtFirstKey = pc::ClassifyDac() == pc::DacLook::Default;
        run.cursorOffAtFirstKey = (pc::Pc.bios.cursorStart & pc::CursorOffBit) != 0;
    }
    const std::uint8_t* pages = viewer::Program.pageBuffer;
    if (run.pages.empty() && pages != nullptr) run.pages.assign(pages, pages + viewer::PageBufferBytes);
    run.cursorCalls.push_back(pc::Pc.bios.cursorPositionCalls);
    run.keyboardChecks.push_back(static_cast<std::uint16_t>(Active.statusChecks - Active.checksAtLastRead));
    Active.checksAtLastRead = Active.statusChecks;
    run.clockAtKeys.push_back(pc::Pc.clock.nanoseconds);
    run.shownAtKeys.push_back(pc::ShownNanoseconds());
    AppendFrame();
    WatchMonitor();
}

// The program waits: the next key of the sequence comes, now or when it
// arrives; the machine idles until then.
void OnKeyboardIdle() {
    WatchMonitor();
    if (Active.nextInSequence == Active.sequence.size()) throw ScriptExhausted{};
    const std::size_t index = Active.sequence[Active.nextInSequence++];
    const std::uint64_t now = pc::Pc.clock.nanoseconds;
    const std::uint64_t arrival = ArrivalOf(index, now).value_or(now);
    if (arrival > now) {
        pc::IdleFor(arrival - now);
        WatchMonitor();
    }
    Press(index, arrival);
}

void OnKeyStatus() {
    ++Active.statusChecks;
    for (std::size_t index = 0; index < Active.script.size(); ++index)
        if (Active.script[index].at == Active.statusChecks) Press(index, pc::Pc.clock.nanoseconds);
    PressArrivedKeys();
    WatchMonitor();
}

}  // namespace

SimRun RunSimulation(const SimSetup& setup) {
    SimRun run;
    Active = ActiveRun{};
    Active.run = &run;
    Active.script = setup.keys;
    Active.arrivals.assign(setup.keys.size(), std::nullopt);
    for (std::size_t index = 0; index < setup.keys.size(); ++index)
        if (setup.keys[index].at < 0) Active.sequence.push_back(index);
    pc::Pc.hooks = {OnKeyRead, OnKeyboardIdle, OnKeyStatus};
    pc::ResetMachine(setup.start);
    WatchMonitor();
    for (std::size_t index = 0; index < setup.keys.size(); ++index)
        if (setup.keys[index].at == 0) Press(index, 0);
    pc::Pc.dos.failWriteAt = setup.failWriteAt;
    pc::Pc.dos.failWriteError = setup.failWriteError;

    try {
        const pc::ExecResult result = pc::Int21Exec(viewer::KorvandelProgram);
        run.started = result.started;
        run.status = result.started ? result.status : pc::NotStartedStatus;
    } catch (const ScriptExhausted&) {
        run.scriptExhausted = true;
        run.status = ScriptExhaustedStatus;
    }
    AppendFrame();
    // The monitor goes on to show what the program left.
    if (run.monitorFrames.empty() || run.monitorFrames.back() != run.frames.back())
        run.monitorFrames.push_back(run.frames.back());
    pc::Pc.hooks = {};
    Active.run = nullptr;
    return run;
}

}  // namespace host
