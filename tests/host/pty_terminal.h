// korvandel on a pseudo-terminal of the test's own, with libvterm as the
// screen: the test decides whether the terminal reads korvandel's output
// (a terminal that stops reading blocks its writes), floods its input,
// changes its size, and reads back its modes and the process's own status.
//
// Between the test and korvandel stands a small shell of the test's own: the
// session leader on the terminal, with korvandel in a process group of its
// own in the foreground, as a job-control shell runs it. So SIGTSTP, SIGTTIN
// and SIGTTOU stop korvandel (they are dropped for a process group without
// a parent in its session), and the wait status reaches the test whole.
//
// Whatever happens to the test, nothing is left running: the destructor
// kills korvandel; if the test binary dies instead, its end of the terminal
// closes and the hang-up ends both the shell and korvandel.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>  // login_tty
#include <vterm.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/host/text_rows.h"

namespace pty_terminal {

using Rows = std::vector<std::string>;

// Whether AddressSanitizer is built in, which reserves terabytes of shadow
// memory: no limit on the address space then. GCC says so with a macro,
// clang with a feature test.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool AddressSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool AddressSanitized = true;
#else
inline constexpr bool AddressSanitized = false;
#endif
#else
inline constexpr bool AddressSanitized = false;
#endif

inline constexpr auto PollInterval = std::chrono::milliseconds(20);
inline constexpr auto Patience = std::chrono::seconds(20);
inline constexpr std::size_t ReadChunk = 4096;

// What the tests on it share: the program, its width, its status after Esc,
// the keys as a terminal sends them, a screen printed for a failure.
inline const std::string Korvandel = KORVANDEL_TERMINAL;
inline constexpr int Columns = 80;
inline constexpr int EscStatus = 255;
inline constexpr std::string_view EscKey = "\x1b";
inline constexpr std::string_view DownKey = "\x1b[B";
inline constexpr std::string_view UpKey = "\x1b[A";
inline constexpr std::string_view EndKey = "\x1b[F";
inline constexpr std::string_view HomeKey = "\x1b[H";

inline std::string Show(const Rows& screen) {
    std::string text;
    for (const std::string& row : screen) text += "|" + row + "\n";
    return text;
}

struct PtyOptions {
    int rows = 25;
    int columns = 80;
    bool sizeKnown = true;  // false: the terminal reports 0x0, as one that cannot tell its size
    std::vector<std::string> environment;  // NAME=VALUE, over the test's own
    rlim_t addressSpace = RLIM_INFINITY;   // korvandel's limit on its address space
    bool alternateScreen = true;  // false: the emulator ignores the alternate screen, as GNU screen by default
    std::vector<int> ignoredSignals;  // ignored when korvandel starts, as under nohup or trap "" HUP
};

using text_rows::TrimRight;
using text_rows::Utf8;

// The first field of /proc/PID/stat after the name: R, S, T (stopped), ...
inline char ProcessState(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string text{std::istreambuf_iterator<char>(stat), {}};
    const auto close = text.rfind(')');
    return close == std::string::npos || close + 2 >= text.size() ? '?' : text[close + 2];
}

// The system call the process is blocked in (/proc/PID/syscall), or -1.
inline long BlockingSystemCall(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    if (!(file >> number)) return -1;
    return number;
}

class PtyTerminal {
  public:
    PtyTerminal(const std::string& program, const PtyOptions& options) : rows_(options.rows), columns_(options.columns) {
        std::vector<std::string> environment;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string_view text(*entry);
            const bool overridden = text.starts_with("LINES=") || text.starts_with("COLUMNS=") ||
                                    text.starts_with("TERM=") || text.starts_with("LC_ALL=") ||
                                    text.starts_with("LC_CTYPE=") || text.starts_with("LANG=") ||
                                    text.starts_with("COLORTERM=") || text.starts_with("NO_COLOR=") ||
                                    text.starts_with("NCURSES_NO_UTF8_ACS=") || text.starts_with("TERMINFO=") ||
                                    text.starts_with("MLTERM=");
            if (!overridden) environment.emplace_back(text);
        }
        // The test's own TERM or LC_ALL, when it names one, else these.
        const auto named = [&options](std::string_view prefix) {
            for (const std::string& entry : options.environment)
                if (entry.starts_with(prefix)) return true;
            return false;
        };
        if (!named("TERM=")) environment.emplace_back("TERM=xterm-256color");
        if (!named("LC_ALL=")) environment.emplace_back("LC_ALL=C.UTF-8");
        for (const std::string& entry : options.environment) environment.push_back(entry);
        std::vector<char*> envp;
        for (std::string& entry : environment) envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::string path = program;
        char* const argv[] = {path.data(), nullptr};

