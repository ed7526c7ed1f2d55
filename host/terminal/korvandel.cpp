// korvandel: the program on the modelled PC, shown in this terminal. The
// terminal is the monitor and the keyboard: the model's hooks draw video
// memory when the program waits for a key (and at the monitor's refresh
// during its scrolling), type the terminal's keys into the BIOS buffer, and
// hold the program back wherever the machine's clock runs ahead of the wall.
//
// Exit status: the program's own (255 after Esc, a run-time error's number);
// 128 + the signal's number after SIGTERM, SIGHUP, SIGINT or SIGQUIT;
// InputEndedStatus when the terminal's input ends; 1 when standard input or
// output is not a terminal or its description cannot drive it; UsageStatus for a
// command line it does not understand. --print writes the document as text
// and needs no terminal (status 0, or 1 when it cannot write it), as --help
// and --version write theirs.
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "host/colour.h"
#include "host/command_line.h"
#include "host/document_export.h"
#include "host/monitor_pacing.h"
#include "host/picture/png_export.h"
#include "host/program_report.h"
#include "host/terminal/input.h"
#include "host/terminal/screen.h"
#include "host/terminal/signals.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/machine_clock.h"
#include "viewer/viewer.h"

namespace host {

namespace {

constexpr int NotATerminalStatus = 1;
constexpr int SignalStatusBase = 128;
// Input ending is the terminal hanging up, whether or not SIGHUP comes first.
constexpr int InputEndedStatus = SignalStatusBase + SIGHUP;
constexpr int InternalErrorStatus = 70;
constexpr int OutputFailedStatus = 1;  // --print, --help or --version could not write its standard output

constexpr std::int64_t NanosecondsPerSecond = 1'000'000'000;

// Thrown from the hooks to leave the model and give the terminal back.
struct LeaveRun {
    int status;
};

Pacing Pace;

std::int64_t WallNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Sleeps until the terminal has input, a signal arrives, or `nanoseconds` pass.
void WaitForTerminalAtMost(std::int64_t nanoseconds) {
    pollfd sources[] = {{STDIN_FILENO, POLLIN, 0}, {SignalWakeDescriptor(), POLLIN, 0}};
    const timespec timeout{static_cast<time_t>(nanoseconds / NanosecondsPerSecond),
                           static_cast<long>(nanoseconds % NanosecondsPerSecond)};
    ppoll(sources, 2, &timeout, nullptr);
    DrainSignalWakes();
}

// The signals that end the run do so from their handlers; these two are
// followed here, between the model's steps.
void FollowSignals() {
    const bool continued = TakeContinued();
    const bool resized = TakeResize();
    if (continued)
        RetakeTerminal();
    else if (resized)
        FollowTerminalSize();
}

void OnKeyRead() { FollowSignals(); }

// The cursor position reports that came in with the keys, for the screen;
// true when the screen must be shown again.
bool FollowReports() {
    bool again = false;
    while (const std::optional<CursorPosition> report = TakeCursorReport())
        again = FollowCursorReport(report->row, report->column) || again;
    return again;
}

// Types the keys the terminal has; true if any reached the program.
bool TypeKeys() {
    const KeysRead keys = TypeWaitingKeys();
    if (FollowReports()) ShowMachineScreen();
    if (keys.typed > 0) return true;
    if (keys.ended) throw LeaveRun{InputEndedStatus};
    return false;
}

// The program waits for a key: show the screen as it stands (so the last
// frame of a scroll is always shown, and the first screen at once), then
// sleep until the terminal gives one (or a signal or the end of input ends
// the run). The machine idled meanwhile: its clock catches up with the wall.
void OnKeyboardIdle() {
    FollowSignals();
    ShowMachineScreen();
    while (!TypeKeys()) {
        WaitForTerminal();
        FollowSignals();
    }
    pc::IdleFor(IdleTime(Pace, pc::ShownNanoseconds(), WallNanoseconds()));
}

// The program polls the keyboard between the steps of a scroll. A key typed
// meanwhile reaches it at once (and cuts the scroll short); otherwise the
// program waits while the machine is ahead of the wall clock, and the screen
// is shown when the monitor's refresh is due.
void OnKeyStatus() {
    FollowSignals();
    if (TypeKeys()) return;
    for (std::int64_t ahead; (ahead = TimeAhead(Pace, pc::ShownNanoseconds(), WallNanoseconds())) > 0;) {
        WaitForTerminalAtMost(ahead);
        FollowSignals();
        if (TypeKeys()) return;
    }
    if (TakeRefresh(Pace, pc::ShownNanoseconds(), WallNanoseconds())) ShowMachineScreen();
}

// Gives the terminal back however the run is left.
struct TerminalTaken {
    ~TerminalTaken() {
        StopKeyInput();
        StopTerminalScreen();
    }
};

int Run(const pc::MachineProfile& profile) {
    std::string error;
    if (!StartTerminalScreen(error)) {
        std::fprintf(stderr, "korvandel: %s\n", error.c_str());
        return NotATerminalStatus;
    }
    TerminalTaken taken;
    // The locale read once: the keys come encoded as the screen is drawn.
    StartKeyInput(TerminalIsUtf8());
    pc::Pc.hooks = {OnKeyRead, OnKeyboardIdle, OnKeyStatus};
    pc::StartState start;
    start.profile = profile;
    start.logsConsoleOutput = false;  // the terminal shows what the console is sent: no copy is read
    pc::ResetMachine(start);
    Pace = StartPacing(pc::ShownNanoseconds(), WallNanoseconds());
    pc::ExecResult result{};
    try {
        result = pc::Int21Exec(viewer::KorvandelProgram);
    } catch (const LeaveRun& leave) {
        return leave.status;
    }
    if (!result.started) {
        StopTerminalScreen();
        std::fputs("korvandel: not enough memory to start the program\n", stderr);
        return pc::NotStartedStatus;
    }
    return result.status;
}

// Text on standard output, all of it or status 1 and why (a full disk; a
// closed pipe, with SIGPIPE ignored).
int WriteStandardOutput(const std::string& text) {
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
        std::perror("korvandel: standard output");
        return OutputFailedStatus;
    }
    return 0;
}

// The interview as text on standard output: the program runs headless, so
// no terminal is needed on either side.
int PrintDocument(host::ExportStyle style) {
    const auto text = host::CaptureDocumentText(style);
    if (!text) {
        std::fputs("korvandel: the program did not capture the document\n", stderr);
        return InternalErrorStatus;
    }
    return WriteStandardOutput(*text);
}

}  // namespace

