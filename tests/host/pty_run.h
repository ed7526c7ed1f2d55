// korvandel as the only process on a pseudo-terminal that the test holds:
// the test is the terminal, reads every byte korvandel writes and types
// into it. Ended and reaped however the test goes.
#pragma once

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace tests {

inline const std::string Korvandel = KORVANDEL_TERMINAL;
inline constexpr int Columns = 80, Rows = 25;
inline constexpr auto Patience = std::chrono::seconds(20);
inline constexpr auto PollInterval = std::chrono::milliseconds(100);
inline constexpr auto ReapInterval = std::chrono::milliseconds(5);

struct PtyRun {
    int master = -1;
    pid_t child = -1;
    std::string output;

    PtyRun(const std::string& terminalType, const std::string& locale, int rows = Rows) {
        winsize size{};
        size.ws_row = static_cast<unsigned short>(rows);
        size.ws_col = Columns;
        child = forkpty(&master, nullptr, nullptr, &size);
        if (child == 0) {
            setenv("TERM", terminalType.c_str(), 1);
            setenv("LC_ALL", locale.c_str(), 1);
            unsetenv("COLORTERM");
            unsetenv("NO_COLOR");
            unsetenv("NCURSES_NO_UTF8_ACS");
            unsetenv("MLTERM");
            execl(Korvandel.c_str(), Korvandel.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~PtyRun() {
        if (child > 0) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        if (master >= 0) close(master);
    }
    // Reads what has come, waiting up to `wait` for the first byte; false
    // once the child has ended (the pty hangs up).
    bool ReadSome(std::chrono::milliseconds wait) {
        pollfd source{master, POLLIN, 0};
        if (poll(&source, 1, static_cast<int>(wait.count())) <= 0) return true;
        char buffer[4096];
        const ssize_t got = read(master, buffer, sizeof buffer);
        if (got <= 0) return false;
        output.append(buffer, static_cast<std::size_t>(got));
        return true;
    }
    // Reads until `seen` holds, or the child ends; false if it never did.
    bool ReadUntil(const std::function<bool()>& seen) {
        const auto deadline = std::chrono::steady_clock::now() + Patience;
        while (!seen()) {
            if (std::chrono::steady_clock::now() > deadline || !ReadSome(PollInterval)) return false;
        }
        return true;
    }
    // Reads until `text` appears after `from`.
    bool ReadUntil(const std::string& text, std::size_t from = 0) {
        return ReadUntil([&] { return output.find(text, from) != std::string::npos; });
    }
    void Type(const std::string& bytes) const { ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
    // Everything korvandel writes until it has ended, and its exit status;
    // -1 when it has not ended within Patience (it is killed then).
    int Finish() {
        ReadUntil(std::string(1, '\0') + "never");  // to the end of output
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + Patience;
        // The terminal hangs up a moment before the process can be reaped.
        while (waitpid(child, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) return -1;
            poll(nullptr, 0, static_cast<int>(ReapInterval.count()));
        }
        child = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Esc, then Finish.
    int Leave() {
        Type("\x1b");
        return Finish();
    }
};

}  // namespace tests
