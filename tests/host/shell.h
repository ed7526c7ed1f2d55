// Runs a command line through the shell, as the end-to-end tests start the
// programs: its exit status (-1 if it did not exit), and what it wrote to
// standard output if asked (the command line redirects anything else).
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

inline int Shell(const std::string& command, std::string* output = nullptr) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    std::string text;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, got);
    const int status = pclose(pipe);
    if (output) *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Kills a private tmux server when the test that started it ends, however
// it ends: a watcher process waits on a pipe only the test holds, and when
// the test closes it (this object's end) or dies (an abort, a crash, a
// kill), runs kill-server. A fixture's destructor alone cannot do that.
class TmuxServerReaper {
  public:
    explicit TmuxServerReaper(const std::string& socket) {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) return;
        watcher_ = fork();
        if (watcher_ == 0) {
            // Nothing of the test's but the pipe's read end: another watcher's
            // write end kept here would hold that one off its EOF.
            for (int fd = 3; fd < MaxDescriptors; ++fd)
                if (fd != ends[0]) close(fd);
            char byte;
            while (read(ends[0], &byte, 1) > 0) {
            }
            const int null = open("/dev/null", O_RDWR);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            execlp("tmux", "tmux", "-L", socket.c_str(), "kill-server", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ends[0]);
        hold_ = ends[1];
    }
    ~TmuxServerReaper() {
        if (hold_ >= 0) close(hold_);
        if (watcher_ > 0) waitpid(watcher_, nullptr, 0);
    }
    TmuxServerReaper(const TmuxServerReaper&) = delete;
    TmuxServerReaper& operator=(const TmuxServerReaper&) = delete;

  private:
    static constexpr int MaxDescriptors = 1024;
    pid_t watcher_ = -1;
    int hold_ = -1;
};
