#include "host/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace host {

namespace {

volatile std::sig_atomic_t TerminationSignal = 0;
volatile std::sig_atomic_t ResizePending = 0;
int WakeRead = -1;
int WakeWrite = -1;

constexpr int CaughtSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGWINCH};

// Only notes the signal and wakes the wait; the hooks act on it.
void OnSignal(int number) {
    const int savedErrno = errno;
    if (number == SIGWINCH)
        ResizePending = 1;
    else if (TerminationSignal == 0)
        TerminationSignal = number;
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = write(WakeWrite, &byte, 1);
    errno = savedErrno;
}

}  // namespace

bool InstallSignalHandlers() {
    int ends[2];
    if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) return false;
    WakeRead = ends[0];
    WakeWrite = ends[1];
    struct sigaction action{};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : CaughtSignals) {
        // A signal the parent ignores stays ignored (nohup: then the
        // terminal going away shows as the end of input).
        struct sigaction inherited{};
        if (sigaction(number, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN && number != SIGWINCH)
            continue;
        sigaction(number, &action, nullptr);
    }
    return true;
}

int PendingSignal() { return TerminationSignal; }

bool TakeResize() {
    if (ResizePending == 0) return false;
    ResizePending = 0;
    return true;
}

int SignalWakeDescriptor() { return WakeRead; }

void DrainSignalWakes() {
    char bytes[64];
    while (read(WakeRead, bytes, sizeof bytes) > 0) {
    }
}

}  // namespace host
