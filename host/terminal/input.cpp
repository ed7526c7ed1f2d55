#include "host/terminal/input.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string_view>
#include <vector>

#include "host/terminal/description.h"
#include "host/terminal/signals.h"
#include "pc/bios_keyboard.h"

namespace host {

namespace {

// A read takes this much at a time, and a call at most ReadsPerBatch reads:
// a flood of input is taken in batches between the screen's refreshes.
constexpr std::size_t ReadBytes = 256;
constexpr int ReadsPerBatch = 16;

struct KeyInput {
    KeyDecoder decoder;
    int fd = STDIN_FILENO;
    bool ownFd = false;
    std::vector<KeyEvent> events;
    std::deque<CursorPosition> cursorReports;  // in the order they came, not yet taken
};

KeyInput Input;

// The Esc delay: ours, unless the user's ESCDELAY (milliseconds, as curses
// programs take it) asks for another; the decoder keeps it within bounds.
std::chrono::milliseconds AskedEscDelay() {
    const char* text = std::getenv("ESCDELAY");
    if (text == nullptr) return EscDelay;
    const std::string_view digits(text);
    constexpr std::size_t MostDigits = 9;
    if (digits.empty() || digits.size() > MostDigits || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return EscDelay;
    return std::chrono::milliseconds(std::atol(text));
}

// A read that can wait on nothing, without changing standard input's own
// open file (the shell shares it): the same terminal opened again, non-blocking.
int OpenInputWithoutBlocking() {
    const int fd = open("/proc/self/fd/0", O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0 && isatty(fd)) return fd;
    if (fd >= 0) close(fd);
    return -1;
}

void TakeEvents() {
    for (const KeyEvent& event : Input.events)
        if (event.kind == KeyEventKind::Keystroke)
            pc::TypeKeystroke(event.keystroke);
        else
            Input.cursorReports.push_back(event.position);
}

}  // namespace

void StartKeyInput(bool utf8) {
    Input = KeyInput{};
    const ControlEncoding encoding = utf8 ? ControlEncoding::Utf8 : ControlEncoding::Bytes;
    Input.decoder = MakeKeyDecoder(BuildKeyTable(DescriptionString), AskedEscDelay(), encoding);
    const int fd = OpenInputWithoutBlocking();
    Input.ownFd = fd >= 0;
    if (Input.ownFd) Input.fd = fd;
}

void StopKeyInput() {
    if (Input.ownFd) close(Input.fd);
    Input.fd = STDIN_FILENO;
    Input.ownFd = false;
}

KeysRead TypeWaitingKeys() {
    KeysRead result{0, false};
    Input.events.clear();
    std::array<std::uint8_t, ReadBytes> bytes;
    for (int reads = 0; reads < ReadsPerBatch; ++reads) {
        // Polled first, so that a read of standard input itself never waits either.
        pollfd input{Input.fd, POLLIN, 0};
        if (poll(&input, 1, 0) <= 0 || input.revents == 0) break;
        const ssize_t got = read(Input.fd, bytes.data(), bytes.size());
        if (got > 0) {
            FeedKeyBytes(Input.decoder, {bytes.data(), static_cast<std::size_t>(got)}, KeyClock::now(), Input.events);
            continue;
        }
        if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) break;
        // The terminal reports input but gives none: only the end of input or an error does that.
        result.ended = true;
        break;
    }
    PassKeyTime(Input.decoder, KeyClock::now(), Input.events);
    TakeEvents();
    result.typed = static_cast<int>(std::count_if(Input.events.begin(), Input.events.end(), [](const KeyEvent& event) {
        return event.kind == KeyEventKind::Keystroke;
    }));
    return result;
}

std::optional<CursorPosition> TakeCursorReport() {
    if (Input.cursorReports.empty()) return std::nullopt;
    const CursorPosition report = Input.cursorReports.front();
    Input.cursorReports.pop_front();
    return report;
}

void WaitForTerminal() {
    // While a sequence is open, the wait ends with its Esc delay; a signal
    // ending it sooner changes nothing, the delay runs from the last byte.
    int timeout = -1;
    if (const auto deadline = KeyDecoderDeadline(Input.decoder)) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - KeyClock::now());
        timeout = static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
    }
    pollfd sources[] = {{Input.fd, POLLIN, 0}, {SignalWakeDescriptor(), POLLIN, 0}};
    poll(sources, 2, timeout);  // a signal ends it too (EINTR), which is as good
    DrainSignalWakes();
}

}  // namespace host