        int report[2];
        if (pipe2(report, O_CLOEXEC) != 0) return;
        winsize size{};
        if (options.sizeKnown) {
            size.ws_row = static_cast<unsigned short>(rows_);
            size.ws_col = static_cast<unsigned short>(columns_);
        }
        // The modes read before the shell starts: korvandel may set its own
        // before a busy test gets to read them after.
        int slave = -1;
        if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) return;
        tcgetattr(master_, &startModes_);
        const pid_t shell = fork();
        if (shell == 0) {
            close(master_);
            if (login_tty(slave) != 0) _exit(127);
            RunShell(report[1], argv, envp.data(), options);
        }
        close(slave);
        close(report[1]);
        shell_ = shell;
        report_ = report[0];
        if (shell_ < 0) return;
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        ReadReport(&korvandel_, sizeof korvandel_);

        terminal_ = vterm_new(rows_, columns_);
        vterm_set_utf8(terminal_, 1);
        screen_ = vterm_obtain_screen(terminal_);
        vterm_screen_enable_altscreen(screen_, options.alternateScreen ? 1 : 0);
        static const VTermScreenCallbacks callbacks = {nullptr, nullptr, nullptr, OnProperty,
                                                       nullptr, nullptr, nullptr, nullptr};
        vterm_screen_set_callbacks(screen_, &callbacks, this);
        vterm_screen_reset(screen_, 1);
        reader_ = std::thread([this] { ReadOutput(); });
    }

    ~PtyTerminal() {
        if (korvandel_ > 0 && !status_) {
            kill(korvandel_, SIGKILL);
            kill(korvandel_, SIGCONT);
            WaitStatus();
        }
        stop_ = true;
        if (reader_.joinable()) reader_.join();
        if (master_ >= 0) close(master_);  // the hang-up ends the shell if it is still there
        if (shell_ > 0) waitpid(shell_, nullptr, 0);
        if (report_ >= 0) close(report_);
        if (terminal_ != nullptr) vterm_free(terminal_);
    }

    PtyTerminal(const PtyTerminal&) = delete;
    PtyTerminal& operator=(const PtyTerminal&) = delete;

    pid_t Pid() const { return korvandel_; }
    termios StartModes() const { return startModes_; }
    termios Modes() const {
        termios modes{};
        tcgetattr(master_, &modes);
        return modes;
    }
    void SetModes(const termios& modes) const { tcsetattr(master_, TCSANOW, &modes); }

    // Typed on the terminal's keyboard; waits while its input is full.
    void Type(std::string_view bytes) const {
        while (!bytes.empty()) {
            const ssize_t written = write(master_, bytes.data(), bytes.size());
            if (written > 0) {
                bytes.remove_prefix(static_cast<std::size_t>(written));
            } else if (written < 0 && errno == EAGAIN) {
                pollfd room{master_, POLLOUT, 0};
                poll(&room, 1, static_cast<int>(PollInterval.count()));
            } else if (written < 0 && errno != EINTR) {
                return;
            }
        }
    }
    // As much as the terminal's input takes now, without waiting.
    void TypeWhatFits(std::string_view bytes) const {
        [[maybe_unused]] const ssize_t written = write(master_, bytes.data(), bytes.size());
    }

    // A terminal that stops reading: korvandel's writes block once its
    // output buffer is full.
    void SetReading(bool reading) { reading_ = reading; }

    void Resize(int rows, int columns) {
        std::lock_guard lock(mutex_);
        rows_ = rows;
        columns_ = columns;
        vterm_set_size(terminal_, rows, columns);
        winsize size{};
        size.ws_row = static_cast<unsigned short>(rows);
        size.ws_col = static_cast<unsigned short>(columns);
        ioctl(master_, TIOCSWINSZ, &size);  // the kernel sends SIGWINCH to the foreground
    }

    // Written on the terminal as another program would (the shell, say).
    void Display(std::string_view bytes) const {
        const int slave = open(ptsname(master_), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (slave < 0) return;
        [[maybe_unused]] const ssize_t written = write(slave, bytes.data(), bytes.size());
        close(slave);
    }

    Rows Screen() const {
        std::lock_guard lock(mutex_);
        Rows screen;
        for (int row = 0; row < rows_; ++row) {
            std::string line;
            for (int column = 0; column < columns_; ++column) {
                VTermScreenCell cell{};
                vterm_screen_get_cell(screen_, {row, column}, &cell);
                line += cell.chars[0] == 0 ? std::string(" ") : Utf8(cell.chars[0]);
            }
            screen.push_back(TrimRight(line));
        }
        while (!screen.empty() && screen.back().empty()) screen.pop_back();
        return screen;
    }
    bool AlternateScreen() const { return alternateScreen_; }
    bool CursorVisible() const { return cursorVisible_; }
    // Every byte korvandel wrote that the terminal has read.
    std::string Output() const {
        std::lock_guard lock(mutex_);
        return output_;
    }

    bool WaitFor(const std::function<bool()>& seen) const {
        const auto deadline = std::chrono::steady_clock::now() + Patience;
        do {
            if (seen()) return true;
            std::this_thread::sleep_for(PollInterval);
        } while (std::chrono::steady_clock::now() < deadline);
        return seen();
    }
    bool WaitForScreen(const Rows& expected) const {
        return WaitFor([&] { return Screen() == expected; });
    }
    bool WaitUntilStopped() const {
        return WaitFor([&] { return ProcessState(korvandel_) == 'T'; });
    }

    // korvandel's wait status once it has ended, or nothing within the test's patience.
    std::optional<int> WaitStatus() {
        if (!status_) {
            int status = 0;
            if (ReadReport(&status, sizeof status)) status_ = status;
        }
        return status_;
    }

  private:
    // The shell: korvandel in the foreground, in a process group of its own;
    // its pid, then its wait status, go to the test through `report`.
    [[noreturn]] static void RunShell(int report, char* const argv[], char* const envp[], const PtyOptions& options) {
        const pid_t child = fork();
        if (child == 0) {
            setpgid(0, 0);
            signal(SIGTTOU, SIG_IGN);  // taking the foreground from the background
            tcsetpgrp(STDIN_FILENO, getpid());
            signal(SIGTTOU, SIG_DFL);
            const rlimit noCore = {0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            const rlimit space = {options.addressSpace, options.addressSpace};
            setrlimit(RLIMIT_AS, &space);
            for (const int number : options.ignoredSignals) signal(number, SIG_IGN);  // kept across execve
            execve(argv[0], argv, envp);
            _exit(127);
        }
        setpgid(child, child);
        [[maybe_unused]] ssize_t written = write(report, &child, sizeof child);
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        written = write(report, &status, sizeof status);
        _exit(0);
    }

    bool ReadReport(void* into, std::size_t size) const {
        pollfd source{report_, POLLIN, 0};
        if (poll(&source, 1, static_cast<int>(std::chrono::milliseconds(Patience).count())) <= 0) return false;
        return read(report_, into, size) == static_cast<ssize_t>(size);
    }

    void ReadOutput() {
        char bytes[ReadChunk];
        while (!stop_) {
            if (!reading_) {
                std::this_thread::sleep_for(PollInterval);
                continue;
            }
            pollfd source{master_, POLLIN, 0};
            if (poll(&source, 1, static_cast<int>(PollInterval.count())) <= 0) continue;
            const ssize_t got = read(master_, bytes, sizeof bytes);
            if (got <= 0) {  // korvandel and the shell are gone
                std::this_thread::sleep_for(PollInterval);
                continue;
            }
            std::lock_guard lock(mutex_);
            output_.append(bytes, static_cast<std::size_t>(got));
            vterm_input_write(terminal_, bytes, static_cast<std::size_t>(got));
            // What the terminal answers (to a cursor position query, say) goes back as input.
            char answer[ReadChunk];
            for (std::size_t length; (length = vterm_output_read(terminal_, answer, sizeof answer)) > 0;)
                TypeWhatFits({answer, length});
        }
    }

    static int OnProperty(VTermProp property, VTermValue* value, void* user) {
        auto* self = static_cast<PtyTerminal*>(user);
        if (property == VTERM_PROP_ALTSCREEN) self->alternateScreen_ = value->boolean != 0;
        if (property == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = value->boolean != 0;
        return 1;
    }

    int rows_;
    int columns_;
    int master_ = -1;
    int report_ = -1;
    pid_t shell_ = -1;
    pid_t korvandel_ = -1;
    termios startModes_{};
    std::optional<int> status_;
    VTerm* terminal_ = nullptr;
    VTermScreen* screen_ = nullptr;
    mutable std::mutex mutex_;
    std::string output_;
    std::atomic<bool> alternateScreen_ = false;
    std::atomic<bool> cursorVisible_ = true;
    std::atomic<bool> reading_ = true;
    std::atomic<bool> stop_ = false;
    std::thread reader_;
};

// The modes a program leaves behind that matter to the shell after it.
inline bool SameModes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Types Esc and waits for korvandel to end the normal way: status 255.
inline ::testing::AssertionResult LeavesWithEsc(PtyTerminal& terminal) {
    terminal.Type(EscKey);
    const auto status = terminal.WaitStatus();
    if (!status.has_value()) return ::testing::AssertionFailure() << "korvandel did not end";
    if (!WIFEXITED(*status) || WEXITSTATUS(*status) != EscStatus)
        return ::testing::AssertionFailure() << "status " << *status << "\n" << terminal.Output();
    return ::testing::AssertionSuccess();
}

}  // namespace pty_terminal
