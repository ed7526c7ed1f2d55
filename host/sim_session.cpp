/*
 * Runs the viewer on the simulated PC with a scripted keyboard and records what it showed.
 * RunSimulation sorts the parsed keys by when they are due, installs three hooks and starts the
 * program; the hooks then press keys and fill the SimRun while the program runs. They share the
 * one global Active, so runs cannot overlap. When the plain keys run out, an exception thrown in a
 * hook brings control back to RunSimulation.
 */
#include "host/sim_session.h"

#include <cstdlib>
#include <sstream>

#include "pc/bios_keyboard.h"
#include "pc/bios_video.h"
#include "pc/dos.h"
#include "pc/keyboard_layout.h"
#include "pc/vga.h"
#include "viewer/viewer.h"

namespace host {

namespace {

struct NamedKey {
    const char* name;
    std::uint16_t keystroke;
};
constexpr NamedKey NamedKeys[] = {
    {"Esc", pc::Keystroke(pc::ScanEsc, 0x1B)},    {"Up", pc::Keystroke(pc::ScanUp, 0)},
    {"Down", pc::Keystroke(pc::ScanDown, 0)},     {"Left", pc::Keystroke(pc::ScanLeft, 0)},
    {"Right", pc::Keystroke(pc::ScanRight, 0)},   {"PgUp", pc::Keystroke(pc::ScanPageUp, 0)},
    {"PgDn", pc::Keystroke(pc::ScanPageDown, 0)}, {"Home", pc::Keystroke(pc::ScanHome, 0)},
    {"End", pc::Keystroke(pc::ScanEnd, 0)},       {"Enter", pc::Keystroke(pc::ScanEnter, '\r')},
    {"CtrlC", pc::CtrlCKeystroke},            {"CtrlBreak", ScriptCtrlBreak},
};

// The run in progress (the hooks are plain functions).
struct ActiveRun {
    std::vector<std::uint16_t> plainKeys;
    std::size_t nextPlainKey = 0;
    std::vector<ScriptKey> timedKeys;
    // Counts from 1 within a run, so "K@1" is pressed at the first check.
    long statusChecks = 0;
    long checksAtLastRead = 0;
    // Points at RunSimulation's local result, so it is valid only during the run.
    SimRun* run = nullptr;
};
ActiveRun Active;

struct ScriptExhausted {};

void Press(std::uint16_t keystroke) {
    if (keystroke == ScriptCtrlBreak)
        pc::TypeCtrlBreak();
    else
        pc::TypeKeystroke(keystroke);
}

void AppendFrame() {
    Frame frame;
    for (int i = 0; i < FrameBytes; ++i) frame[i] = pc::VideoByte(pc::ColourSegment, static_cast<std::uint16_t>(i));
    Active.run->frames.push_back(frame);
}

void OnKeyRead() {
    SimRun& run = *Active.run;
    // No frame yet means this is the first key read; AppendFrame must therefore come last in this
    // function.
    if (run.frames.empty()) {
        run.consoleWritesAtFirstKey = pc::Pc.dos.consoleWrites;
        run.paletteDefaultAtFirstKey = pc::ClassifyDac() == pc::DacLook::Default;
        run.cursorOffAtFirstKey = (pc::Pc.bios.cursorStart & pc::CursorOffBit) != 0;
    }
    if (run.pages.empty() && viewer::Program.pageBuffer != nullptr) run.pages.assign(viewer::Program.pageBuffer, viewer::Program.pageBuffer + viewer::PageBufferBytes);
    run.cursorCalls.push_back(pc::Pc.bios.cursorPositionCalls);
    // Checks since the previous read: with totals of 3 and then 5 at two reads, 3 and 2 are
    // recorded.
    run.keyboardChecks.push_back(static_cast<std::uint16_t>(Active.statusChecks - Active.checksAtLastRead));
    Active.checksAtLastRead = Active.statusChecks;
    AppendFrame();
}

void OnKeyboardIdle() {
    // Only plain keys count here: timed keys still waiting do not keep the run going.
    if (Active.nextPlainKey == Active.plainKeys.size()) throw ScriptExhausted{};
    Press(Active.plainKeys[Active.nextPlainKey++]);
}

void OnKeyStatus() {
    ++Active.statusChecks;
    for (const ScriptKey& key : Active.timedKeys)
        if (key.at == Active.statusChecks) Press(key.keystroke);
}

}  // namespace

std::optional<ScriptKey> ParseScriptKey(const std::string& word) {
    std::string name = word;
    // -1 marks a plain key, 0 one pressed before the program starts, and N above 0 one due at the
    // Nth check.
    long at = -1;
    // "@" alone is a key; "K@N" is K at the Nth check.
    const auto mark = word.size() > 1 ? word.rfind('@') : std::string::npos;
    if (mark != std::string::npos && mark > 0) {
        char* end = nullptr;
        at = std::strtol(word.c_str() + mark + 1, &end, 10);
        // "Up@" leaves strtol nothing to read and would pass as 0, hence the length test. The last
        // @ is the mark, so "@@5" is the key @ at check 5.
        if (*end != 0 || at < 0 || mark + 1 == word.size()) return std::nullopt;
        name.resize(mark);
    }
    for (const NamedKey& key : NamedKeys)
        if (name == key.name) return ScriptKey{key.keystroke, at};
    if (name.size() == 1 && name[0] > ' ' && name[0] < 0x7F) {
        const auto character = static_cast<std::uint8_t>(name[0]);
        return ScriptKey{pc::Keystroke(pc::ScanCodeOfCharacter[character], character), at};
    }
    return std::nullopt;
}

std::optional<std::vector<ScriptKey>> ParseScript(const std::string& script) {
    std::vector<ScriptKey> keys;
    std::istringstream words(script);
    std::string word;
    while (words >> word) {
        const auto key = ParseScriptKey(word);
        // One bad word refuses the whole script; a blank script is an empty list.
        if (!key) return std::nullopt;
        keys.push_back(*key);
    }
    return keys;
}

SimRun RunSimulation(const SimSetup& setup) {
    SimRun run;
    // Clears the keys and counters left by the previous run.
    Active = ActiveRun{};
    Active.run = &run;
    for (const ScriptKey& key : setup.keys) {
        if (key.at < 0) Active.plainKeys.push_back(key.keystroke);
        else if (key.at > 0) Active.timedKeys.push_back(key);
    }
    pc::Pc.hooks = {OnKeyRead, OnKeyboardIdle, OnKeyStatus};
    pc::ResetMachine(setup.start);
    for (const ScriptKey& key : setup.keys)
        if (key.at == 0) Press(key.keystroke);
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
    // The final screen, added however the run ended, so there is one frame more than there were
    // key reads.
    AppendFrame();
    // The hooks go first, as they use Active.run, which must not outlive the local it points to.
    pc::Pc.hooks = {};
    Active.run = nullptr;
    return run;
}

}  // namespace host