int StartKorvandel(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const host::CommandLine command = host::ParseCommandLine(arguments);
    switch (command.action) {
        case host::CommandAction::ShowHelp: return WriteStandardOutput(host::HelpText());
        case host::CommandAction::ShowVersion: return WriteStandardOutput(host::VersionText());
        case host::CommandAction::Refuse:
            std::fprintf(stderr, "korvandel: %s\n%s", command.error.c_str(), host::UsageLine().c_str());
            return host::UsageStatus;
        case host::CommandAction::Print:
            return PrintDocument(command.plain || host::AsksForNoColour(std::getenv("NO_COLOR"))
                                     ? host::ExportStyle::Plain
                                     : host::ExportStyle::Coloured);
        case host::CommandAction::WritePng:
            return host::ExportPng(command.pngPath,
                                   command.pngFrame ? host::PngContent::FirstScreen : host::PngContent::Document);
        case host::CommandAction::Run:
            break;
    }
    // The model starts only with a terminal on both sides: it draws a screen
    // and waits for keys, which a file or a pipe cannot do.
    const char* notTerminal = !isatty(STDIN_FILENO)    ? "standard input is not a terminal"
                              : !isatty(STDOUT_FILENO) ? "standard output is not a terminal"
                                                       : nullptr;
    if (notTerminal != nullptr) {
        std::fprintf(stderr, "korvandel: %s\n", notTerminal);
        return NotATerminalStatus;
    }
    if (!host::InstallSignalHandlers()) {
        std::perror("korvandel: signals");
        return NotATerminalStatus;
    }
    int status = 0;
    try {
        status = Run(command.profile);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "korvandel: %s\n", failure.what());
        return InternalErrorStatus;
    } catch (...) {
        std::fputs("korvandel: internal error\n", stderr);
        return InternalErrorStatus;
    }
    // The terminal is back by now (giving it back again does nothing); the
    // program's error output goes after it.
    HandBackAndReport(StopTerminalScreen, stderr);
    return status;
}

}  // namespace host

int main(int argc, char** argv) { return host::StartKorvandel(argc, argv); }
