#include "host/terminal/signals.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

// What a handler may do: call only functions that are async-signal-safe
// (write, tcsetattr, raise, _exit, signal, sigaction, sigprocmask: POSIX's
// list; no malloc, no stdio, nothing of curses or terminfo), and read only
// what ordinary code has published to it. Publishing is: the data written
// whole, then std::atomic_signal_fence(release), then the volatile
// std::sig_atomic_t that hands it over; a handler reads that flag, then
// std::atomic_signal_fence(acquire), then the data. Without the fences the
// compiler may move the data's stores after the flag's (volatile orders
// only volatile accesses), and a signal in between would find the flag set
// over half-written bytes.

namespace host {

namespace {

constexpr int SignalStatusBase = 128;

// Noted, and acted on by the hooks.
constexpr int NotedSignals[] = {SIGWINCH, SIGCONT};
// Requests to end from outside: the terminal back, then 128 + the number.
constexpr int EndingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
// Every other signal whose default action ends the process: the terminal
// back, then the default action.
constexpr int FatalSignals[] = {SIGPIPE, SIGABRT, SIGSEGV,   SIGBUS,  SIGFPE,  SIGILL,  SIGUSR1, SIGUSR2,
                                SIGALRM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS, SIGTRAP};

// Cancels an escape sequence the interrupted output may have left open, so
// that the restore bytes are read as sequences of their own.
constexpr char CancelByte = 0x18;
// Restore bytes that do not fit at once are retried this often, never waited for.
constexpr int RestoreWriteAttempts = 4;
// The ordinary way back waits this long at most for a terminal that does not read.
constexpr int GiveBackWaits = 10;
constexpr int GiveBackWaitMilliseconds = 100;
// Room for the handlers of a stack that overflowed.
constexpr std::size_t SignalStackBytes = 64 * 1024;

volatile std::sig_atomic_t ResizePending = 0;
volatile std::sig_atomic_t ContinuePending = 0;
int WakeRead = -1;
int WakeWrite = -1;

// What a handler puts back. Two buffers: the one a handler may be reading
// is never the one being written; the index flips once the other is whole.
struct RestoreBuffer {
    std::array<char, MaxRestoreBytes + 1> bytes{};  // CancelByte, then the sequence
    std::size_t length = 0;
};
std::array<RestoreBuffer, 2> Restores{};
volatile std::sig_atomic_t CurrentRestore = 0;
volatile std::sig_atomic_t RestorePending = 0;  // the terminal is taken
termios SavedModes{};
// The terminal again, opened with a file description of its own that never
// blocks (setting O_NONBLOCK on standard output would change it for the shell too).
int RestoreDescriptor = -1;

alignas(16) std::array<char, SignalStackBytes> SignalStack{};

void Wake() {
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = write(WakeWrite, &byte, 1);
}

void Catch(int number, void (*handler)(int), int flags);

// Async-signal-safe: write and tcsetattr only, neither of which waits.
void RestoreTerminal() {
    if (RestorePending == 0) return;
    RestorePending = 0;
    const std::sig_atomic_t current = CurrentRestore;
    std::atomic_signal_fence(std::memory_order_acquire);  // the buffer and the modes as published
    const RestoreBuffer& restore = Restores[current];
    const int descriptor = RestoreDescriptor >= 0 ? RestoreDescriptor : STDOUT_FILENO;
    std::size_t sent = 0;
    for (int attempt = 0; attempt < RestoreWriteAttempts && sent < restore.length; ++attempt) {
        const ssize_t written = write(descriptor, restore.bytes.data() + sent, restore.length - sent);
        if (written > 0) sent += static_cast<std::size_t>(written);
        else if (written < 0 && errno != EINTR && errno != EAGAIN) break;
    }
    tcsetattr(STDOUT_FILENO, TCSANOW, &SavedModes);
}

// SIGTSTP (Ctrl-Z, with the terminal's own modes): the terminal back, then
// stopped by the signal's default action; continued, the restore is armed
// again and the continuation noted, so that the terminal is taken again.
void OnStopSignal(int number) {
    const int savedErrno = errno;
    const std::sig_atomic_t wasPending = RestorePending;
    RestoreTerminal();
    signal(number, SIG_DFL);
    sigset_t own;
    sigemptyset(&own);
    sigaddset(&own, number);
    sigprocmask(SIG_UNBLOCK, &own, nullptr);
    raise(number);
    // Continued.
    sigprocmask(SIG_BLOCK, &own, nullptr);
    Catch(number, OnStopSignal, SA_RESTART);
    RestorePending = wasPending;
    ContinuePending = 1;
    Wake();
    errno = savedErrno;
}

void OnNotedSignal(int number) {
    const int savedErrno = errno;
    if (number == SIGWINCH) ResizePending = 1;
    if (number == SIGCONT) ContinuePending = 1;
    Wake();
    errno = savedErrno;
}

// Left out of AddressSanitizer's instrumentation: before a call that does
// not return (_exit) it asks the thread's stack bounds, which allocates, and
// a signal that came amid an allocation then waits on the allocator's lock.
__attribute__((no_sanitize("address"))) void OnEndingSignal(int number) {
    RestoreTerminal();
    _exit(SignalStatusBase + number);
}

// Installed with SA_RESETHAND and SA_NODEFER: the raise meets the default action.
void OnFatalSignal(int number) {
    RestoreTerminal();
    raise(number);
}

void Catch(int number, void (*handler)(int), int flags) {
    struct sigaction action{};
    action.sa_handler = handler;
    // One handler at a time, as they share the restore; with SA_NODEFER the
    // handler's own signal stays deliverable, for its raise.
    sigfillset(&action.sa_mask);
    if ((flags & SA_NODEFER) != 0) sigdelset(&action.sa_mask, number);
    action.sa_flags = flags;
    sigaction(number, &action, nullptr);
}

bool InheritedIgnored(int number) {
    struct sigaction inherited{};
    return sigaction(number, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN;
}


}  // namespace

bool InstallSignalHandlers() {
    int ends[2];
    if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) return false;
    WakeRead = ends[0];
    WakeWrite = ends[1];
    stack_t stack{};
    stack.ss_sp = SignalStack.data();
    stack.ss_size = SignalStack.size();
    sigaltstack(&stack, nullptr);
    for (int number : NotedSignals) Catch(number, OnNotedSignal, SA_RESTART);
    if (!InheritedIgnored(SIGTSTP)) Catch(SIGTSTP, OnStopSignal, SA_RESTART);
    // A signal the parent ignores stays ignored (nohup: then the terminal
    // going away shows as the end of input).
    for (int number : EndingSignals)
        if (!InheritedIgnored(number)) Catch(number, OnEndingSignal, SA_ONSTACK);
    for (int number : FatalSignals)
        if (!InheritedIgnored(number)) Catch(number, OnFatalSignal, SA_ONSTACK | SA_RESETHAND | SA_NODEFER);
    return true;
}

bool TakeResize() {
    if (ResizePending == 0) return false;
    ResizePending = 0;
    return true;
}

bool TakeContinued() {
    if (ContinuePending == 0) return false;
    ContinuePending = 0;
    return true;
}

int SignalWakeDescriptor() { return WakeRead; }

void DrainSignalWakes() {
    char bytes[64];
    while (read(WakeRead, bytes, sizeof bytes) > 0) {
    }
}

void SaveTerminalModes() {
    if (tcgetattr(STDOUT_FILENO, &SavedModes) != 0) return;
    if (RestoreDescriptor < 0) {
        // The name in a buffer of our own: ttyname's would stay in the heap for the process.
        std::array<char, PATH_MAX> path;
        if (ttyname_r(STDOUT_FILENO, path.data(), path.size()) == 0)
            RestoreDescriptor = open(path.data(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    }
    Restores[CurrentRestore].length = 0;
    std::atomic_signal_fence(std::memory_order_release);  // the modes and the descriptor before the flag
    RestorePending = 1;
}

bool PrepareTerminalRestore(std::string_view bytes) {
    if (bytes.size() > MaxRestoreBytes) return false;
    RestoreBuffer& next = Restores[1 - CurrentRestore];
    next.bytes[0] = CancelByte;
    std::memcpy(next.bytes.data() + 1, bytes.data(), bytes.size());
    next.length = bytes.size() + 1;
    std::atomic_signal_fence(std::memory_order_release);  // the buffer whole before it is the current one
    CurrentRestore = 1 - CurrentRestore;
    return true;
}

void GiveTerminalBack(std::string_view bytes) {
    // With every signal held, so that a handler finds the terminal either
    // not yet given back (and gives it back itself) or given back whole.
    sigset_t all, before;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before);
    if (RestorePending != 0) {
        RestorePending = 0;
        const int descriptor = RestoreDescriptor >= 0 ? RestoreDescriptor : STDOUT_FILENO;
        std::size_t sent = 0;
        for (int waits = 0; sent < bytes.size() && waits < GiveBackWaits;) {
            const ssize_t written = write(descriptor, bytes.data() + sent, bytes.size() - sent);
            if (written > 0) {
                sent += static_cast<std::size_t>(written);
            } else if (written < 0 && errno == EAGAIN) {
                pollfd room{descriptor, POLLOUT, 0};
                poll(&room, 1, GiveBackWaitMilliseconds);
                ++waits;
            } else if (!(written < 0 && errno == EINTR)) {
                break;
            }
        }
        tcsetattr(STDOUT_FILENO, TCSANOW, &SavedModes);
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

void ForgetTerminalRestore() { RestorePending = 0; }

}  // namespace host
